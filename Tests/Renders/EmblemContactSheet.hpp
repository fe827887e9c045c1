#pragma once

#include <QWidget>

namespace zorv::testing {

// Every suite emblem at 60 pixels, in row order, twice: in white glass on this app's palette ground
// (as the program draws them) and in flat light on a light card, each cell labelled with its id.
class EmblemContactSheet : public QWidget {
public:
    explicit EmblemContactSheet(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zorv::testing
