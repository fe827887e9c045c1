#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

namespace zorv {

// A floating panel (a frameless tool window kept on top) that moves itself when the user drags
// anywhere on its background, while presses on text, sliders, scroll bars and drag-tracking views keep
// working. A drag starts after 4 points of movement; its release is not delivered to the control
// under the press (it sees a release far outside itself), so a button pressed to start a drag does not
// fire. Frames and points are in Qt's desktop coordinates. GUI thread only.
class ZorvDraggableFloatingPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double dragThreshold = 4;

    explicit ZorvDraggableFloatingPanel(QWidget* parent = nullptr);
    ~ZorvDraggableFloatingPanel() override;

    std::function<void()> onEscapePressed;
    std::function<void(const QRect& frame)> onDragBegan;
    std::function<void(const QRect& frame)> onDragMoved;
    std::function<void(const QPoint& origin)> onDragEnded;
    std::function<void()> onDragCancelled;
    // Where the pointer is on the desktop; the cursor's position unless replaced.
    std::function<QPoint()> screenMouseLocationProvider;

    // The panel moves only by its own dragging, never by the window manager's background move.
    bool isMovableByWindowBackground() const { return false; }
    void setMovableByWindowBackground(bool) {}

    bool isDragging() const { return didStartDragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool mousePressed(const QMouseEvent& event);
    bool mouseDragged();
    bool mouseReleased(const QMouseEvent& event);
    bool pressTracksItself(QPoint windowPoint) const;
    void resetDragState(bool notifyCancelled);

    bool trackingPotentialDrag_ = false;
    bool didStartDragging_ = false;
    bool pushedClosedHandCursor_ = false;
    QPoint dragStartScreenPoint_;
    QPoint dragStartWindowOrigin_;
};

} // namespace zorv
