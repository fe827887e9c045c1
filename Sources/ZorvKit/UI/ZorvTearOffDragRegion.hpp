#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>

namespace zorv {

// A grip that tears its content off its window: dragging it at least 8 points and beyond its window's
// frame (grown by 4 points on every side) reports `true`, coming back reports `false`, and releasing
// outside reports `false` and then the drop point on the desktop (Qt's coordinates). A region that is
// not placed in a window ignores drags. Desktops give no haptic feedback, so crossing the edge is
// reported without one.
class ZorvTearOffDragRegion : public QWidget {
    Q_OBJECT
public:
    static constexpr double tearOffThreshold = 8;
    static constexpr int hostFrameMargin = 4;

    ZorvTearOffDragRegion(std::function<void(bool outside)> onTearOffStateChanged,
                          std::function<void(QPoint dropLocation)> onTearOffDropped, QWidget* parent = nullptr);
    ~ZorvTearOffDragRegion() override;

    // Replaces both callbacks.
    void setCallbacks(std::function<void(bool outside)> onTearOffStateChanged,
                      std::function<void(QPoint dropLocation)> onTearOffDropped);

    // Where the pointer is on the desktop; the cursor's position unless replaced.
    std::function<QPoint()> screenMouseLocationProvider;

    bool isTracking() const { return isTracking_; }
    bool isOutsideHost() const { return isOutsideHost_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cleanup();

    std::function<void(bool)> onTearOffStateChanged_;
    std::function<void(QPoint)> onTearOffDropped_;
    bool isTracking_ = false;
    bool isOutsideHost_ = false;
    QPoint startScreenPoint_;
    bool pushedCursor_ = false;
};

} // namespace zorv
