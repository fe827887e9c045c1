#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace zorv {

// What a double click on a title bar does.
enum class ZorvTitlebarDoubleClick { zoom, minimize, none };

// The user's preference word ("Maximize" when absent): "Minimize" minimises, "None" does nothing,
// anything else zooms. Compared exactly.
ZorvTitlebarDoubleClick zorvTitlebarDoubleClickAction(const std::optional<std::string>& preference);

// When a press on a window's background becomes a move of the window: once the pointer, with the
// left button still down, has travelled the platform's drag distance from the press. A click (press
// and release without that travel, however quick) never moves the window.
class ZorvWindowMoveGesture {
public:
    explicit ZorvWindowMoveGesture(int dragDistance) : dragDistance_(dragDistance) {}

    void press(const QPoint& globalPosition);
    // True exactly once: at the first movement past the drag distance while the left button is down.
    bool move(const QPoint& globalPosition, Qt::MouseButtons buttons);
    void release() { pressedAt_.reset(); }
    bool isArmed() const { return pressedAt_.has_value(); }

private:
    int dragDistance_;
    std::optional<QPoint> pressedAt_;
};

// An empty area that moves its window: dragging it past the platform's drag distance starts the
// window manager's move of the window, a double click does what the user's title-bar preference says
// (a third click drags again). Controls laid on top of it take their own clicks.
class ZorvWindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit ZorvWindowDragArea(QWidget* parent = nullptr);

    // Where the double-click preference comes from; the desktop's window-manager settings unless
    // replaced.
    std::function<std::optional<std::string>()> doubleClickPreference;

    // Starts the window manager's move of the window; replaced in tests, which count the moves.
    std::function<void(QWidget& window)> startWindowMove;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ZorvWindowMoveGesture gesture_;
};

} // namespace zorv
