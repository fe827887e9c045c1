#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/CountingInstruments.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/MenuBar/StudioTrayExtra.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"

#include <QApplication>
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
