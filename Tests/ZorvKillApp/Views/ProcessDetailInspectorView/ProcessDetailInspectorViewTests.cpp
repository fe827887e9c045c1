/*
 * Drives the process inspector through a view model and reads back both its display() state and
 * its widgets, which are mostly found by object name. Selecting a process puts the view into
 * loading at once; the detail arrives when the executor is drained, and a refresh brings in the
 * next snapshot the same way. Replaced widgets are deleted later, so tests flush those deletions
 * before they count or compare. Tests that depend on layout also show the view at a set size and
 * let events run first.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessDetailInspectorView.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::ProcessInspectorState;

class ProcessDetailInspectorViewTest : public testing::StudioViewModelFixture {
protected:
    // The application object must exist before any widget is created, and doing it here covers all
    // tests of the fixture. The two versions differ so that a test can tell whose detail is on
    // display.
    ProcessDetailInspectorViewTest() {
        zorv::testing::qtTestApplication();
        fake->nextSnapshot.processes = {process(100, "Editor"), process(200, "Player")};
        fake->details[100].bundleVersion = "1.0";
        fake->details[200].bundleVersion = "2.0";
    }

    static bool isShown(app::ProcessDetailInspectorView& view, const char* card) {
        auto* widget = view.findChild<QWidget*>(card);
        // Asks for isHidden() because isVisible() is false for all children of a view that was
        // never shown, and several tests never show it. A card that does not exist counts as not
        // shown.
        return widget && !widget->isHidden();
    }

    // The rows of a card as it shows them now (replaced rows go at the next turn of the loop).
    static QList<QWidget*> rows(app::ProcessDetailInspectorView& view, const char* name) {
        // Deferred deletions are requested by type because processEvents() does not deliver them.
        // Without this, rows that were already replaced would still be found and counted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.findChildren<QWidget*>(name);
    }

    template <class T> static T* only(app::ProcessDetailInspectorView& view, const char* name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto found = view.findChildren<T*>(name);
        // Does not stop the test. With no match the caller gets null, with several the first one.
        EXPECT_EQ(found.size(), 1) << name;
        return found.isEmpty() ? nullptr : found.front();
    }

    // A detail with two children, an open port, a report and an open file of the test's folder.
    ProcessInspectionDetail richDetail() {
        ProcessInspectionDetail detail;
        detail.pid = 100;
        detail.commandLine = "/opt/editor/editor --project site";
        detail.childEntries = {process(101, "renderer"), process(102, "indexer")};
        detail.openPorts.emplace_back("TCP", "127.0.0.1:8080", "LISTEN");
        // Neither this file nor the one below is created here, so both stand for files that have
        // vanished since the detail was gathered.
        detail.recentDiagnosticFiles = {(folder / "gone.crash").string()};
        detail.openFilesSample = {(folder / "missing.lock").string()};
        return detail;
    }
};

TEST_F(ProcessDetailInspectorViewTest, FollowsTheSelectionAndNeverShowsAnotherProcesssDetail) {
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    EXPECT_EQ(view.display().state, ProcessInspectorState::nothingSelected);
    // Page 0 of the stack is the empty pane, shown while nothing is selected.
    auto* stack = view.findChild<QStackedWidget*>();
    EXPECT_EQ(stack->currentIndex(), 0);

    model.selectProcess(process(100, "Editor"));
    // Checked before the executor runs, since the loading state lasts only until the detail
    // arrives.
    EXPECT_EQ(view.display().state, ProcessInspectorState::loading);
    EXPECT_TRUE(isShown(view, "inspectorLoadingCard"));
    EXPECT_FALSE(isShown(view, "inspectorDiagnostics"));
    executor.runUntilIdle();
    EXPECT_EQ(view.display().state, ProcessInspectorState::loaded);
    EXPECT_EQ(view.display().versionTag, "v1.0");
    EXPECT_FALSE(isShown(view, "inspectorLoadingCard"));
    // A detail without children or ports: the diagnostics card alone follows the first four.
    EXPECT_TRUE(isShown(view, "inspectorDiagnostics"));
    EXPECT_FALSE(isShown(view, "inspectorChildren") || isShown(view, "inspectorPorts"));

    // B is selected while A's detail is still published: B at once, without A's version or cards.
    model.selectProcess(process(200, "Player"));
    // Checked before draining, in the gap where A's detail is the latest one published. The
    // process comes from the selection while version and cards come from the detail, so the two
    // can disagree here.
    EXPECT_EQ(view.display().process->pid, 200);
    EXPECT_EQ(view.display().state, ProcessInspectorState::loading);
    EXPECT_FALSE(view.display().versionTag.has_value());
    EXPECT_FALSE(isShown(view, "inspectorDiagnostics"));
    executor.runUntilIdle();
    EXPECT_EQ(view.display().versionTag, "v2.0");

    // The selected process exits: the next snapshot empties the pane.
    fake->nextSnapshot.processes = {process(100, "Editor")};
    // The detail of PID 200 is still there, so it is the absence from the snapshot that clears the
    // pane.
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(view.display().state, ProcessInspectorState::nothingSelected);
    EXPECT_EQ(stack->currentIndex(), 0);
}

TEST_F(ProcessDetailInspectorViewTest, ARefreshUpdatesTheCardsInPlaceAndKeepsTheScroll) {
    // The rich detail adds child, port and file rows. Together with the small height below, this
    // makes the cards overflow and gives the scroll bar a range.
    fake->details[100] = richDetail();
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    view.resize(360, 420);
    view.show();
    model.selectProcess(model.snapshot().processes.front());
    executor.runUntilIdle();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // These lists hold pointers. Finding equal lists after the refresh proves that the same
    // widgets were updated, not replaced by new ones that look alike.
    const auto cards = view.findChildren<ZorvGlassCard*>();
    const auto buttons = view.findChildren<QAbstractButton*>();
    auto* cpu = view.findChild<QLabel*>("metricValue0");
    ASSERT_NE(cpu, nullptr);
    EXPECT_EQ(cpu->text(), "0.0%");
    QScrollBar* scroll = view.cardScroll().verticalScrollBar();
    // setValue() clamps to the maximum. With a shorter range the position would not be 120, and
    // the comparison at the end would not test what it is meant to.
    ASSERT_GT(scroll->maximum(), 120);
    scroll->setValue(120);

    fake->nextSnapshot.processes[0].cpuPercent = 42.5;
    model.refreshNow();
    executor.runUntilIdle();
    QApplication::processEvents();

    EXPECT_EQ(cpu->text(), "42.5%");
    EXPECT_EQ(view.findChildren<ZorvGlassCard*>(), cards);
    EXPECT_EQ(view.findChildren<QAbstractButton*>(), buttons);
    EXPECT_EQ(scroll->value(), 120);
}

// At its narrowest, beside the list in the smallest window, the inspector's cards stay inside the
// visible column in either language: a long identifiers line, a path title and a long parent link are
// shortened (their whole texts on hover) instead of widening the cards under the scroll bar and past the
// window's edge, while the file's size after the title stays whole. Every caption is in the language.
TEST_F(ProcessDetailInspectorViewTest, AtItsNarrowestTheCardsStayInsideTheColumn) {
    fake->nextSnapshot.processes[0].userName = "a-rather-long-service-account-name";
    fake->nextSnapshot.processes[0].bundleIdentifier = "org.example.Editor";
    // The parent's PID is given here and again in parentEntry below, and the two match. Seven
    // digits also help to make the link too long for the column.
    fake->nextSnapshot.processes[0].ppid = 4194304;
    fake->nextSnapshot.processes[0].executablePath = "/opt/editor/bin/editor";
    fake->details[100].parentEntry = process(4194304, "a-parent-process-with-a-long-name");
    // Sizes use decimal units: 197,200,000 / 1,000,000 gives the "197.2 MB" expected below.
    fake->details[100].binarySizeBytes = 197'200'000;
    auto& model = make();
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        SCOPED_TRACE(std::string(language.code()));
        model.setLanguage(language);
        // A new view is built for each language, after the language was set, so captions chosen
        // during construction are covered as well.
        app::ProcessDetailInspectorView view(model);
        // Its narrowest, inside the studio's glass, whose thin vertical bar shows beside the cards.
        zorvUseGlassScrollBars(view);
        view.resize(280, 400);
        view.show();
        model.selectProcess(model.snapshot().processes.front());
        // The order matters: the detail has to arrive, the layout has to run, and replaced rows
        // have to go. The last pass lets the layout settle without them before anything is
        // measured.
        executor.runUntilIdle();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();

        QScrollArea& scroll = view.cardScroll();
        // The bar has to be showing, because it is what narrows the column. Without it the width
        // checks would pass too easily.
        ASSERT_TRUE(scroll.verticalScrollBar()->isVisible());
        EXPECT_LE(scroll.widget()->width(), scroll.viewport()->width());
        // Maps the widget's right edge into the viewport's coordinates. A widget at x 12 with a
        // width of 200 ends at 212, which must not exceed the viewport's width.
        const auto endsInside = [&scroll](QWidget* widget) {
            return widget->mapTo(scroll.viewport(), QPoint(widget->width(), 0)).x() <= scroll.viewport()->width();
        };
        auto* identifiers = only<QWidget>(view, "inspectorIdentifiers");
        ASSERT_NE(identifiers, nullptr);
        EXPECT_NE(identifiers->toolTip().indexOf("a-rather-long-service-account-name"), -1);
        EXPECT_TRUE(endsInside(identifiers));
        auto* parent = only<QToolButton>(view, "parentLink");
        ASSERT_NE(parent, nullptr);
        // The ellipsis shows that the text really was shortened, and the tooltip must still hold
        // all of it.
        EXPECT_TRUE(parent->text().endsWith("…"));
        EXPECT_EQ(parent->toolTip(), "a-parent-process-with-a-long-name (PID 4194304) ↗");
        EXPECT_TRUE(endsInside(parent));
        for (QWidget* title : view.findChildren<QWidget*>("pathTitle")) {
            EXPECT_TRUE(endsInside(title));
        }
        auto* size = only<QLabel>(view, "pathSize");
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->text(), "(197.2 MB)");
        // A label at least as wide as its size hint has room for its whole text. The path's title
        // has to give way first.
        EXPECT_GE(size->width(), size->sizeHint().width()) << "the figure is never cut";
        EXPECT_TRUE(endsInside(size));
        const QString caption = language == ZorvLanguage::tr ? "Paket Kimliği:" : "Bundle ID:";
        const auto labels = view.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == caption; }))
            << caption.toStdString();
    }
}

// Where the inspector has room, the parent link shows its whole text.
TEST_F(ProcessDetailInspectorViewTest, AWideInspectorShowsTheWholeParentLink) {
    // A parent with PID 1 still gets its link here, although the context menu offers no jump to
    // PID 1.
    fake->nextSnapshot.processes[0].ppid = 1;
    fake->details[100].parentEntry = process(1, "process_api");
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    zorvUseGlassScrollBars(view);
    view.resize(460, 400);
    view.show();
    model.selectProcess(model.snapshot().processes.front());
    executor.runUntilIdle();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    auto* parent = only<QToolButton>(view, "parentLink");
    ASSERT_NE(parent, nullptr);
    // The same form as the tooltip in the narrow test, with name, PID and arrow, but without an
    // ellipsis.
    EXPECT_EQ(parent->text(), "process_api (PID 1) ↗");
}

TEST_F(ProcessDetailInspectorViewTest, TheActionButtonsKeepTheirPlacesWhateverStateTheProcessIsIn) {
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    view.resize(360, 900);
    view.show();
    model.selectProcess(model.snapshot().processes.front());
    executor.runUntilIdle();

    // Where each grid button sits in the pane, by its place in the grid (its title changes: Pause/Resume).
    auto positions = [&view] {
        // Layout, deletion, then layout again, so that positions are taken from settled widgets
        // and not from buttons about to go.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        std::vector<QRect> found;
        for (auto* button : view.findChildren<ZorvButton*>()) {
            if (button->isVisible()) {
                // Mapped to the view, not to the grid, so anything above that grows or shrinks
                // shows up as a moved button.
                found.emplace_back(button->mapTo(&view, QPoint(0, 0)), button->size());
            }
        }
        // Sorted from top to bottom, then left to right, because the order of findChildren()
        // follows the object tree and could change if buttons were rebuilt.
        std::sort(found.begin(), found.end(),
                  [](const QRect& a, const QRect& b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); });
        return found;
    };
    const auto running = positions();
    // The grid has four rows of two. Without this check, two empty lists would compare equal and
    // the test would prove nothing.
    ASSERT_GE(running.size(), 8u);

    struct State {
        const char* what;
        std::string bsdState;
        ProcessHealthState health;
        std::optional<std::string> reason;
    };
    // Run in this order on one view, so the reason goes from short to long to none, and the last
    // case checks the way back.
    const std::vector<State> states = {
        {"stopped", "T", ProcessHealthState::stopped, "Stopped (SIGSTOP): resume it to let it run again."},
        {"not responding", "S", ProcessHealthState::notResponding,
         "The window has not answered for 12 seconds; it may be busy or hung, and a long reason wraps no line."},
        {"running again", "S", ProcessHealthState::healthy, std::nullopt},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.what);
        fake->nextSnapshot.processes[0].bsdState = state.bsdState;
        fake->nextSnapshot.processes[0].healthState = state.health;
        fake->nextSnapshot.processes[0].healthReason = state.reason;
        model.refreshNow();
        executor.runUntilIdle();
        // Shows that the new reason reached the view. Otherwise unchanged positions could simply
        // mean that nothing was updated.
        EXPECT_EQ(view.display().process->healthReason, state.reason);
        EXPECT_EQ(positions(), running);
    }
}

TEST_F(ProcessDetailInspectorViewTest, DetailCardsHandTheirButtonsToTheViewModel) {
    fake->details[100] = richDetail();
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    model.selectProcess(model.snapshot().processes.front());
    executor.runUntilIdle();
    ASSERT_EQ(rows(view, "childRow").size(), 2);
    ASSERT_EQ(rows(view, "portRow").size(), 1);

    // A child's kill is a force kill of the child, through the confirmation rule.
    setConfirmBeforeKill(true);
    // The first button belongs to the first child in the detail, PID 101. The confirmation is
    // there as soon as the click returns, without draining the executor.
    view.findChildren<QAbstractButton*>("killChild").front()->click();
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    EXPECT_EQ(model.pendingConfirmation()->process.pid, 101);
    EXPECT_EQ(model.pendingConfirmation()->action, KillAction::forceKill);

    only<QToolButton>(view, "killAndFreePorts")->click();
    // The question about the child was never answered; the new request takes its place and targets
    // the inspected process itself.
    EXPECT_EQ(model.pendingConfirmation()->process.pid, 100);

    // A secondary click on a child row opens the action menu for that child.
    QWidget* firstChild = rows(view, "childRow").front();
    // The event needs the same point twice, in the row's own coordinates and in global ones.
    QContextMenuEvent secondaryClick(QContextMenuEvent::Mouse, QPoint(4, 4), firstChild->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(firstChild, &secondaryClick);
    // sendEvent() has returned while the menu is still open, so the row must show it without
    // blocking; a blocking menu would hang this test. The menu is found as a descendant of the
    // view.
    auto* menu = view.findChild<app::ProcessActionMenu*>();
    ASSERT_NE(menu, nullptr);
    const auto items = menu->actions();
    // The PID in the title proves that the menu was built for the child and not for the inspected
    // process, PID 100.
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](QAction* a) { return a->text() == "Copy PID (101)"; }));
    menu->close();

    only<QAbstractButton>(view, "copyEndpoint")->click();
    // Only the address is copied, without the protocol or the state.
    EXPECT_EQ(fake->desktopFake.copied.back(), "127.0.0.1:8080");

    // A report that has gone is still handed to the file manager, without a toast; an open file that
    // has gone is not, and the toast says so.
    model.toastMessage.set(std::nullopt);
    only<QAbstractButton>(view, "revealReport")->click();
    ASSERT_FALSE(fake->desktopFake.revealed.empty());
    EXPECT_EQ(fake->desktopFake.revealed.back(), folder / "gone.crash");
    EXPECT_FALSE(model.toastMessage().has_value());
    only<QAbstractButton>(view, "revealOpenFile")->click();
    // Still one, the report from before, so the missing open file was not handed to the file
    // manager.
    EXPECT_EQ(fake->desktopFake.revealed.size(), 1u);
    EXPECT_EQ(model.toastMessage(), "File not found on disk");
}

TEST_F(ProcessDetailInspectorViewTest, TheOwnProcessListsItsPortsWithoutTheKillAndDimsTheGrid) {
    // Keeps PID 100 so that the rich detail with its open port belongs to this process.
    ProcessEntry self = process(100, "ZorvKill");
    self.isOwnProcess = true;
    fake->nextSnapshot.processes = {self};
    fake->details[100] = richDetail();
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    model.selectProcess(self);
    executor.runUntilIdle();
    EXPECT_FALSE(only<QToolButton>(view, "killAndFreePorts")->isEnabled());
    EXPECT_EQ(rows(view, "portRow").size(), 1);

    // Clears out replaced buttons first, as one left over from an earlier grid could fail the loop
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto grid = view.findChildren<ZorvButton*>();
    ASSERT_FALSE(grid.isEmpty());
    for (ZorvButton* button : grid) {
        SCOPED_TRACE(button->text().toStdString());
        // Checks both directions at once: the guard button must be enabled and all others
        // disabled.
        EXPECT_EQ(button->isEnabled(), button->text() == "Guard App");
    }
    // The guard button stays live and the grid follows the guard list.
    auto guard = std::find_if(grid.begin(), grid.end(), [](auto* b) { return b->text() == "Guard App"; });
    ASSERT_NE(guard, grid.end());
    (*guard)->click();
    // Looked up again through rows(), which flushes deletions. The click may have rebuilt the
    // grid, so the pointers in the earlier list must not be used after it.
    const auto after = rows(view, "inspectorActionsBody").front()->findChildren<ZorvButton*>();
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](auto* b) { return b->text() == "Unguard"; }));
}

TEST_F(ProcessDetailInspectorViewTest, TheGridsSiblingRowHandsTheProcessToTheFirewallApp) {
    // The firewall app is installed in the test's home; the RAM app is not, so the row holds one button.
    const std::filesystem::path installed = zorv::testing::isolatedHome() / "Applications" / "ZorvWall.app";
    // The folder has to be in place while the model and the grid are built.
    std::filesystem::create_directories(installed);
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    model.selectProcess(model.snapshot().processes.front());
    executor.runUntilIdle();
    // The grid exists by now. Removing the folder before the assertions means that a failing one
    // cannot leave it behind.
    std::filesystem::remove_all(installed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto grid = view.findChildren<ZorvButton*>();
    EXPECT_TRUE(std::none_of(grid.begin(), grid.end(), [](auto* b) { return b->text().startsWith("ZorvRAM"); }));
    auto block = std::find_if(grid.begin(), grid.end(), [](auto* b) { return b->text() == "ZorvWall: Block Net"; });
    ASSERT_NE(block, grid.end());
    EXPECT_EQ((*block)->symbol(), "flame.circle.fill");
    (*block)->click();
    // The click alone is not enough: the executor is drained before the fake's list of commands is
    // read.
    executor.runUntilIdle();
    ASSERT_EQ(fake->executedSuiteCommands.size(), 1u);
    EXPECT_EQ(fake->executedSuiteCommands.front().kind, ZorvSuiteCommandKind::wallBlockProcess);
    EXPECT_EQ(fake->executedSuiteCommands.front().targetPID, 100);
}

} // namespace
} // namespace zorv
