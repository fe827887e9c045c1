#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Services/QtExecutor.hpp"
#include "ZorvKillApp/Support/VirtualDisplay.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/MenuBar/StudioTrayExtra.hpp"
#include "ZorvKillApp/Views/StudioShell/MainKillStudioView.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioCommandMenu.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioNavButton.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioSidebar.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/UI/ZorvMenuMnemonics.hpp"

#include <QApplication>
#include <QMenuBar>
#include <QSystemTrayIcon>

#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zorv {
namespace {

using namespace std::chrono_literals;

bool turnUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    for (auto deadline = std::chrono::steady_clock::now() + limit;
         !done() && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(5ms)) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// The app's parts as the entry wires them, in this process, over the real system with a private
// home: a child of the test shows up in the badges and the tray popover, from real samples.
void checkTheStudioOverRealSamples() {
    zorv::testing::isolatedHome();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/sleep", "sleep", "300", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    {
        auto store = std::make_shared<KillHistoryAndGuardStore>();
        auto history = std::make_shared<ResourceUsageHistoryStore>();
        auto services = std::make_shared<app::KillStudioSystemServices>(history);
        app::QtExecutor executor;
        app::KillStudioViewModel model(store, services, executor);
        app::StudioWindow window({app::studioCommandMenu(model)});
        auto* view = new app::MainKillStudioView(model, window.headerBar(), app::StudioScreenFactory(), nullptr);
        window.setBody(view);
        int quits = 0;
        QSystemTrayIcon icon;
        app::StudioTrayExtra tray(
            model, icon, [&window] { window.bringToFront(); }, [&quits] { ++quits; });
        window.bringToFront();
        const auto sampled = [&model, child] {
            for (const auto& process : model.snapshot().processes) {
                if (process.pid == child) {
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(turnUntil(sampled));

        EXPECT_EQ(window.windowTitle(), QString::fromUtf8("ZorvKill — by Vantorel"));
        EXPECT_EQ(window.size(), QSize(1260, 790));
        auto* sidebar = view->sidebar();
        ASSERT_NE(sidebar, nullptr);
        const auto& buttons = sidebar->tabButtons();
        ASSERT_EQ(buttons.size(), 10u);
        const auto all = buttons[static_cast<std::size_t>(app::KillSidebarTab::allProcesses)]->item();
        EXPECT_EQ(all.badge, static_cast<std::int64_t>(model.snapshot().processes.size()));
        EXPECT_GT(all.badge, 1);
        EXPECT_EQ(buttons[static_cast<std::size_t>(app::KillSidebarTab::frozenAndIssues)]->item().badge,
                  model.snapshot().problematicCount);
        QStringList menus;
        for (QAction* top : window.menuBar()->actions()) {
            menus << zorv::zorvPlainMenuTitle(top->text());
        }
        // The command menu's items lead the app menu: one menu per title.
        EXPECT_EQ(menus, (QStringList{"ZorvKill", "Edit", "Window"}));

        // The tray popover over the same samples lists the running apps the view model names.
        // Troubled processes are counted only while they still run; other tests' children come and go
        // meanwhile, so the count lies between what ran just before and what runs just after.
        const auto troubledBefore = model.stillRunning(model.problematicProcesses()).size();
        tray.showPopover();
        auto* popover = tray.popover();
        ASSERT_NE(popover, nullptr);
        const auto troubledAfter = model.stillRunning(model.problematicProcesses()).size();
        EXPECT_EQ(popover->model().appRows.size(), std::min<std::size_t>(16, model.runningAppsForQuickAccess().size()));
        EXPECT_LE(popover->model().troubledCount, troubledBefore);
        EXPECT_GE(popover->model().troubledCount, troubledAfter);
        EXPECT_LE(troubledBefore, model.problematicProcesses().size());
        popover->quitButton().click();
        EXPECT_EQ(quits, 1);
        executor.drain(std::chrono::seconds(5));
        delete view;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST(ZorvKillAppOnTheSystem, TheStudioShowsTenTabsWithBadgesFromRealSamples) {
    zorv::testing::qtTestApplication();
    checkTheStudioOverRealSamples();
}

// The same on a real X server, where the window manager's protocols and the window's own size apply.
TEST(ZorvKillAppOnXDisplay, TheStudioShowsTenTabsWithBadgesFromRealSamples) {
    if (!zorv::testing::onVirtualDisplay()) {
        GTEST_SKIP() << "runs on a virtual X display of its own (ZORV_TEST_X_DISPLAY)";
    }
    checkTheStudioOverRealSamples();
}

} // namespace
} // namespace zorv
