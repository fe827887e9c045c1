/*
 * Checks on the real views that a click on a control right after it is shown does nothing, and
 * that the same click acts once the settle time has passed. The fixture puts two processes, pids
 * 4100 and 4200, into the fake's next snapshot; each case then builds one view in a fresh window,
 * finds its control and clicks it twice. The wait between the clicks is made by advancing the
 * fixture's executor, not by sleeping. What a click did is read from state shared by the cases,
 * the fake's actions and the view model's pending confirmation, so both are cleared before each
 * case.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalRadarCard.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QListView>
#include <QVBoxLayout>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::screen::PressGuard;

// Where a control is: the widget that takes its press and the point of it.
struct ControlAt {
    QWidget* widget = nullptr;
    QPoint at;
};

class PressGuardOnTheScreensTest : public testing::StudioViewModelFixture {
protected:
    PressGuardOnTheScreensTest() {
        // Qt needs its application object before the first widget, so it is asked for here, ahead
        // of the windows the test body makes.
        zorv::testing::qtTestApplication();
        ProcessEntry heavy = process(4100, "a-busy-process-with-a-rather-long-name-for-the-rows");
        heavy.startTime = 41;
        // The radar cases expect 4100, the busier of the two (90 against 40), and the popover case
        // expects 4200, the one that does not respond.
        heavy.cpuPercent = 90;
        ProcessEntry frozen = process(4200, "stuck", ProcessKind::regularApp, ProcessHealthState::notResponding);
        frozen.startTime = 42;
        frozen.cpuPercent = 40;
        fake->nextSnapshot.processes = {heavy, frozen};
        // Set by hand, so it has to be kept in step with the number of entries above that are not
        // responding.
        fake->nextSnapshot.problematicCount = 1;
    }

    // The process an act reached, or was asked about first.
    std::optional<std::int32_t> actedOn() const {
        // A recorded action wins over a pending confirmation, and of several actions the last one
        // counts. An empty result means the click led to neither.
        if (!fake->actions.empty()) {
            return fake->actions.back().second;
        }
        if (viewModel->pendingConfirmation()) {
            return viewModel->pendingConfirmation()->process.pid;
        }
        return std::nullopt;
    }

    void settleScreen() {
        // Showing a window posts layout and paint events, and handling those can post more, so a
        // single pass could leave the control short of its final place.
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
        }
    }
};

// Every control that acts on a process goes through the guard: pressed right after it appeared under
// the pointer it does nothing, and after the settle time it acts on the process it shows.
TEST_F(PressGuardOnTheScreensTest, EveryControlThatActsOnAProcessWaitsForTheSettleTime) {
    auto& model = make();
    // Both processes are to be listed, and pid order puts 4100 ahead of 4200: the first case reads
    // row 0 and expects 4100 there.
    model.selectedTab.set(app::KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    struct Case {
        const char* name;
        // Builds the screen in `window`; once it is shown, `control` says where the control is.
        std::function<std::function<ControlAt()>(QWidget& window)> build;
        std::int32_t process;
    };
    // The Kill of these rows is a rectangle within the row, so the row itself takes the press.
    // With no row for the pid the widget stays null, which the test checks before it clicks.
    const auto rowKill = [](const std::vector<app::QuickProcessRow*>& rows, std::int32_t pid) {
        for (app::QuickProcessRow* row : rows) {
            if (row->process().pid == pid) {
                return ControlAt{row, row->killButtonRect().center().toPoint()};
            }
        }
        return ControlAt{};
    };
    // Finds a button by its object name. An index past the end gives a null widget and a default
    // point rather than reading outside the list.
    const auto named = [](QWidget& window, const char* name, std::size_t index = 0) {
        const auto found = window.findChildren<QAbstractButton*>(name);
        QAbstractButton* button = index < static_cast<std::size_t>(found.size()) ? found[index] : nullptr;
        return ControlAt{button, button != nullptr ? button->rect().center() : QPoint()};
    };
    const std::vector<Case> cases{
        {"a process card's Kill",
         [&](QWidget& window) {
             auto* list = new app::ProcessListView(model, &window);
             window.layout()->addWidget(list);
             return std::function<ControlAt()>([list] {
                 // A card's Kill has no widget of its own: its place is worked out from the card's
                 // geometry. visualRect answers in the viewport's coordinates, so the press has to
                 // go to the viewport and not to the list.
                 QListView& cards = list->cardList();
                 auto* delegate = qobject_cast<app::ProcessRowCardDelegate*>(cards.itemDelegate());
                 const QRect place = cards.visualRect(list->listModel().index(0));
                 return ControlAt{
                     cards.viewport(),
                     app::processRowCardGeometry(place, delegate->cardAt(0, true)).killButton.center().toPoint()};
             });
         },
         4100},
        {"the thermal radar's Brake",
         [&](QWidget& window) {
             window.layout()->addWidget(new app::ThermalRadarCard(model, &window));
             // Holds the window by reference, which is sound because the window and this function
             // live in the same turn of the loop below.
             return std::function<ControlAt()>([&window, named] { return named(window, "brakeConsumer"); });
         },
         4100},
        {"the thermal radar's pause",
         [&](QWidget& window) {
             window.layout()->addWidget(new app::ThermalRadarCard(model, &window));
             return std::function<ControlAt()>([&window, named] { return named(window, "freezeConsumer"); });
         },
         4100},
        {"a quick-kill panel row's Kill",
         [&](QWidget& window) {
             auto* panel = new app::FloatingQuickKillHUDView(
                 model, [] {}, nullptr, &window);
             window.layout()->addWidget(panel);
             return std::function<ControlAt()>([panel, rowKill] { return rowKill(panel->rows(), 4100); });
         },
         4100},
        {"a tray popover row's Kill",
         [&](QWidget& window) {
             auto* popover = new app::MenuBarKillPopoverView(
                 model, [] {}, [] {}, nullptr, &window);
             window.layout()->addWidget(popover);
             return std::function<ControlAt()>([&window, rowKill] {
                 const auto rows = window.findChildren<app::QuickProcessRow*>();
                 return rowKill({rows.begin(), rows.end()}, 4200);
             });
         },
         4200},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        fake->actions.clear();
        viewModel->pendingConfirmation.set(std::nullopt);
        QWidget window;
        // Has to come before the build step, since the builders add their view through
        // window.layout().
        new QVBoxLayout(&window);
        window.resize(900, 700);
        const auto control = test.build(window);
        window.show();
        settleScreen();
        const ControlAt shown = control();
        // A failed ASSERT leaves the whole test, so the cases after this one are not run either.
        ASSERT_NE(shown.widget, nullptr);

        testing::mouseClick(shown.widget, shown.at);
        // Work the click may have queued is run before looking; otherwise an empty result could
        // just mean that the action had not arrived yet.
        executor.runUntilIdle();
        EXPECT_EQ(actedOn(), std::nullopt);

        executor.advance(PressGuard::settleTime);
        // Looked up again because the work run while time advanced may have moved or replaced the
        // control, and the earlier widget and point would then be stale.
        const ControlAt settled = control();
        ASSERT_NE(settled.widget, nullptr);
        testing::mouseClick(settled.widget, settled.at);
        executor.runUntilIdle();
        EXPECT_EQ(actedOn(), test.process);
        // A click may be answered with a menu; closing it keeps it from staying open into the next
        // case.
        if (auto* menu = QApplication::activePopupWidget()) {
            menu->close();
        }
    }
}

} // namespace
} // namespace zorv
