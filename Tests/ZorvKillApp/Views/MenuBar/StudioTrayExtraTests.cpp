#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/MenuBar/StudioTrayExtra.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioSymbolButton.hpp"

#include <QApplication>
#include <QSystemTrayIcon>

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

} // namespace
} // namespace zorv
