/*
 * Works out how much room the window buttons need and sets up the empty toolbar that marks the
 * unified mode. Button frames are reduced to a right edge, a centre and a bottom, and calculate
 * turns these into clearances, with fallbacks for what was not measured. For a real window,
 * measure passes no button frames: a framed window needs only the margin, and a frameless one gets
 * the fallbacks.
 */
#include "ZorvKit/UI/ZorvUnifiedTitlebar.hpp"

#include <QMainWindow>
#include <QToolBar>
#include <algorithm>
#include <cmath>

namespace zorv {

// The braced lists fill the struct by position, so their order must match its fields. Without
// measurements and with both gaps at 14, the result is leading 93, centre 26, bottom 23 and
// sidebar top 23 + 14 = 37.
ZorvUnifiedTitlebarMetrics ZorvUnifiedTitlebarMetrics::calculate(double trafficLightMaxX, double trafficLightCenterY,
                                                                 double trafficLightBottomY, bool isFullScreen,
                                                                 double fullscreenLeading, double gap,
                                                                 double sidebarVerticalGap) {
    if (isFullScreen) {
        // Full screen leaves no buttons to clear, so the sidebar's top clearance equals the
        // leading margin and the bottom is 0.
        return {fullscreenLeading, fallbackCenterY, 0, fullscreenLeading, true};
    }
    const double bottom = trafficLightBottomY > 0 ? trafficLightBottomY : fallbackBottomY;
    return {
        trafficLightMaxX > 0 ? std::ceil(trafficLightMaxX + gap) : fallbackLeadingClearance,
        trafficLightCenterY > 0 ? trafficLightCenterY : fallbackCenterY,
        bottom,
        std::ceil(bottom + sidebarVerticalGap),
        false,
    };
}

ZorvUnifiedTitlebarMetrics ZorvUnifiedTitlebarMetrics::measure(const std::vector<ZorvTitlebarButtonFrame>& buttons,
                                                               bool isFullScreen, double fullscreenLeading,
                                                               double gap) {
    if (isFullScreen) {
        return calculate(0, 0, 0, true, fullscreenLeading, gap);
    }
    double maxX = 0;
    double center = 0;
    double bottom = 0;
    for (const auto& button : buttons) {
        if (button.hidden || button.width <= 0 || button.height <= 0) {
            continue;
        }
        bottom = std::max(bottom, button.y + button.height);
        // The right edge and bottom are maxima over the buttons, but the centre is that of the
        // last visible one. Buttons 14 square at x 20, 40 and 60 and y 9 give right edge 74,
        // centre 16 and bottom 23; with a gap of 14, the leading clearance is 88. If none is
        // visible, the zeros select the fallbacks.
        center = button.y + button.height / 2;
        maxX = std::max(maxX, button.x + button.width);
    }
    return calculate(maxX, center, bottom, false, fullscreenLeading, gap);
}

ZorvUnifiedTitlebarMetrics ZorvUnifiedTitlebarMetrics::buttonsOutsideWindow(bool isFullScreen, double leadingMargin) {
    return {leadingMargin, fallbackCenterY, 0, leadingMargin, isFullScreen};
}

namespace zorvTitlebar {

// The object name alone identifies the toolbar, so configure recognises an earlier setup without
// keeping any state.
QToolBar* unifiedToolbar(const QMainWindow& window) {
    for (auto* toolbar : window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (toolbar->objectName() == QLatin1String(toolbarIdentifier)) {
            return toolbar;
        }
    }
    return nullptr;
}

namespace {

QToolBar* makeUnifiedToolbar(QMainWindow& window) {
    auto* toolbar = new QToolBar(&window);
    toolbar->setObjectName(QLatin1String(toolbarIdentifier));
    // Nobody rearranges, hides or floats it, and it remembers nothing.
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->toggleViewAction()->setVisible(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // No items: on X11 it cannot deepen the window manager's title bar, so it takes no room and the
    // header row inside the window does the drawing.
    toolbar->setFixedHeight(0);
    return toolbar;
}

} // namespace

void configure(QMainWindow& window, ZorvUnifiedTitlebarMode mode) {
    QToolBar* existing = unifiedToolbar(window);
    if (mode == ZorvUnifiedTitlebarMode::unifiedHeader) {
        if (existing == nullptr) {
            // Runs before the unified toolbar is made, which would otherwise be removed as well.
            // Once that toolbar exists this loop is skipped, so toolbars added later are left
            // alone.
            for (auto* other : window.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
                window.removeToolBar(other);
                // deleteLater acts only when the event loop runs, so unparenting takes the toolbar
                // out of the window's children at once.
                other->setParent(nullptr);
                other->deleteLater();
            }
            window.addToolBar(Qt::TopToolBarArea, makeUnifiedToolbar(window));
        }
        // Has an effect on macOS only; Qt ignores it on other platforms.
        window.setUnifiedTitleAndToolBarOnMac(true);
        return;
    }
    if (existing != nullptr) {
        window.removeToolBar(existing);
        existing->setParent(nullptr);
        delete existing;
    }
}

// The frameless flag decides. With a margin of 16 and no full screen, a framed window gets leading
// 16 and sidebar top 16, a frameless one 93 and 37.
ZorvUnifiedTitlebarMetrics measure(const QMainWindow& window, double fullscreenLeading, double gap) {
    if (!window.windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // The window buttons belong to the window manager's frame, beside or above the window.
        return ZorvUnifiedTitlebarMetrics::buttonsOutsideWindow(window.isFullScreen(), fullscreenLeading);
    }
    // No frame and no buttons drawn by us: the rule's fallbacks.
    return ZorvUnifiedTitlebarMetrics::measure({}, window.isFullScreen(), fullscreenLeading, gap);
}

} // namespace zorvTitlebar

} // namespace zorv
