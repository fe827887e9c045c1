#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/CountingInstruments.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsStrip.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <algorithm>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::MenuBarKillPopoverView;
using app::MenuBarPopoverModel;

class MenuBarPopoverTest : public testing::StudioViewModelFixture {
protected:
    MenuBarPopoverTest() { zorv::testing::qtTestApplication(); }

    // `troubled` frozen apps, then `apps` healthy apps, each with a start time of its own.
    void populate(int troubled, int apps) {
        std::int32_t pid = 100;
        for (int i = 0; i < troubled; ++i, ++pid) {
            ProcessEntry entry =
                process(pid, "frozen-" + std::to_string(i), ProcessKind::regularApp, ProcessHealthState::notResponding);
            entry.startTime = static_cast<std::uint64_t>(pid);
            fake->nextSnapshot.processes.push_back(entry);
        }
        for (int i = 0; i < apps; ++i, ++pid) {
            ProcessEntry entry = process(pid, "app-" + std::to_string(i));
            entry.startTime = static_cast<std::uint64_t>(pid);
            entry.cpuPercent = 50 - i;
            fake->nextSnapshot.processes.push_back(entry);
        }
        fake->nextSnapshot.problematicCount = troubled;
    }

    // A click on a row's Kill once the row has stood still for the settle time.
    void clickKill(app::QuickProcessRow& row) {
        QApplication::processEvents();
        QApplication::processEvents();
        executor.advance(app::screen::PressGuard::settleTime);
        const QPointF at = row.killButtonRect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, row.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, row.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&row, &press);
        QApplication::sendEvent(&row, &release);
    }
};

TEST_F(MenuBarPopoverTest, ModelListsBothSectionsCappedWithTheWholeTroubledCount) {
    populate(7, 40);
    auto& model = make();
    const auto popover = MenuBarPopoverModel::make(model);
    EXPECT_EQ(popover.troubledCount, 7u);
    EXPECT_EQ(popover.troubledLabel, "Frozen / Troubled (7)");
    ASSERT_EQ(popover.troubledRows.size(), 5u);
    EXPECT_EQ(popover.troubledRows.front().pid, model.problematicProcesses().front().pid);
    // Troubled apps are apps too: the running list holds them as well, in the view model's order.
    ASSERT_EQ(popover.appRows.size(), 16u);
    EXPECT_EQ(popover.appRows.front().pid, model.runningAppsForQuickAccess().front().pid);
    EXPECT_EQ(popover.virtualMemoryText, "Virtual Memory: Standby");
    EXPECT_FALSE(popover.temperatureText.has_value());

    model.setLanguage(ZorvLanguage::tr);
    ZorvVirtualMemorySummary summary;
    summary.swapUsedBytes = 5'000'000;
    model.virtualMemorySummary.set(summary);
    ZorvPulseLiveStatus pulse;
    pulse.cpuTempCelsius = 54.5;
    model.suitePulseStatus.set(pulse);
    const auto turkish = MenuBarPopoverModel::make(model);
    EXPECT_EQ(turkish.troubledLabel, "Donmuş / Sorunlu (7)");
    EXPECT_TRUE(turkish.virtualMemoryActive);
    EXPECT_EQ(turkish.virtualMemoryText, "Sanal Bellek: " + summary.compactBadgeText());
    EXPECT_EQ(turkish.temperatureText, "55°C");
}

TEST_F(MenuBarPopoverTest, ViewShowsBothSectionsAtTheirSizeAndHidesTheTroubledOneWhenEmpty) {
    populate(7, 3);
    auto& model = make();
    MenuBarKillPopoverView popover(model, {}, {});
    popover.show();
    QApplication::processEvents();
    EXPECT_EQ(popover.width(), 390);
    ASSERT_EQ(popover.troubledRows().size(), 5u);
    ASSERT_EQ(popover.appRows().size(), 10u); // the seven troubled apps and the three others
    for (auto* row : popover.troubledRows()) {
        EXPECT_GE(row->height(), row->sizeHint().height());
    }
    EXPECT_GE(popover.troubledSection()->height(), popover.troubledSection()->sizeHint().height());
    EXPECT_LE(popover.appRows().front()->parentWidget()->parentWidget()->height(), 330);

    ProcessSnapshot calm = model.snapshot();
    for (auto& entry : calm.processes) {
        entry.healthState = ProcessHealthState::healthy;
    }
    model.snapshot.set(calm);
    EXPECT_FALSE(popover.troubledSection()->isVisible());
    EXPECT_TRUE(popover.troubledRows().empty());
}

TEST_F(MenuBarPopoverTest, ControlsReachTheViewModelAndTheCallbacks) {
    populate(2, 2);
    auto& model = make();
    int opened = 0;
    int quit = 0;
    MenuBarKillPopoverView popover(
        model, [&opened] { ++opened; }, [&quit] { ++quit; });
    popover.show();
    QApplication::processEvents();
    auto instruments = std::make_shared<testing::CountingInstruments>();
    model.setInstruments(instruments);

    popover.openStudioButton().click();
    popover.quickKillButton().click();
    popover.quitButton().click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(instruments->panelShows, 1);
    EXPECT_EQ(quit, 1);

    // A row's Kill always asks for the force kill, through the confirmation rule.
    setConfirmBeforeKill(true);
    clickKill(*popover.appRows().back());
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    EXPECT_EQ(model.pendingConfirmation()->action, KillAction::forceKill);
    EXPECT_TRUE(fake->actions.empty());

    // "Kill All" never asks.
    popover.killAllButton().click();
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions.size(), 2u);
    for (const auto& action : fake->actions) {
        EXPECT_EQ(action.first, KillAction::killTree);
    }
}

TEST_F(MenuBarPopoverTest, OpeningOffersOnlyProcessesStillRunningAndKillActsOnReleaseOverIt) {
    populate(2, 2);
    auto& model = make();
    MenuBarKillPopoverView popover(model, {}, {});
    // The first troubled app exits and its id goes to a later process before the next refresh.
    ProcessEntry later = fake->nextSnapshot.processes.front();
    later.startTime += 50;
    fake->liveProcesses[later.pid] = later;
    popover.show();
    QApplication::processEvents();
    ASSERT_EQ(popover.troubledRows().size(), 1u);
    EXPECT_EQ(popover.troubledRows().front()->process().name, "frozen-1");

    // Like a push button: a press that leaves the Kill button, or a release that never had its
    // press there, does nothing.
    app::QuickProcessRow& row = *popover.troubledRows().front();
    const QPointF kill = row.killButtonRect().center();
    testing::mousePress(&row, kill);
    testing::mouseRelease(&row, QPointF(4, kill.y()));
    testing::mousePress(&row, QPointF(4, kill.y()));
    testing::mouseRelease(&row, kill);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    // A refresh may have built the rows anew meanwhile.
    ASSERT_EQ(popover.troubledRows().size(), 1u);
    clickKill(*popover.troubledRows().front());
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 101}}));
}

TEST_F(MenuBarPopoverTest, RowsStayWithTheirProcessesAcrossRefreshesAndTheStripIsKept) {
    populate(2, 3);
    auto& model = make();
    MenuBarKillPopoverView popover(model, {}, {});
    popover.show();
    QApplication::processEvents();
    const auto troubled = popover.troubledRows();
    const auto apps = popover.appRows();
    ASSERT_EQ(troubled.size(), 2u);
    ASSERT_EQ(apps.size(), 5u);
    auto* strip = popover.findChild<ZorvSuiteQuickActionsStrip*>();
    ASSERT_NE(strip, nullptr);

    for (int pass = 0; pass < 2; ++pass) {
        fake->nextSnapshot.timestamp += std::chrono::seconds(2);
        model.refreshNow();
        executor.runUntilIdle();
    }
    EXPECT_EQ(popover.troubledRows(), troubled);
    EXPECT_EQ(popover.appRows(), apps);
    EXPECT_EQ(popover.findChild<ZorvSuiteQuickActionsStrip*>(), strip);

    // A new figure is shown by the same row.
    fake->nextSnapshot.processes[3].memoryBytes = 640'000'000;
    fake->nextSnapshot.timestamp += std::chrono::seconds(2);
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(popover.appRows(), apps);
    EXPECT_EQ(popover.appRows()[3]->process().memoryBytes, 640'000'000);
}

TEST_F(MenuBarPopoverTest, ArrowKeysWalkBothListsAndEnterForceKillsTheChosenRowsProcess) {
    populate(1, 2);
    auto& model = make();
    MenuBarKillPopoverView popover(model, {}, {});
    popover.show();
    QApplication::processEvents();
    auto key = [&popover](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&popover, &press);
    };
    key(Qt::Key_Return); // nothing chosen: nothing happens
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());

    key(Qt::Key_Down);
    EXPECT_TRUE(popover.troubledRows()[0]->isChosen());
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down); // from the troubled list on into the running apps, where the last row stops it
    EXPECT_FALSE(popover.troubledRows()[0]->isChosen());
    EXPECT_TRUE(popover.appRows()[2]->isChosen());
    key(Qt::Key_Up);
    EXPECT_FALSE(popover.appRows()[2]->isChosen());
    EXPECT_TRUE(popover.appRows()[1]->isChosen());
    key(Qt::Key_Enter);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 101}}));

    // Enter names the process as the row showed it: once its id names a later process, nothing is done.
    ProcessEntry later = fake->nextSnapshot.processes[1];
    later.startTime += 50;
    fake->liveProcesses[later.pid] = later;
    key(Qt::Key_Return);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions.size(), 1u);
}

// Tab reaches the rows as one stop between Kill All and the footer, and brings the ring to a row; the
// keys on the ringed row walk both lists, Enter kills its process as its Kill does, the Menu key opens
// its menu, and when its process ends the ring goes to the row that takes its place.
TEST_F(MenuBarPopoverTest, TabReachesTheRowsAndTheKeysActOnTheRingedRow) {
    populate(1, 3);
    auto& model = make();
    setConfirmBeforeKill(false);
    MenuBarKillPopoverView popover(model, {}, {});
    popover.show();
    popover.activateWindow();
    QApplication::processEvents();
    const auto key = [](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(focused, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(focused, &release);
    };
    // Both lists' rows, in the order the keys walk them.
    const auto rows = [&popover] {
        std::vector<app::QuickProcessRow*> all = popover.troubledRows();
        all.insert(all.end(), popover.appRows().begin(), popover.appRows().end());
        return all;
    };
    // The places of the ringed rows; a ringed row has the keyboard.
    const auto ringed = [&rows] {
        std::vector<int> places;
        const auto all = rows();
        for (std::size_t place = 0; place < all.size(); ++place) {
            if (all[place]->isChosen()) {
                places.push_back(static_cast<int>(place));
                EXPECT_TRUE(all[place]->hasFocus());
            }
        }
        return places;
    };
    ASSERT_EQ(rows().size(), 5u);

    popover.killAllButton().setFocus(Qt::TabFocusReason);
    key(Qt::Key_Tab);
    EXPECT_EQ(ringed(), std::vector<int>{0});
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &popover.openStudioButton());
    EXPECT_TRUE(ringed().empty());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ringed(), std::vector<int>{0});

    key(Qt::Key_Down); // on into the running apps
    key(Qt::Key_Down);
    EXPECT_EQ(ringed(), std::vector<int>{2});
    key(Qt::Key_End);
    EXPECT_EQ(ringed(), std::vector<int>{4});
    key(Qt::Key_Up);
    EXPECT_EQ(ringed(), std::vector<int>{3});
    // Tab leaves from the ringed row, and Shift+Tab comes back to it.
    key(Qt::Key_Tab);
    EXPECT_TRUE(ringed().empty());
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ringed(), std::vector<int>{3});

    key(Qt::Key_Menu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    popover.activateWindow(); // the window system hands the keyboard back once the menu has gone
    QApplication::processEvents();
    EXPECT_EQ(ringed(), std::vector<int>{3});

    const std::int32_t target = rows()[3]->process().pid;
    const std::int32_t below = rows()[4]->process().pid;
    key(Qt::Key_Return);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, target}}));
    auto& shown = fake->nextSnapshot.processes;
    shown.erase(std::find_if(shown.begin(), shown.end(), [target](const auto& p) { return p.pid == target; }));
    fake->nextSnapshot.timestamp += std::chrono::seconds(2);
    model.refreshNow();
    executor.runUntilIdle();
    QApplication::processEvents();
    ASSERT_EQ(ringed(), std::vector<int>{3});
    EXPECT_EQ(rows()[3]->process().pid, below);
}

} // namespace
} // namespace zorv
