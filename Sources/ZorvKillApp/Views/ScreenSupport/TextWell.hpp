#pragma once

#include <QWidget>

namespace zorv::app::screen {

// The dark rounded well a sheet's long text scrolls in (a black wash at 0.35 inside a subtle border,
// corner radius 10). A read-only text shows no cursor, so the well draws the focus ring round itself
// while the text inside has the keyboard.
class TextWell final : public QWidget {
public:
    explicit TextWell(QWidget* parent = nullptr);

    // The text the well holds, filling it inside the border and the ring's room.
    void hold(QWidget& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* text_ = nullptr;
};

} // namespace zorv::app::screen
