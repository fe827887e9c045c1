#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/KeyTaps.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/ViewModels/ShownOrder.hpp"
#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/ListeningPortsPanel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessCardListView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QHoverEvent>
#include <QListView>
#include <QScrollBar>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using Actions = std::vector<std::pair<KillAction, std::int32_t>>;

TEST(ShownOrder, KeepsTheShownPlacesAndPutsNewEntriesAfterThemInTheirOwnOrder) {
    struct Case {
        std::vector<std::string> shown;
        std::vector<std::string> fresh;
        std::vector<std::string> kept;
    };
    const auto same = [](const std::string& entry) { return entry; };
    for (const Case& c : std::vector<Case>{
             {{"a", "b", "c"}, {"c", "b", "a"}, {"a", "b", "c"}},
             {{"a", "b", "c"}, {"new", "c", "a", "b"}, {"a", "b", "c", "new"}},
             {{"a", "b", "c"}, {"z", "c", "y", "a"}, {"a", "c", "z", "y"}}, // b gone
             {{}, {"b", "a"}, {"b", "a"}},
         }) {
        EXPECT_EQ(app::inShownOrder(c.shown, c.fresh, same), c.kept);
    }
}

// Under the user no row moves: a row that left the list keeps its place, with the entry the source
// holds beyond the list while there is one, else as shown and named gone; new entries follow.
TEST(ShownOrder, AHeldListKeepsEveryShownRowInPlaceAndNamesTheGone) {
    struct Entry {
        std::string key;
        int figure = 0;
        bool operator==(const Entry&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<Entry> shown;
        std::vector<Entry> fresh;
        std::vector<Entry> beyond; // what the source holds that the list leaves out
        std::vector<Entry> rows;
        std::vector<std::string> gone;
    };
    const auto keyOf = [](const Entry& entry) { return entry.key; };
    for (const Case& c : std::vector<Case>{
             {"reordered, with fresh figures",
              {{"a", 1}, {"b", 1}, {"c", 1}},
              {{"c", 2}, {"b", 2}, {"a", 2}},
              {},
              {{"a", 2}, {"b", 2}, {"c", 2}},
              {}},
             {"the middle one gone, a new one",
              {{"a", 1}, {"b", 1}, {"c", 1}},
              {{"new", 2}, {"c", 2}, {"a", 2}},
              {},
              {{"a", 2}, {"b", 1}, {"c", 2}, {"new", 2}},
              {"b"}},
             {"one left the filter and runs on",
              {{"a", 1}, {"b", 1}},
              {{"a", 2}},
              {{"b", 3}},
              {{"a", 2}, {"b", 3}},
              {}},
             {"all gone", {{"a", 1}, {"b", 1}}, {}, {}, {{"a", 1}, {"b", 1}}, {"a", "b"}},
             {"nothing shown yet", {}, {{"b", 2}, {"a", 2}}, {}, {{"b", 2}, {"a", 2}}, {}},
         }) {
        SCOPED_TRACE(c.name);
        const auto held = app::heldInPlace(c.shown, c.fresh, keyOf, [&c](const std::string& key) {
            const auto found =
                std::find_if(c.beyond.begin(), c.beyond.end(), [&key](const Entry& entry) { return entry.key == key; });
            return found != c.beyond.end() ? std::optional(*found) : std::nullopt;
        });
        EXPECT_EQ(held.rows, c.rows);
        EXPECT_EQ(held.gone, c.gone);
    }
}

// The hold follows the pointer and the keyboard's ring, ignores a leave for a row's menu, and a scroll
// by the user applies the fresh order while the hold goes on.
TEST(ListOrderHold, HoldsWhileThePointerOrTheRingIsOnTheListAndAScrollAppliesTheFreshOrder) {
    testing::qtTestApplication();
    QListView list;
    list.resize(200, 100);
    std::vector<bool> calls;
    auto* hold = new app::screen::ListOrderHold(*list.viewport(), [&calls](bool held) { calls.push_back(held); });
    bool ringed = false;
    hold->followKeyboard(list, [&ringed] { return ringed; });
    hold->followScrolling(*list.verticalScrollBar());
    const auto send = [](QWidget* to, QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(to, &event);
    };

    send(list.viewport(), QEvent::Enter);
    EXPECT_TRUE(hold->isHeld());
    list.verticalScrollBar()->setRange(0, 100);
    list.verticalScrollBar()->setValue(20); // the program's own scroll changes nothing
    EXPECT_EQ(calls, (std::vector<bool>{true}));
    list.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the user's
    EXPECT_EQ(calls, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(hold->isHeld());
    send(list.viewport(), QEvent::Leave);
    EXPECT_FALSE(hold->isHeld());
    EXPECT_EQ(calls.back(), false);

    // The ring counts while the list holds the keyboard only.
    ringed = true;
    hold->ringChanged();
    EXPECT_FALSE(hold->isHeld());
    calls.clear();
    send(list.viewport(), QEvent::Enter);
    send(list.viewport(), QEvent::Hide);
    // A hidden list lets go from the loop, after whatever hid it (its view's destruction) has run.
    EXPECT_EQ(calls, (std::vector<bool>{true}));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

// The same processes, and a source whose order changes while the user presses: a new process sorts
// above the row whose Kill the pointer rests on, between the press and the release.
class ListsHoldStillTest : public testing::StudioViewModelFixture {
protected:
    ListsHoldStillTest() {
        testing::qtTestApplication();
        std::int32_t pid = 700;
        for (const char* name : {"alpha", "target", "gamma"}) {
            ProcessEntry entry = process(pid, name);
            entry.startTime = static_cast<std::uint64_t>(pid) * 10;
            entry.cpuPercent = 60.0 - (pid - 700) * 10;
            fake->nextSnapshot.processes.push_back(entry);
            fake->ports.push_back(ListeningPortEntry{pid, name, "/usr/bin/" + std::string(name), "TCP",
                                                     3000 + (pid - 700), "127.0.0.1",
                                                     "127.0.0.1:" + std::to_string(3000 + (pid - 700)), "LISTEN"});
            ++pid;
        }
    }

    // A process that sorts above every other one starts, and a pass shows it.
    void newProcessSortsFirst() {
        ProcessEntry entry = process(690, "aardvark");
        entry.startTime = 6900;
        entry.cpuPercent = 95;
        fake->nextSnapshot.processes.insert(fake->nextSnapshot.processes.begin(), entry);
        fake->ports.insert(fake->ports.begin(), ListeningPortEntry{690, "aardvark", "/usr/bin/aardvark", "TCP", 2999,
                                                                   "127.0.0.1", "127.0.0.1:2999", "LISTEN"});
        pass();
    }

    void pass() {
        fake->nextSnapshot.timestamp += std::chrono::seconds(2);
        viewModel->refreshNow();
        viewModel->refreshListeningPorts();
        executor.runUntilIdle();
        QApplication::processEvents();
    }

    // Lets the views catch up: a repaint asked for while events are handled is drawn a turn later.
    static void settle() {
        for (int turn = 0; turn < 3; ++turn) {
            QApplication::processEvents();
        }
    }

    static void send(QWidget* to, QEvent::Type type) {
        QEvent event(type);
        QApplication::sendEvent(to, &event);
    }

    // A press where the point is, to the widget under it (as the window system hands it), and the
    // release to the widget that took the press.
    static QWidget* pressAt(QWidget& surface, QPoint at) {
        QWidget* target = surface.childAt(at) != nullptr ? surface.childAt(at) : &surface;
        testing::mousePress(target, QPointF(target->mapFrom(&surface, at)));
        return target;
    }
    static void releaseAt(QWidget* pressed, QWidget& surface, QPoint at) {
        testing::mouseRelease(pressed, QPointF(pressed->mapFrom(&surface, at)));
    }
};

struct ListUnderTest {
    const char* name;
    KillAction action;
    std::function<std::unique_ptr<QWidget>(app::KillStudioViewModel&)> make;
    // The widget the pointer enters when it comes over the list.
    std::function<QWidget*(QWidget&)> area;
    // The widget whose coordinates the points are in, and where the Kill button of `pid`'s row is.
    std::function<std::pair<QWidget*, QPoint>(QWidget&, std::int32_t pid)> killOf;
    // The process whose row is laid out at a point of that widget.
    std::function<std::optional<std::int32_t>(QWidget& surface, QPoint)> pidAt;
};

std::optional<std::int32_t> quickRowPID(QWidget& surface, QPoint at) {
    for (QWidget* widget = surface.childAt(at); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* row = qobject_cast<app::QuickProcessRow*>(widget)) {
            return row->process().pid;
        }
    }
    return std::nullopt;
}

std::pair<QWidget*, QPoint> quickRowKill(const std::vector<app::QuickProcessRow*>& rows, std::int32_t pid) {
    for (app::QuickProcessRow* row : rows) {
        if (row->process().pid == pid) {
            return {row->parentWidget(), row->geometry().topLeft() + row->killButtonRect().center().toPoint()};
        }
    }
    ADD_FAILURE() << "no row for " << pid;
    return {nullptr, {}};
}

std::vector<ListUnderTest> listsUnderTest() {
    using app::FloatingQuickKillHUDView;
    using app::ListeningPortsPanel;
    using app::MenuBarKillPopoverView;
    using app::ProcessListView;
    return {
        {"process list", KillAction::forceKill,
         [](app::KillStudioViewModel& model) -> std::unique_ptr<QWidget> {
             model.selectedTab.set(app::KillSidebarTab::allProcesses);
             model.sortMode.set(app::ProcessSortMode::cpu);
             return std::make_unique<ProcessListView>(model);
         },
         [](QWidget& view) { return static_cast<ProcessListView&>(view).cardList().viewport(); },
         [](QWidget& view, std::int32_t pid) -> std::pair<QWidget*, QPoint> {
             auto& list = static_cast<ProcessListView&>(view);
             const int row = list.listModel().rowOfPID(pid);
             auto* cards = qobject_cast<app::ProcessRowCardDelegate*>(list.cardList().itemDelegate());
             const QRect rect = list.cardList().visualRect(list.listModel().index(row));
             return {list.cardList().viewport(),
                     app::processRowCardGeometry(rect, cards->cardAt(row, true)).killButton.center().toPoint()};
         },
         [](QWidget& surface, QPoint at) -> std::optional<std::int32_t> {
             auto& list = *qobject_cast<QListView*>(surface.parentWidget());
             const QModelIndex index = list.indexAt(at);
             return index.isValid() ? std::optional(index.data(app::ProcessListModel::pidRole).toInt()) : std::nullopt;
         }},
        {"ports list", KillAction::forceKill,
         [](app::KillStudioViewModel& model) -> std::unique_ptr<QWidget> {
             model.refreshListeningPorts();
             return std::make_unique<ListeningPortsPanel>(model);
         },
         [](QWidget& view) { return static_cast<ListeningPortsPanel&>(view).portList().viewport(); },
         [](QWidget& view, std::int32_t pid) -> std::pair<QWidget*, QPoint> {
             auto& panel = static_cast<ListeningPortsPanel&>(view);
             const auto& rows = panel.rowsModel().rows();
             const auto found =
                 std::find_if(rows.begin(), rows.end(), [pid](const auto& row) { return row.pid == pid; });
             return {panel.portList().viewport(),
                     panel.freePortButtonRect(static_cast<int>(found - rows.begin())).center()};
         },
         [](QWidget& surface, QPoint at) -> std::optional<std::int32_t> {
             auto& list = *qobject_cast<QListView*>(surface.parentWidget());
             auto& rows = static_cast<ListeningPortsPanel::RowsModel&>(*list.model());
             const QModelIndex index = list.indexAt(at);
             return index.isValid() ? std::optional(rows.rowAt(index.row()).pid) : std::nullopt;
         }},
        {"quick-kill panel", KillAction::killTree,
         [](app::KillStudioViewModel& model) -> std::unique_ptr<QWidget> {
             return std::make_unique<FloatingQuickKillHUDView>(model, [] {});
         },
         [](QWidget& view) { return &view; },
         [](QWidget& view, std::int32_t pid) {
             return quickRowKill(static_cast<FloatingQuickKillHUDView&>(view).rows(), pid);
         },
         quickRowPID},
        {"tray popover", KillAction::forceKill,
         [](app::KillStudioViewModel& model) -> std::unique_ptr<QWidget> {
             return std::make_unique<MenuBarKillPopoverView>(
                 model, [] {}, [] {});
         },
         [](QWidget& view) { return &view; },
         [](QWidget& view, std::int32_t pid) {
             return quickRowKill(static_cast<MenuBarKillPopoverView&>(view).appRows(), pid);
         },
         quickRowPID},
    };
}

// The pointer rests on the second row's Kill; a pass sorts a new process above it between the press
// and the release. The row stays under the pointer and the click kills its own process; once the
// pointer leaves, the fresh order shows.
TEST_F(ListsHoldStillTest, AClickOnARowsKillKillsThatRowsProcessWhileANewProcessSortsAbove) {
    constexpr std::int32_t target = 701;
    for (const ListUnderTest& list : listsUnderTest()) {
        SCOPED_TRACE(list.name);
        fake->actions.clear();
        auto& model = make();
        setConfirmBeforeKill(false);
        std::unique_ptr<QWidget> view = list.make(model);
        view->resize(760, 600);
        view->show();
        executor.runUntilIdle();
        settle();
        executor.advance(app::screen::PressGuard::settleTime); // the rows have stood still since they appeared
        send(list.area(*view), QEvent::Enter);
        const auto [surface, kill] = list.killOf(*view, target);
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(list.pidAt(*surface, kill), target);

        QWidget* pressed = pressAt(*surface, kill);
        newProcessSortsFirst();
        EXPECT_EQ(list.pidAt(*surface, kill), target);
        releaseAt(pressed, *surface, kill);
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, (Actions{{list.action, target}}));

        // A second click at the same place, after another pass, is the same row's still (once the
        // settle time has passed: a panel may squeeze its rows for a moment as one comes in below).
        pass();
        executor.advance(app::screen::PressGuard::settleTime);
        fake->actions.clear();
        QWidget* again = pressAt(*surface, kill);
        releaseAt(again, *surface, kill);
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, (Actions{{list.action, target}}));

        // Once the pointer has left and the keyboard is elsewhere, the fresh order shows.
        send(list.area(*view), QEvent::Leave);
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        settle();
        const auto [movedSurface, movedKill] = list.killOf(*view, target);
        EXPECT_NE(movedKill, kill) << "the new process sorts above once the pointer has left";
        EXPECT_EQ(list.pidAt(*movedSurface, movedKill), target);
        fake->nextSnapshot.processes.erase(fake->nextSnapshot.processes.begin());
        fake->ports.erase(fake->ports.begin());
        view.reset();
        viewModel.reset();
    }
}

class ProcessCardsUnderThePointerTest : public ListsHoldStillTest {
protected:
    void SetUp() override {
        QCursor::setPos(QPoint(5000, 5000)); // off every window: the pointer is where a test puts it
        auto& model = make();
        setConfirmBeforeKill(false);
        model.selectedTab.set(app::KillSidebarTab::allProcesses);
        model.sortMode.set(app::ProcessSortMode::cpu);
        list = std::make_unique<app::ProcessListView>(model);
        list->resize(760, 600);
        list->show();
        settle();
        executor.advance(app::screen::PressGuard::settleTime);
        cards = &list->cardList();
        delegate = qobject_cast<app::ProcessRowCardDelegate*>(cards->itemDelegate());
        ASSERT_NE(delegate, nullptr);
    }

    QPoint killOf(int row) const {
        const QRect rect = cards->visualRect(list->listModel().index(row));
        return app::processRowCardGeometry(rect, delegate->cardAt(row, true)).killButton.center().toPoint();
    }

    void hoverAt(QPoint at) {
        QCursor::setPos(cards->viewport()->mapToGlobal(at)); // where the list finds the pointer when it moves
        send(cards->viewport(), QEvent::Enter);
        QHoverEvent hover(QEvent::HoverMove, at, cards->viewport()->mapToGlobal(QPointF(at)), at);
        QApplication::sendEvent(cards->viewport(), &hover);
        settle();
    }

    // Whether the card of `pid`, as last drawn, wears the hover.
    bool drawnHovered(std::int32_t pid) const {
        const int row = list->listModel().rowOfPID(pid);
        const QSize size = cards->visualRect(list->listModel().index(row)).size();
        const auto key = app::ProcessListModel::keyOf(list->listModel().processAt(row));
        return delegate->keepsAsShown(key, delegate->cardAt(row, true), size, false);
    }

    // Where each row is laid out, in row order.
    std::vector<QRect> places() const {
        std::vector<QRect> rects;
        for (int row = 0; row < list->listModel().rowCount(); ++row) {
            rects.push_back(cards->visualRect(list->listModel().index(row)));
        }
        return rects;
    }

    // Whether every row's card was last drawn at the row's place.
    bool drawnWhereLaidOut() const {
        const auto* drawn = qobject_cast<const app::ProcessCardListView*>(cards);
        for (int row = 0; row < list->listModel().rowCount(); ++row) {
            const QPoint middle = cards->visualRect(list->listModel().index(row)).center();
            if (drawn->drawnKeyAt(middle) != app::ProcessListModel::keyOf(list->listModel().processAt(row))) {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<app::ProcessListView> list;
    QListView* cards = nullptr;
    app::ProcessRowCardDelegate* delegate = nullptr;
};

// A process above the pointer exits: its card stays where it was, marked as exited and with nothing
// to act on, so the card under the resting pointer stays there and a click kills its own process.
// A scroll by the user applies the fresh order: the exited card leaves and the cards below move up,
// and a press made before they are drawn again does nothing, since the card laid out there is not the
// one the user sees there; once drawn, the card that moved under the pointer takes a press after the
// settle time.
TEST_F(ProcessCardsUnderThePointerTest, AProcessThatExitsKeepsItsCardUnderTheRestingPointerUntilTheUserMovesOn) {
    const QPoint kill = killOf(1);
    hoverAt(kill);
    ASSERT_EQ(list->listModel().processAt(1).pid, 701);
    EXPECT_TRUE(drawnHovered(701));
    const auto before = places();

    fake->nextSnapshot.processes.erase(fake->nextSnapshot.processes.begin()); // alpha, above, exits
    pass();
    settle();
    ASSERT_EQ(list->listModel().rowCount(), 3);
    EXPECT_EQ(list->listModel().processAt(0).pid, 700);
    EXPECT_EQ(places(), before);
    const app::ProcessRowCardModel exited = delegate->cardAt(0, false);
    EXPECT_FALSE(exited.showsKillButton);
    EXPECT_FALSE(exited.checkEnabled);
    EXPECT_EQ(exited.detailText, "• Exited");
    EXPECT_EQ(exited.cpuText, "—");
    EXPECT_TRUE(delegate->cardAt(1, false).showsKillButton);
    EXPECT_TRUE(drawnHovered(701));
    testing::mouseClick(cards->viewport(), QPointF(kill));
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::forceKill, 701}}));
    fake->actions.clear();

    // A click where the exited card's Kill was acts on nothing.
    const QRect exitedRect = cards->visualRect(list->listModel().index(0));
    testing::mouseClick(cards->viewport(), QPointF(QPoint(kill.x(), exitedRect.center().y())));
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());

    cards->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    cards->doItemsLayout(); // laid out, not yet drawn again
    ASSERT_EQ(list->listModel().rowCount(), 2);
    ASSERT_EQ(list->listModel().processAt(1).pid, 702);
    testing::mouseClick(cards->viewport(), QPointF(kill));
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());

    settle();
    EXPECT_TRUE(drawnHovered(702));
    executor.advance(app::screen::PressGuard::settleTime); // the scroll moved it under the pointer
    testing::mouseClick(cards->viewport(), QPointF(kill));
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::forceKill, 702}}));
}

// While the pointer rests, an exited card below the last one in sight goes at once: that moves
// nothing the user sees, and a list held for long does not gather every process that came and went.
TEST_F(ProcessCardsUnderThePointerTest, AnExitedCardOutOfSightBelowGoesAtOnce) {
    const auto laidOut = places();
    ASSERT_EQ(laidOut.size(), 3U);
    // The cards' area ends inside the second card.
    const int shorter = cards->viewport()->height() - (laidOut[1].bottom() - 4);
    list->resize(list->width(), list->height() - shorter);
    settle();
    ASSERT_LT(cards->viewport()->height(), laidOut[1].bottom());
    ASSERT_GT(cards->viewport()->height(), laidOut[1].top());
    hoverAt(killOf(0));

    auto& shown = fake->nextSnapshot.processes;
    shown.erase(shown.begin() + 2); // gamma, out of sight
    shown.erase(shown.begin());     // alpha, in sight
    pass();
    settle();
    ASSERT_EQ(list->listModel().rowCount(), 2);
    EXPECT_EQ(list->listModel().processAt(0).pid, 700);
    EXPECT_EQ(delegate->cardAt(0, false).detailText, "• Exited");
    EXPECT_EQ(list->listModel().processAt(1).pid, 701);
    EXPECT_TRUE(delegate->cardAt(1, false).showsKillButton);
}

// A pass that changes only what the cards show leaves every card where it was; a card that gains its
// path line grows, and the cards below it move down by as much.
TEST_F(ProcessCardsUnderThePointerTest, FiguresLeaveTheCardsInPlaceAndAPathLineMovesTheCardsBelow) {
    auto& shown = fake->nextSnapshot.processes;
    for (auto& process : shown) {
        process.executablePath.clear();
        process.bundlePath.reset();
    }
    pass();
    settle();
    const auto before = places();
    ASSERT_EQ(before.size(), 3U);

    for (auto& process : shown) {
        process.memoryBytes += 4096;
    }
    pass();
    settle();
    EXPECT_EQ(list->listModel().processAt(0).memoryBytes, shown.front().memoryBytes);
    EXPECT_EQ(places(), before);

    shown.front().executablePath = "/usr/bin/alpha";
    pass();
    settle();
    const auto after = places();
    ASSERT_EQ(after.size(), 3U);
    const int grown = after[0].height() - before[0].height();
    EXPECT_GT(grown, 0);
    EXPECT_EQ(after[1].top(), before[1].top() + grown);
    EXPECT_EQ(after[2].top(), before[2].top() + grown);
}

// Cards that trade places are drawn where they now stand: two of one height keep the places the
// list laid out, one that also loses its path line has the list laid out anew.
TEST_F(ProcessCardsUnderThePointerTest, CardsThatTradePlacesAreDrawnWhereTheyNowStand) {
    auto& shown = fake->nextSnapshot.processes; // alpha, target and gamma, by CPU
    for (auto& process : shown) {
        process.executablePath = "/usr/bin/" + process.name;
    }
    pass();
    settle();
    const auto before = places();
    ASSERT_EQ(before.size(), 3U);
    ASSERT_TRUE(drawnWhereLaidOut());

    std::swap(shown[0].cpuPercent, shown[1].cpuPercent);
    pass();
    settle();
    EXPECT_EQ(list->listModel().processAt(0).pid, 701);
    EXPECT_EQ(places(), before);
    EXPECT_TRUE(drawnWhereLaidOut());

    // Under the resting pointer the order holds; when the pointer leaves, the rows move and nothing
    // else changes.
    hoverAt(killOf(0));
    std::swap(shown[0].cpuPercent, shown[1].cpuPercent);
    pass();
    settle();
    ASSERT_EQ(list->listModel().processAt(0).pid, 701);
    QCursor::setPos(cards->window()->mapToGlobal(QPoint(-50, -50)));
    send(cards->viewport(), QEvent::Leave);
    settle();
    EXPECT_EQ(list->listModel().processAt(0).pid, 700);
    EXPECT_EQ(places(), before);
    EXPECT_TRUE(drawnWhereLaidOut());
    std::swap(shown[0].cpuPercent, shown[1].cpuPercent);
    pass();
    settle();
    ASSERT_EQ(list->listModel().processAt(0).pid, 701);

    shown[0].executablePath.clear(); // alpha, second now, loses its path line and goes first
    shown[0].cpuPercent = 90;
    pass();
    settle();
    EXPECT_EQ(list->listModel().processAt(0).pid, 700);
    const auto after = places();
    ASSERT_EQ(after.size(), 3U);
    const int shrunk = before[0].height() - after[0].height();
    EXPECT_GT(shrunk, 0);
    EXPECT_EQ(after[1].top(), before[1].top() - shrunk);
    EXPECT_EQ(after[2].top(), before[2].top() - shrunk);
    EXPECT_TRUE(drawnWhereLaidOut());
}

// A process that starts as another ends takes the ended one's place without the list laid out anew,
// is drawn there, and the ended one's card is let go. A press that comes before the new card is drawn
// acts on nothing: the card drawn there is still the ended process's; nor does one right after it is
// drawn, until the settle time has passed.
TEST_F(ProcessCardsUnderThePointerTest, AProcessThatStartsInThePlaceOfOneThatEndedIsDrawnThere) {
    auto& shown = fake->nextSnapshot.processes; // alpha, target and gamma, by CPU
    pass();
    settle();
    const auto before = places();
    ASSERT_EQ(before.size(), 3U);
    const auto gamma = app::ProcessListModel::keyOf(list->listModel().processAt(2));
    ASSERT_TRUE(delegate->keepsCardOf(gamma));
    const QPoint kill = killOf(2);

    shown[2].pid = 703;
    shown[2].name = "delta";
    fake->nextSnapshot.timestamp += std::chrono::seconds(2);
    viewModel->refreshNow();
    executor.runUntilIdle();
    ASSERT_EQ(list->listModel().processAt(2).pid, 703);
    EXPECT_FALSE(delegate->keepsCardOf(gamma));
    testing::mouseClick(cards->viewport(), QPointF(kill));
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());

    settle();
    EXPECT_EQ(places(), before);
    EXPECT_TRUE(drawnWhereLaidOut());
    testing::mouseClick(cards->viewport(), QPointF(kill));
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty()); // drawn, but only just
    executor.advance(app::screen::PressGuard::settleTime);
    testing::mouseClick(cards->viewport(), QPointF(kill));
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::forceKill, 703}}));
}

// Tab into the list with nothing selected: the ring's card is the selected one, and Delete kills it.
TEST_F(ProcessCardsUnderThePointerTest, TheKeyboardsRingIsTheSelectionAndDeleteKillsIt) {
    ASSERT_FALSE(viewModel->selectedPID().has_value());
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(cards, &focus);
    EXPECT_EQ(cards->currentIndex().row(), 0);
    EXPECT_EQ(viewModel->selectedPID(), list->listModel().processAt(0).pid);
    testing::keyTap(cards, Qt::Key_Delete);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::forceKill, 700}}));
}

// The keyboard kills the ringed card's process; when the process has ended its card stays, marked as
// exited, and the ring goes to the card below (above from the last card), which the arrows walk on from.
TEST_F(ProcessCardsUnderThePointerTest, AKeyboardKillHandsTheRingToTheNeighbourAndTheArrowsGoOn) {
    struct Case {
        int ringed;
        std::int32_t neighbour;
    };
    for (const Case& kill : {Case{1, 702}, Case{2, 701}}) {
        SCOPED_TRACE(kill.ringed);
        list->activateWindow();
        cards->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < kill.ringed; ++step) {
            testing::keyTap(cards, Qt::Key_Down);
        }
        settle();
        const std::int32_t ringed = list->listModel().processAt(kill.ringed).pid;
        ASSERT_EQ(viewModel->selectedPID(), ringed);
        testing::keyTap(cards, Qt::Key_Delete);
        executor.runUntilIdle();
        ASSERT_EQ(fake->actions, (Actions{{KillAction::forceKill, ringed}}));
        auto& shown = fake->nextSnapshot.processes;
        const auto gone = std::find_if(shown.begin(), shown.end(), [ringed](const auto& p) { return p.pid == ringed; });
        const ProcessEntry ended = *gone;
        shown.erase(gone);
        pass();
        settle();

        EXPECT_EQ(delegate->cardAt(kill.ringed, false).detailText, "• Exited");
        EXPECT_TRUE(cards->hasFocus());
        EXPECT_EQ(viewModel->selectedPID(), kill.neighbour);
        ASSERT_TRUE(cards->currentIndex().isValid());
        const int neighbourRow = cards->currentIndex().row();
        EXPECT_EQ(list->listModel().processAt(neighbourRow).pid, kill.neighbour);
        // The arrows reach the exited card too, and a pass leaves the ring there.
        testing::keyTap(cards, neighbourRow > kill.ringed ? Qt::Key_Up : Qt::Key_Down);
        pass();
        settle();
        EXPECT_EQ(cards->currentIndex().row(), kill.ringed);
        testing::keyTap(cards, Qt::Key_Home);
        EXPECT_EQ(cards->currentIndex().row(), 0);
        EXPECT_EQ(viewModel->selectedPID(), 700);

        // Once the keyboard leaves, the exited card goes.
        cards->clearFocus();
        settle();
        EXPECT_EQ(list->listModel().rowOfPID(ringed), -1);
        shown.insert(shown.begin() + kill.ringed, ended);
        pass();
        viewModel->selectedPID.set(std::nullopt);
        settle();
        fake->actions.clear();
    }
}

// The ring leaves the list while the list keeps the keyboard (a tab that does not list the ringed
// process): the hold ends with it, so a process that ends meanwhile leaves no exited card behind.
TEST_F(ProcessCardsUnderThePointerTest, TheHoldEndsWhenTheRingLeavesThoughTheListKeepsTheKeyboard) {
    fake->nextSnapshot.processes[2].kind = ProcessKind::backgroundDaemon;
    pass();
    list->activateWindow();
    cards->setFocus(Qt::TabFocusReason);
    testing::keyTap(cards, Qt::Key_End);
    settle();
    ASSERT_EQ(viewModel->selectedPID(), 702);

    viewModel->selectedTab.set(app::KillSidebarTab::apps);
    settle();
    ASSERT_TRUE(cards->hasFocus());
    EXPECT_FALSE(cards->currentIndex().isValid());
    fake->nextSnapshot.processes.erase(fake->nextSnapshot.processes.begin()); // alpha ends
    pass();
    settle();
    ASSERT_EQ(list->listModel().rowCount(), 1);
    EXPECT_EQ(list->listModel().processAt(0).pid, 701);
}

} // namespace
} // namespace zorv
