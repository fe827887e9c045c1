#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/CountingInstruments.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/Instruments/KillStudioWindowInstruments.hpp"
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/UI/ZorvFloatingPanel.hpp"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::FloatingQuickKillHUDView;

class QuickKillHUDTest : public testing::StudioViewModelFixture {
protected:
    QuickKillHUDTest() {
        zorv::testing::qtTestApplication();
        std::int32_t pid = 700;
        for (const char* name : {"Browser", "Mailer", "Terminal", "browser-helper"}) {
            ProcessEntry entry = process(pid, name);
            entry.startTime = static_cast<std::uint64_t>(pid);
            entry.cpuPercent = 1000 - pid; // the list's order is the fixture's order
            fake->nextSnapshot.processes.push_back(entry);
            ++pid;
        }
        ProcessEntry daemon = process(4711, "indexd", ProcessKind::backgroundDaemon);
        fake->nextSnapshot.processes.push_back(daemon);
    }

    static void typeInto(QLineEdit& field, const QString& text) {
        for (QChar character : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
            QApplication::sendEvent(&field, &press);
        }
    }

    static void pressEnter(QLineEdit& field) { press(field, Qt::Key_Return); }

    static void press(QLineEdit& field, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&field, &event);
    }

    // The next refresh with the fake's processes as they are now.
    void refresh() {
        fake->nextSnapshot.timestamp += std::chrono::seconds(2);
        viewModel->refreshNow();
        executor.runUntilIdle();
    }

    static std::vector<std::string> names(const FloatingQuickKillHUDView& view) {
        std::vector<std::string> shown;
        for (auto* row : view.rows()) {
            shown.push_back(row->process().name);
        }
        return shown;
    }
};

TEST_F(QuickKillHUDTest, TypingFiltersByNameOrIdAndEnterForceKillsTheTopMatch) {
    auto& model = make();
    int dismissed = 0;
    FloatingQuickKillHUDView view(model, [&dismissed] { ++dismissed; });
    view.show();
    QApplication::processEvents();
    // An empty query lists the apps (and troubled processes), not the daemon.
    EXPECT_EQ(names(view), (std::vector<std::string>{"Browser", "Mailer", "Terminal", "browser-helper"}));

    typeInto(view.searchField(), "ROW");
    EXPECT_EQ(model.hudSearchQuery(), "ROW");
    EXPECT_EQ(names(view), (std::vector<std::string>{"Browser", "browser-helper"}));
    typeInto(view.searchField(), "x");
    EXPECT_TRUE(view.rows().empty());
    EXPECT_TRUE(view.emptyText()->isVisible());
    EXPECT_EQ(view.emptyText()->text(), "No matching running applications");
    pressEnter(view.searchField()); // nothing matches: nothing happens, the panel stays
    EXPECT_EQ(dismissed, 0);

    view.searchField().clear();
    typeInto(view.searchField(), "471");
    EXPECT_EQ(names(view), (std::vector<std::string>{"indexd"}));
    view.searchField().clear();
    typeInto(view.searchField(), "   ");
    EXPECT_EQ(view.rows().size(), 4u); // spaces only count as empty
    // With nothing typed the top row is only what sorts first: Enter does nothing.
    pressEnter(view.searchField());
    view.searchField().clear();
    pressEnter(view.searchField());
    executor.runUntilIdle();
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(fake->actions.empty());

    view.searchField().clear();
    typeInto(view.searchField(), "mail");
    pressEnter(view.searchField());
    EXPECT_EQ(dismissed, 1);
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions.front(), std::make_pair(KillAction::forceKill, 701));
}

TEST_F(QuickKillHUDTest, RowKillTakesTheTreeAndAsksFirstWhenConfirmationIsOn) {
    auto& model = make();
    setConfirmBeforeKill(true);
    int dismissed = 0;
    FloatingQuickKillHUDView view(model, [&dismissed] { ++dismissed; });
    view.show();
    QApplication::processEvents();
    QApplication::processEvents();
    executor.advance(app::screen::PressGuard::settleTime); // the rows have stood still since they appeared
    auto* row = view.rows().at(2);
    const QPointF at = row->killButtonRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
    EXPECT_EQ(dismissed, 1); // the panel closes all the same
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    EXPECT_EQ(model.pendingConfirmation()->action, KillAction::killTree);
    EXPECT_EQ(model.pendingConfirmation()->process.name, "Terminal");
    EXPECT_TRUE(fake->actions.empty());

    // Target Window closes the panel first, then asks for the crosshair.
    auto instruments = std::make_shared<testing::CountingInstruments>();
    model.setInstruments(instruments);
    int crosshairsWhenDismissed = -1;
    FloatingQuickKillHUDView second(model, [&] { crosshairsWhenDismissed = instruments->crosshairs; });
    second.targetButton().click();
    EXPECT_EQ(crosshairsWhenDismissed, 0);
    EXPECT_EQ(instruments->crosshairs, 1);
}

TEST_F(QuickKillHUDTest, FooterShowsTheHintOrTheVirtualMemoryInUse) {
    auto& model = make();
    FloatingQuickKillHUDView view(model, [] {});
    view.show();
    QApplication::processEvents();
    EXPECT_TRUE(view.footerHint().isVisible());
    ZorvVirtualMemorySummary summary;
    summary.swapTotalBytes = 4'000'000'000;
    summary.swapUsedBytes = 1'000'000;
    model.virtualMemorySummary.set(summary);
    EXPECT_FALSE(view.footerHint().isVisible());
}

TEST_F(QuickKillHUDTest, ThePanelOfTheAppsInstrumentsHoldsThisViewAndClosesOnItsActions) {
    auto& model = make();
    model.setInstruments(std::make_shared<app::KillStudioWindowInstruments>(
        model, [](app::KillStudioViewModel& viewModel, std::function<void()> onDismiss) -> QWidget* {
            return new FloatingQuickKillHUDView(viewModel, std::move(onDismiss));
        }));
    model.hudSearchQuery.set("left over");
    model.toggleQuickKillHUD();
    ASSERT_TRUE(model.isQuickKillHUDVisible());
    EXPECT_EQ(model.hudSearchQuery(), "");
    auto* view = qApp->findChild<FloatingQuickKillHUDView*>();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = window->findChild<FloatingQuickKillHUDView*>()) {
            view = found;
        }
    }
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->size(), QSize(640, 480));
    typeInto(view->searchField(), "Term");
    pressEnter(view->searchField());
    EXPECT_FALSE(model.isQuickKillHUDVisible());
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions.front(), std::make_pair(KillAction::forceKill, 702));
}

TEST_F(QuickKillHUDTest, RowsStayWithTheirProcessesAcrossRefreshesAndTakeTheNewFigures) {
    auto& model = make();
    FloatingQuickKillHUDView view(model, [] {});
    view.show();
    QApplication::processEvents();
    // The pointer is elsewhere: the rows take each pass's order.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    const std::vector<app::QuickProcessRow*> before = view.rows();
    ASSERT_EQ(before.size(), 4u);

    refresh(); // the same processes, the same figures
    EXPECT_EQ(view.rows(), before);

    // New figures reach the same row; a process that ended takes only its own row with it, and a new
    // one gets a row of its own.
    fake->nextSnapshot.processes[0].memoryBytes = 512'000'000;
    fake->nextSnapshot.processes.erase(fake->nextSnapshot.processes.begin() + 1); // Mailer
    ProcessEntry editor = process(900, "Editor");
    editor.startTime = 900;
    fake->nextSnapshot.processes.push_back(editor);
    refresh();
    ASSERT_EQ(names(view), (std::vector<std::string>{"Browser", "Terminal", "browser-helper", "Editor"}));
    EXPECT_EQ(view.rows()[0], before[0]);
    EXPECT_EQ(view.rows()[0]->process().memoryBytes, 512'000'000);
    EXPECT_EQ(view.rows()[1], before[2]);
    EXPECT_EQ(view.rows()[2], before[3]);

    // A process whose id another process took is a new row, not the old one.
    fake->nextSnapshot.processes[0].startTime += 1;
    refresh();
    EXPECT_NE(view.rows()[0], before[0]);
    EXPECT_EQ(view.rows()[1], before[2]);
}

TEST_F(QuickKillHUDTest, ArrowKeysChooseARowAndEnterForceKillsTheProcessThatRowShowed) {
    auto& model = make();
    int dismissed = 0;
    FloatingQuickKillHUDView view(model, [&dismissed] { ++dismissed; });
    view.show();
    QApplication::processEvents();
    auto chosen = [&view] {
        std::vector<bool> marks;
        for (auto* row : view.rows()) {
            marks.push_back(row->isChosen());
        }
        return marks;
    };
    EXPECT_EQ(chosen(), (std::vector<bool>{false, false, false, false}));
    press(view.searchField(), Qt::Key_Down);
    EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false, false}));
    press(view.searchField(), Qt::Key_Up); // the top stops it
    EXPECT_EQ(chosen(), (std::vector<bool>{true, false, false, false}));
    for (int step = 0; step < 5; ++step) { // and so does the bottom
        press(view.searchField(), Qt::Key_Down);
    }
    EXPECT_EQ(chosen(), (std::vector<bool>{false, false, false, true}));
    press(view.searchField(), Qt::Key_Up);
    press(view.searchField(), Qt::Key_Up);
    EXPECT_EQ(chosen(), (std::vector<bool>{false, true, false, false}));
    EXPECT_TRUE(view.searchField().text().isEmpty()); // the keys went to the rows, not the text

    // The choice stays on its row across a refresh, and Enter acts on it even with nothing typed.
    refresh();
    EXPECT_EQ(chosen(), (std::vector<bool>{false, true, false, false}));
    pressEnter(view.searchField());
    EXPECT_EQ(dismissed, 1);
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions.front(), std::make_pair(KillAction::forceKill, 701));

    // The row's process is the target, by id and start time: an id that another process took since
    // the row was drawn is left alone.
    FloatingQuickKillHUDView second(model, [] {});
    second.show();
    QApplication::processEvents();
    press(second.searchField(), Qt::Key_Down);
    ProcessEntry later = fake->nextSnapshot.processes.front();
    later.startTime += 50;
    fake->liveProcesses[later.pid] = later;
    pressEnter(second.searchField());
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions.size(), 1u);
}

// With a row chosen, the menu keys in the search field open that row's process menu, not the field's
// text menu, and the footer's hint says Enter acts on the chosen row rather than the top match.
TEST_F(QuickKillHUDTest, TheMenuKeysOpenTheChosenRowsMenuAndTheHintSaysWhatEnterKills) {
    auto& model = make();
    setConfirmBeforeKill(false);
    FloatingQuickKillHUDView view(model, [] {});
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.footerHint().text(), "Right-click any app for full Kill menu • Enter kills top match");
    press(view.searchField(), Qt::Key_Down);
    press(view.searchField(), Qt::Key_Down);
    EXPECT_EQ(view.footerHint().text(), "Right-click any app for full Kill menu • Enter kills selected match");
    model.setLanguage(ZorvLanguage::tr);
    EXPECT_EQ(view.footerHint().text(), "Tam öldürme menüsü için sağ tıklayın • Enter seçili sonucu öldürür");
    model.setLanguage(ZorvLanguage::en);

    const auto openMenu = [](const std::function<void()>& keys) -> QMenu* {
        keys();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Menu key", [&view] { press(view.searchField(), Qt::Key_Menu); }},
        {"Shift+F10",
         [&view] {
             QKeyEvent event(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
             QApplication::sendEvent(&view.searchField(), &event);
         }},
        {"keyboard context menu request",
         [&view] {
             QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                     view.searchField().mapToGlobal(QPoint(4, 4)));
             QApplication::sendEvent(&view.searchField(), &event);
         }},
    };
    for (const auto& [what, keys] : ways) {
        QMenu* menu = openMenu(keys);
        ASSERT_NE(menu, nullptr) << what;
        const auto titles = menu->actions();
        EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](QAction* action) {
            return action->text() == "Kill (Force Quit - SIGKILL)";
        })) << what;
        menu->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The menu is the chosen row's: its kill reaches that row's process.
    QMenu* menu = openMenu(ways.front().second);
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        if (action->text() == "Kill (Force Quit - SIGKILL)") {
            action->trigger();
        }
    }
    menu->close();
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 701}}));
}

// The panel takes every press on its ground for itself: a click or a drag on the ground, a row's
// plain part, the list's margin or the footer leaves the keyboard in the search field.
TEST_F(QuickKillHUDTest, APressOnThePanelsGroundRowsOrFooterKeepsTheKeyboardInTheSearchField) {
    auto& model = make();
    ZorvFloatingPanel panel;
    auto* view = new FloatingQuickKillHUDView(model, [] {});
    panel.setContent(view);
    panel.resize(640, 480);
    panel.show();
    QApplication::processEvents();
    view->searchField().setFocus();
    ASSERT_EQ(panel.focusWidget(), &view->searchField());
    ASSERT_FALSE(view->rows().empty());
    app::QuickProcessRow* row = view->rows().front();
    QWidget* rows = row->parentWidget();
    const std::vector<std::pair<const char*, std::pair<QWidget*, QPoint>>> presses = {
        {"ground beside the footer", {view, QPoint(view->width() / 2, view->height() - 4)}},
        {"a row's name", {row, QPoint(60, row->height() / 2)}},
        {"the list's margin", {rows, QPoint(4, 4)}},
        {"the footer's hint", {&view->footerHint(), QPoint(2, 2)}},
    };
    for (const auto& [what, place] : presses) {
        const auto [target, at] = place;
        testing::mousePress(target, QPointF(at));
        QMouseEvent drag(QEvent::MouseMove, QPointF(at + QPoint(30, 20)),
                         target->mapToGlobal(QPointF(at + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &drag);
        testing::mouseRelease(target, QPointF(at + QPoint(30, 20)));
        EXPECT_EQ(panel.focusWidget(), &view->searchField()) << what;
    }
    typeInto(view->searchField(), "Term");
    EXPECT_EQ(model.hudSearchQuery(), "Term");
    EXPECT_TRUE(fake->actions.empty());
}

} // namespace
} // namespace zorv
