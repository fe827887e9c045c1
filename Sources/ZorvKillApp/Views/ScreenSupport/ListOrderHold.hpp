#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractSlider;
class QWidget;

namespace zorv::app::screen {

// Holds a list's order while the user works on it: while the pointer is over `area`, or while the
// keyboard, on `keyboard` or on one of its widgets, rings one of its rows (`ringed`, asked again whenever
// `keyboard` gains or loses the focus, or when the owner calls `ringChanged`). `changed(true)` says the hold began,
// `changed(false)` that it ended and the list may take its fresh order. The pointer leaving for a row's menu is no
// leaving: the order holds until it leaves the list itself. When the user scrolls the list (`followScrolling`) the
// fresh order applies at once and the hold goes on. The object belongs to `area`.
class ListOrderHold final : public QObject {
public:
    ListOrderHold(QWidget& area, std::function<void(bool held)> changed);

    // The keyboard's side of the hold: `ringed` says whether the keyboard rings a row of the list.
    void followKeyboard(QWidget& keyboard, std::function<bool()> ringed);
    // The list's scroll bar: a scroll by the user (wheel, drag, page) applies the fresh order.
    void followScrolling(QAbstractSlider& scrollBar);

    bool isHeld() const { return held_; }
    // The keyboard's ring came or went: the hold follows.
    void ringChanged() { follow(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wanted() const;
    void follow();
    void applyFreshOrder();

    QPointer<QWidget> area_;
    QPointer<QWidget> keyboard_;
    std::function<void(bool)> changed_;
    std::function<bool()> ringed_;
    bool pointerInside_ = false;
    bool held_ = false;
};

} // namespace zorv::app::screen
