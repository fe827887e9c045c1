#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QTimer>
#include <QWidget>

namespace zorv {

// A small indeterminate progress spinner: an arc turning while the spinner is shown.
class ZorvSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ZorvSpinner(qreal size, ZorvColor colour, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    ZorvColor colour_;
    int angle_ = 0;
    QTimer timer_;
};

} // namespace zorv
