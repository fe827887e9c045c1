#pragma once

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

// An empty area that moves its window: a press starts the window manager's move of the window, a
// double click does what the user's title-bar preference says (a third click drags again). Controls
// laid on top of it take their own clicks.
class ZorvWindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit ZorvWindowDragArea(QWidget* parent = nullptr);

    // Where the double-click preference comes from; the desktop's window-manager settings unless
    // replaced.
    std::function<std::optional<std::string>()> doubleClickPreference;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace zorv
