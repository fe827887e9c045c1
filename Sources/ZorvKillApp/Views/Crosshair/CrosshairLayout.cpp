/*
 * Works out the crosshair's texts, rectangles and menu rows from a window target, a language and
 * plain sizes. Nothing here keeps state, so the functions can be called in any order. The geometry
 * chains: the highlight rectangle gives the label's centre, and a centre with a text size gives
 * the pill. Menu rows are plain data that the overlay controller turns into a real menu.
 */
#include "ZorvKillApp/Views/Crosshair/CrosshairLayout.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <algorithm>

namespace zorv::app::crosshair {

namespace {

constexpr double highlightInset = 2;
constexpr double pillPaddingX = 14;
constexpr double pillPaddingY = 7;
constexpr double pillSideMargin = 20;
constexpr double pillEdgeMargin = 16;
constexpr double labelOffset = 26;
constexpr double labelMinimumFromTop = 98;
constexpr double labelMinimumFromBottom = 36;

// Whether the window's owner has a name of its own, not only its number.
bool hasOwnName(const ScreenWindowTarget& target) {
    // Only the exact placeholder for this PID counts as no name: for owner 412, "PID 412" is
    // unnamed, while "PID 7" would pass as a name.
    return !target.ownerName.empty() && target.ownerName != "PID " + std::to_string(target.ownerPID);
}

// A window whose process could not be named at all is named by its number once, not twice.
std::string ownerWithPID(const ScreenWindowTarget& target) {
    const std::string pid = "PID " + std::to_string(target.ownerPID);
    return hasOwnName(target) ? target.ownerName + " (" + pid + ")" : pid;
}

} // namespace

std::string instructionText(ZorvLanguage language) {
    return zorvText("ZorvKill Target Mode • Hover frozen window → Right-Click: Kill Menu • Left-Click: Force Kill • "
                    "ESC: Cancel",
                    "ZorvKill Hedefleme Modu • Donmuş pencereye gel → Sağ Tık: Öldür Menüsü • Sol Tık: Zorla Öldür • "
                    "ESC: İptal",
                    {}, language);
}

std::string targetLabel(const ScreenWindowTarget& target, ZorvLanguage language) {
    if (!target.windowTitle.empty()) {
        const std::string pid = " (PID " + std::to_string(target.ownerPID) + ")";
        // An unnamed owner is left out here, since the suffix already carries its number: "Notes
        // (PID 412)".
        return (hasOwnName(target) ? target.ownerName + " — " : std::string()) + target.windowTitle + pid;
    }
    return ownerWithPID(target) + " — " + zorvText("Right-Click to Kill", "Öldürmek için Sağ Tıkla", {}, language);
}

std::optional<QRectF> highlightFrame(const ScreenWindowTarget& target, const QRect& screenGeometry) {
    // A window at x 2000 on a screen that starts at x 1920 lands at x 80 of that canvas.
    const QRectF window(target.quartzFrame.x - screenGeometry.x(), target.quartzFrame.y - screenGeometry.y(),
                        target.quartzFrame.width, target.quartzFrame.height);
    const QRectF bounds(0, 0, screenGeometry.width(), screenGeometry.height());
    // Sharing only an edge is no overlap, so a window flush against the neighbouring screen gets
    // no outline here.
    if (!window.intersects(bounds)) {
        return std::nullopt;
    }
    // Clipping comes before the inset, so a cut-off side is outlined inside the canvas too: x from
    // -30 to 170 becomes 0 to 170, then 2 to 168.
    return window.intersected(bounds).adjusted(highlightInset, highlightInset, -highlightInset, -highlightInset);
}

QRectF pillFrame(QSizeF textSize, QPointF centre, QSizeF canvas) {
    // Text 900 wide on an 800 canvas gives min(928, 760) = 760, and the left edge then settles at
    // 20.
    const double width = std::min(textSize.width() + 2 * pillPaddingX, canvas.width() - 2 * pillSideMargin);
    const double height = textSize.height() + 2 * pillPaddingY;
    // The upper bound first, then the lower one: on a canvas too small for both the margin wins.
    const double left =
        std::max(std::min(centre.x() - width / 2, canvas.width() - width - pillSideMargin), pillSideMargin);
    const double top =
        std::max(std::min(centre.y() - height / 2, canvas.height() - height - pillEdgeMargin), pillEdgeMargin);
    return {left, top, width, height};
}

QPointF labelCentre(const QRectF& highlight, QSizeF canvas) {
    // A highlight top of 2 gives 28, raised to 98; a top of 1060 on a 1080 canvas gives 1086,
    // lowered to 1044. The top limit is applied last, so it wins on very low canvases.
    const double y = std::max(std::min(highlight.top() + labelOffset, canvas.height() - labelMinimumFromBottom),
                              labelMinimumFromTop);
    return {highlight.center().x(), y};
}

std::vector<MenuItem> menuItems(const ScreenWindowTarget& target, ZorvLanguage language) {
    using Kind = MenuItem::Kind;
    // Only these rows set a kill action. The others keep the default forceKill, which means
    // nothing there: the controller reads it for Kind::action alone.
    auto action = [language](std::string_view en, std::string_view tr, KillAction kill) {
        return MenuItem{Kind::action, zorvText(en, tr, {}, language), kill};
    };
    return {
        {Kind::title, ownerWithPID(target)},
        {Kind::separator, {}},
        action("Kill (Force Quit - SIGKILL)", "Öldür (Zorla Kapat - SIGKILL)", KillAction::forceKill),
        action("Kill Process Tree (+ Children)", "Tüm Alt Süreçlerle Öldür", KillAction::killTree),
        action("Kill & Relaunch", "Öldür ve Yeniden Başlat", KillAction::killAndRelaunch),
        action("Quit Gracefully (SIGTERM)", "Nazikçe Kapat (SIGTERM)", KillAction::gracefulQuit),
        {Kind::separator, {}},
        action("Kill with Administrator Privileges", "Yönetici Yetkisiyle Öldür (Admin)", KillAction::adminForceKill),
        {Kind::separator, {}},
        {Kind::cancel, zorvText("Cancel Targeting (ESC)", "Hedeflemeyi İptal Et (ESC)", {}, language)},
    };
}

} // namespace zorv::app::crosshair
