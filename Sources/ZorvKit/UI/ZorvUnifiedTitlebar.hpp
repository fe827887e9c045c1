#pragma once

#include <QString>
#include <optional>
#include <vector>

class QMainWindow;
class QToolBar;

namespace zorv {

// How the studio window's top edge is used: a header row beside the window buttons under an empty
// unified toolbar, or content (typically a sidebar) reaching the top edge.
enum class ZorvUnifiedTitlebarMode { unifiedHeader, fullHeightSidebar };

// One window button as the window shows it, in window coordinates with y growing downwards.
struct ZorvTitlebarButtonFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool hidden = false;
};

// Where the window buttons sit, so a header can keep clear of them. Lengths in points; vertical
// positions are measured downwards from the top of the window.
struct ZorvUnifiedTitlebarMetrics {
    double leadingClearance = 93;
    double trafficLightCenterY = 26;
    double trafficLightBottomY = 33;
    double sidebarTopClearance = 37;
    bool isFullScreen = false;

    bool operator==(const ZorvUnifiedTitlebarMetrics&) const = default;

    static constexpr double standardHeight = 52;
    static constexpr double fallbackLeadingClearance = 93;
    static constexpr double fullscreenLeadingMargin = 16;
    static constexpr double trafficLightGap = 14;
    static constexpr double sidebarTrafficLightVerticalGap = 14;
    static constexpr double fallbackCenterY = 26;
    static constexpr double fallbackBottomY = 23;

    // What views use before anything was measured (the bottom here is 33, the measured fallback 23).
    static ZorvUnifiedTitlebarMetrics defaults() { return {}; }

    // The rule from values measured elsewhere: zero or less means "not measured".
    static ZorvUnifiedTitlebarMetrics calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                double trafficLightBottomY, bool isFullScreen, double fullscreenLeading,
                                                double gap, double sidebarVerticalGap = sidebarTrafficLightVerticalGap);

    // The measurement over the window's buttons in the order close, minimise, zoom (a missing
    // button is absent from the list); hidden buttons and buttons without area are skipped.
    static ZorvUnifiedTitlebarMetrics measure(const std::vector<ZorvTitlebarButtonFrame>& buttons, bool isFullScreen,
                                              double fullscreenLeading, double gap);

    // A window whose buttons the window manager draws in its frame, outside the window: nothing inside
    // needs clearing, so a header keeps only the margin it keeps in full screen, and a sidebar the same.
    static ZorvUnifiedTitlebarMetrics buttonsOutsideWindow(bool isFullScreen, double leadingMargin);
};

// The unified title bar applied to a main window. The window manager owns the frame on X11: the
// title text, its transparency and separator, and the window buttons stay as it draws them, outside
// the window, so a framed window keeps no room for them (`buttonsOutsideWindow`); a frameless one has
// no buttons of its own either and measures with the fallbacks. What the frame
// cannot take is drawn inside the window: the header row (`ZorvUnifiedHeaderBar`) at the top of
// the content. The unified toolbar is kept as the marker of the mode; it carries no items and so
// takes no room.
namespace zorvTitlebar {

inline constexpr const char* toolbarIdentifier = "com.vantorel.unifiedTitlebar";

// The window's unified toolbar, or none.
QToolBar* unifiedToolbar(const QMainWindow& window);

// Configures `window` for `mode`; calling it again changes nothing. `unifiedHeader` installs the
// unified toolbar (replacing any other toolbar), `fullHeightSidebar` removes only that toolbar.
void configure(QMainWindow& window, ZorvUnifiedTitlebarMode mode);

// The window's metrics now.
ZorvUnifiedTitlebarMetrics measure(const QMainWindow& window, double fullscreenLeading, double gap);

} // namespace zorvTitlebar

} // namespace zorv
