#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/CountingInstruments.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/MenuBar/StudioTrayExtra.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QSystemTrayIcon>
#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace zorv {
namespace {

class StudioTrayExtraTest : public testing::StudioViewModelFixture {
protected:
    StudioTrayExtraTest() {
        zorv::testing::qtTestApplication();
        fake->nextSnapshot.processes = {
            process(10, "stuck", ProcessKind::regularApp, ProcessHealthState::notResponding),
            process(11, "hung", ProcessKind::regularApp, ProcessHealthState::notResponding)};
        fake->nextSnapshot.problematicCount = 2;
        fake->nextSnapshot.totalMemoryBytes = 1000;
        fake->nextSnapshot.usedMemoryBytes = 250;
    }
};

TEST_F(StudioTrayExtraTest, TheIconShowsTheProblemCountOrTheTelemetryAsTheSettingsSay) {
    auto& model = make();
    QSystemTrayIcon icon;
    app::StudioTrayExtra tray(model, icon, {}, {});
    EXPECT_EQ(tray.label().symbol, "exclamationmark.octagon.fill");
    EXPECT_EQ(tray.label().text, "2");
    EXPECT_EQ(icon.toolTip(), QString::fromUtf8("ZorvKill — 2"));
    EXPECT_FALSE(icon.icon().isNull());

    ZorvKillSettings settings = model.settings();
    settings.showMenuBarBadge = false;
    settings.showMenuBarTelemetry = true;
    model.settings.set(settings);
    EXPECT_EQ(tray.label().symbol, "xmark.octagon.fill");
    EXPECT_EQ(tray.label().text, model.menuBarTelemetrySummary());
    EXPECT_NE(tray.label().text.find("25%"), std::string::npos);

    settings.showMenuBarTelemetry = false;
    model.settings.set(settings);
    EXPECT_TRUE(tray.label().text.empty());
    EXPECT_EQ(icon.toolTip(), "ZorvKill");
}

// The tray is sent a new icon only when what the icon shows changed: the telemetry text lives in the
// tooltip, a problem count in the icon itself.
TEST_F(StudioTrayExtraTest, ATelemetryTextThatMovedChangesTheTooltipAndLeavesTheIcon) {
    auto& model = make();
    QSystemTrayIcon icon;
    app::StudioTrayExtra tray(model, icon, {}, {});
    const qint64 problems = icon.icon().cacheKey();
    ProcessSnapshot snapshot = model.snapshot();
    snapshot.problematicCount = 3;
    model.snapshot.set(snapshot);
    ASSERT_EQ(tray.label().text, "3");
    const qint64 threeProblems = icon.icon().cacheKey();
    EXPECT_NE(threeProblems, problems) << "the count is drawn in the icon";
    // A count that comes back shows the icon drawn for it before.
    snapshot.problematicCount = 2;
    model.snapshot.set(snapshot);
    EXPECT_EQ(icon.icon().cacheKey(), problems);
    snapshot.problematicCount = 3;
    model.snapshot.set(snapshot);
    EXPECT_EQ(icon.icon().cacheKey(), threeProblems);

    ZorvKillSettings settings = model.settings();
    settings.showMenuBarBadge = false;
    settings.showMenuBarTelemetry = true;
    model.settings.set(settings);
    const qint64 telemetry = icon.icon().cacheKey();
    const std::string before = tray.label().text;
    snapshot.usedMemoryBytes = 600;
    model.snapshot.set(snapshot);
    ASSERT_NE(tray.label().text, before);
    EXPECT_EQ(icon.toolTip(), QString::fromStdString("ZorvKill — " + tray.label().text));
    EXPECT_EQ(icon.icon().cacheKey(), telemetry);
}

TEST_F(StudioTrayExtraTest, ThePopoverOpensOnAClickAndItsButtonsCloseItBeforeActing) {
    auto& model = make();
    QSystemTrayIcon icon;
    bool windowOpenWhenCalled = true;
    app::StudioTrayExtra* extra = nullptr;
    app::StudioTrayExtra tray(model, icon, [&] { windowOpenWhenCalled = extra->popover()->window()->isVisible(); }, {});
    extra = &tray;
    EXPECT_EQ(tray.popover(), nullptr); // made on first use
    emit icon.activated(QSystemTrayIcon::Trigger);
    ASSERT_NE(tray.popover(), nullptr);
    EXPECT_TRUE(tray.popover()->window()->isVisible());
    EXPECT_EQ(tray.popover()->width(), 390);
    tray.popover()->openStudioButton().click();
    EXPECT_FALSE(windowOpenWhenCalled);
    EXPECT_FALSE(tray.popover()->window()->isVisible());
    tray.togglePopover();
    EXPECT_TRUE(tray.popover()->window()->isVisible());
    tray.togglePopover();
    EXPECT_FALSE(tray.popover()->window()->isVisible());
}

// Below the icon when it fits, above it at a bottom tray, and never outside the free area.
TEST(TrayPopoverOrigin, KeepsThePopoverInsideTheFreeArea) {
    const QRect free(0, 0, 1280, 770); // a 1280x800 screen with a 30-px panel at the bottom
    const QSize size(390, 500);
    struct Case {
        const char* where;
        QRect anchor;
        QPoint origin;
    };
    const std::vector<Case> cases = {
        {"top tray, middle", QRect(600, 0, 24, 24), QPoint(611 - 195, 27)},
        {"top tray, right corner", QRect(1250, 0, 24, 24), QPoint(1280 - 390, 27)},
        {"bottom tray: above the icon", QRect(600, 773, 24, 24), QPoint(611 - 195, 773 - 4 - 500)},
        {"bottom tray, left corner", QRect(2, 773, 24, 24), QPoint(0, 269)},
        {"pointer high up: below it", QRect(640, 200, 1, 1), QPoint(445, 204)},
        {"pointer in the middle: room neither way", QRect(640, 500, 1, 1), QPoint(445, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QPoint origin = app::trayPopoverOrigin(c.anchor, size, free);
        EXPECT_EQ(origin, c.origin);
        EXPECT_TRUE(free.contains(QRect(origin, size)));
    }
    // Taller than the free area: its top stays on the screen, where its header and buttons are.
    EXPECT_EQ(app::trayPopoverOrigin(QRect(600, 773, 24, 24), QSize(390, 900), free).y(), 0);
}

// Rows that arrive after the popover opened at a bottom tray make it taller; it is placed again
// and stays whole inside the screen's free area.
TEST_F(StudioTrayExtraTest, ThePopoverIsPlacedAgainWhenItGrows) {
    auto& model = make();
    QSystemTrayIcon icon; // offscreen: no tray geometry, so it opens at the pointer
    app::StudioTrayExtra tray(model, icon, {}, {});
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    QCursor::setPos(free.center().x(), free.bottom() - 2);
    tray.showPopover();
    QApplication::processEvents();
    QWidget* window = tray.popover()->window();
    const QRect opened = window->geometry();
    EXPECT_TRUE(free.contains(opened)) << opened.y() << "+" << opened.height();

    for (std::int32_t pid = 20; pid < 26; ++pid) {
        fake->nextSnapshot.processes.push_back(
            process(pid, "stuck" + std::to_string(pid), ProcessKind::regularApp, ProcessHealthState::notResponding));
    }
    fake->nextSnapshot.problematicCount = 8;
    fake->nextSnapshot.timestamp += std::chrono::seconds(2);
    model.refreshNow();
    executor.runUntilIdle();
    QApplication::processEvents();
    const QRect grown = window->geometry();
    EXPECT_GT(grown.height(), opened.height());
    EXPECT_TRUE(free.contains(grown)) << grown.y() << "+" << grown.height() << " in " << free.height();
}

TEST_F(StudioTrayExtraTest, ThePanelOrTheCrosshairClosesThePopoverBeforeItTakesTheKeyboard) {
    auto& model = make();
    auto instruments = std::make_shared<testing::CountingInstruments>();
    model.setInstruments(instruments);
    QSystemTrayIcon icon;
    app::StudioTrayExtra tray(model, icon, {}, {});
    bool popoverOpenWhenShown = true;
    QObject::connect(&model, &app::KillStudioViewModel::instrumentOpening, [&] {
        // Connected after the tray: by now the popover has gone.
        popoverOpenWhenShown = tray.popover()->window()->isVisible();
    });
    struct Case {
        const char* what;
        std::function<void()> open;
        std::function<int()> shown;
    };
    const std::vector<Case> cases = {
        {"the quick-kill panel's hot key", [&] { model.toggleQuickKillHUD(); },
         [&] { return instruments->panelShows; }},
        {"the crosshair's hot key", [&] { model.toggleCrosshairTargeting(); }, [&] { return instruments->crosshairs; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tray.showPopover();
        ASSERT_TRUE(tray.popover()->window()->isVisible());
        const int before = c.shown();
        executor.advance(std::chrono::milliseconds(300)); // past the toggles' repeat guard
        c.open();
        EXPECT_EQ(c.shown(), before + 1);
        EXPECT_FALSE(tray.popover()->window()->isVisible());
        EXPECT_FALSE(popoverOpenWhenShown);
    }
    // The panel's own toggle hides it again without touching a popover that is not open.
    executor.advance(std::chrono::milliseconds(300));
    model.toggleQuickKillHUD();
    EXPECT_FALSE(instruments->panelVisible);
}

} // namespace
} // namespace zorv
