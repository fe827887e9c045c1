#pragma once

#include <QComboBox>

namespace zorv::app {

// The sort order's pop-up button: the chosen order on a small glass capsule with the pop-up chevrons;
// the list of orders opens like any pop-up menu.
class ProcessSortPicker final : public QComboBox {
    Q_OBJECT
public:
    explicit ProcessSortPicker(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zorv::app
