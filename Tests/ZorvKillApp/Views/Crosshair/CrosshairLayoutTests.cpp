/*
 * Checks the geometry and the texts of the crosshair without opening a window. A made-up target
 * window goes through the functions for the label, outline and menu, while the pill and label
 * positions are worked out from plain rectangles and sizes. Expected frames are exact, so a
 * changed margin or padding has to be changed here as well.
 */
#include "ZorvKillApp/Views/Crosshair/CrosshairLayout.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::app::crosshair;

namespace {

// The values are given by position, so they must follow the field order of ScreenWindowTarget. The
// labels below rely on the pid 4120 and the owner "Editor".
ScreenWindowTarget window(ScreenRect quartzFrame, std::string title = "Report.txt") {
    return {42, 4120, "Editor", std::move(title), {}, quartzFrame};
}

} // namespace

TEST(CrosshairLayout, LabelsNameTheOwnerAndHintOnlyWithoutATitle) {
    EXPECT_EQ(targetLabel(window({}), ZorvLanguage::en), "Editor — Report.txt (PID 4120)");
    EXPECT_EQ(targetLabel(window({}), ZorvLanguage::tr), "Editor — Report.txt (PID 4120)");
    EXPECT_EQ(targetLabel(window({}, ""), ZorvLanguage::en), "Editor (PID 4120) — Right-Click to Kill");
    EXPECT_EQ(targetLabel(window({}, ""), ZorvLanguage::tr), "Editor (PID 4120) — Öldürmek için Sağ Tıkla");
    EXPECT_NE(instructionText(ZorvLanguage::tr), instructionText(ZorvLanguage::en));
    // An owner known only by its number is not named twice.
    auto numbered = window({}, "");
    // The owner name now equals the pid text, so the label must drop one of the two: the pid in
    // brackets without a title, the owner name with one.
    numbered.ownerName = "PID 4120";
    EXPECT_EQ(targetLabel(numbered, ZorvLanguage::en), "PID 4120 — Right-Click to Kill");
    numbered.windowTitle = "Report.txt";
    EXPECT_EQ(targetLabel(numbered, ZorvLanguage::en), "Report.txt (PID 4120)");
}

TEST(CrosshairLayout, AWindowAcrossTwoScreensIsOutlinedOnEachClippedToIt) {
    // Two screens side by side; the window runs from the first into the second.
    const QRect left(0, 0, 1000, 800);
    const QRect right(1000, 0, 1200, 900);
    const auto target = window({900, 100, 300, 200});
    // The window covers x 900 to 1200 and the screen ends at 1000, which leaves a piece 100 wide
    // and 200 high. Taking 2 off each side gives 902, 102, 96 by 196.
    EXPECT_EQ(highlightFrame(target, left), QRectF(902, 102, 96, 196));
    // The result is relative to the screen, so the remaining 200 start at x 0 and, less 2 on each
    // side, run from 2 to 198.
    EXPECT_EQ(highlightFrame(target, right), QRectF(2, 102, 196, 196));
    // A window that does not touch the screen gets no outline there.
    EXPECT_EQ(highlightFrame(window({1100, 100, 50, 50}), left), std::nullopt);
}

TEST(CrosshairLayout, PillsStayInsideTheCanvasMargins) {
    const QSizeF canvas(1000, 800);
    struct Case {
        const char* what;
        QSizeF text;
        QPointF centre;
        QRectF expected;
    };
    // A pill is 28 wider and 14 higher than its text, so 200 by 16 becomes 228 by 30; centred on
    // 500, 56 it starts at 386, 41. It stays 20 from the sides and 16 from the top and bottom,
    // which limits its left edge to 752 and its top to 754.
    const std::vector<Case> cases = {
        {"centred", {200, 16}, {500, 56}, {386, 41, 228, 30}},
        {"too long: as wide as the canvas less 40", {5000, 16}, {500, 56}, {20, 41, 960, 30}},
        {"at the left edge", {200, 16}, {10, 400}, {20, 385, 228, 30}},
        {"at the right edge", {200, 16}, {995, 400}, {752, 385, 228, 30}},
        {"at the top", {200, 16}, {500, 0}, {386, 16, 228, 30}},
        {"at the bottom", {200, 16}, {500, 800}, {386, 754, 228, 30}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pillFrame(c.text, c.centre, canvas), c.expected) << c.what;
    }
}

TEST(CrosshairLayout, TheLabelSitsBelowTheInstructionAndAboveTheBottom) {
    const QSizeF canvas(1000, 800);
    // The label is centred across the window, 26 below its top edge: 100 + 200 gives 300, and 300
    // + 26 gives 326.
    EXPECT_EQ(labelCentre({100, 300, 400, 200}, canvas), QPointF(300, 326));
    // A window at the top of the screen: no higher than 98 from the top, clear of the instruction.
    EXPECT_EQ(labelCentre({100, 0, 400, 200}, canvas), QPointF(300, 98));
    // 790 + 26 would be 816, below the canvas, so the label is held at 764, 36 above the bottom.
    EXPECT_EQ(labelCentre({100, 790, 400, 10}, canvas), QPointF(300, 764));
}

TEST(CrosshairLayout, TheMenuOffersTheKillActionsInOrder) {
    using Kind = MenuItem::Kind;
    const auto items = menuItems(window({}), ZorvLanguage::en);
    // The title leaves out the window title, although the target has one. Items that are not
    // actions are written without a KillAction and keep the default.
    const std::vector<MenuItem> expected = {
        {Kind::title, "Editor (PID 4120)"},
        {Kind::separator, ""},
        {Kind::action, "Kill (Force Quit - SIGKILL)", KillAction::forceKill},
        {Kind::action, "Kill Process Tree (+ Children)", KillAction::killTree},
        {Kind::action, "Kill & Relaunch", KillAction::killAndRelaunch},
        {Kind::action, "Quit Gracefully (SIGTERM)", KillAction::gracefulQuit},
        {Kind::separator, ""},
        {Kind::action, "Kill with Administrator Privileges", KillAction::adminForceKill},
        {Kind::separator, ""},
        {Kind::cancel, "Cancel Targeting (ESC)"},
    };
    EXPECT_EQ(items, expected);
    const auto turkish = menuItems(window({}), ZorvLanguage::tr);
    EXPECT_EQ(turkish[0].text, "Editor (PID 4120)");
    EXPECT_EQ(turkish[3].text, "Tüm Alt Süreçlerle Öldür");
    // Index 9 is the last of the ten items; the separators count too.
    EXPECT_EQ(turkish[9].text, "Hedeflemeyi İptal Et (ESC)");
}
