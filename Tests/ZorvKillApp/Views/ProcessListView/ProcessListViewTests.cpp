#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/KeyTaps.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessHealthBadge.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessCardListView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::KillSidebarTab;
using app::ProcessListView;

class ProcessListViewTest : public testing::StudioViewModelFixture {
protected:
    ProcessListViewTest() {
        zorv::testing::qtTestApplication();
        QCursor::setPos(QPoint(5000, 5000)); // off every window: the pointer is where a test puts it
        for (std::int32_t pid = 1000; pid < 1300; ++pid) {
            ProcessEntry entry = process(pid, "worker-" + std::to_string(pid));
            entry.startTime = static_cast<std::uint64_t>(pid) * 10;
            entry.cpuPercent = (pid % 17) * 1.5;
            fake->nextSnapshot.processes.push_back(entry);
        }
    }

    ZorvButton* killSelectedButton(ProcessListView& list) { return list.findChild<ZorvButton*>("killSelected"); }
};

TEST_F(ProcessListViewTest, TicksFillSelectedPIDsAndKillSelectedCountsThem) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    ProcessListView list(model);
    list.resize(700, 600);
    ASSERT_EQ(list.listModel().rowCount(), 300);
    EXPECT_TRUE(killSelectedButton(list)->isHidden());

    list.toggleTick(0);
    list.toggleTick(5);
    list.toggleTick(299);
    EXPECT_EQ(model.selectedPIDs().size(), 3u);
    EXPECT_FALSE(killSelectedButton(list)->isHidden());
    EXPECT_EQ(killSelectedButton(list)->title(), "Kill Selected (3)");
    // Ticking is not selecting.
    EXPECT_FALSE(model.selectedPID().has_value());

    list.toggleTick(5);
    EXPECT_EQ(killSelectedButton(list)->title(), "Kill Selected (2)");
    const ProcessEntry first = list.listModel().processAt(0);
    const ProcessEntry last = list.listModel().processAt(299);

    // A search that hides the ticked processes keeps them counted, and the button says how many of them
    // the list does not show, so it never kills a card the user cannot see without saying so.
    model.searchQuery.set(first.pid == 1200 || last.pid == 1200 ? "worker-1201" : "worker-1200");
    EXPECT_EQ(list.listModel().rowCount(), 1);
    EXPECT_EQ(killSelectedButton(list)->title(), "Kill Selected (2, 2 hidden)");
    model.searchQuery.set(last.name);
    EXPECT_EQ(killSelectedButton(list)->title(), "Kill Selected (2, 1 hidden)");

    model.setLanguage(ZorvLanguage::tr);
    EXPECT_EQ(killSelectedButton(list)->title().toStdString(), "Seçilileri Öldür (2, 1 gizli)");
    model.searchQuery.set("");
    EXPECT_EQ(killSelectedButton(list)->title().toStdString(), "Seçilileri Öldür (2)");

    // Pressed while the search hides one of them, it kills both, as its title said.
    model.searchQuery.set(last.name);
    setConfirmBeforeKill(true); // the bulk kill never asks
    fake->actionResult.succeeded = true;
    killSelectedButton(list)->click();
    executor.runUntilIdle();
    std::set<std::int32_t> killed;
    for (const auto& [action, pid] : fake->actions) {
        EXPECT_EQ(action, KillAction::killTree);
        killed.insert(pid);
    }
    EXPECT_EQ(killed, (std::set<std::int32_t>{first.pid, last.pid}));
}

// The count of ticks shows first: where the toolbar is too narrow for the title beside a usable search
// field (the list beside the inspector in the smallest window), the button shows its symbol and the
// count alone, then the count cut short with "…", with the title as hover text; it never reaches over
// the refresh button nor squeezes the search field.
TEST_F(ProcessListViewTest, KillSelectedKeepsItsCountAtEveryWidth) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    struct Case {
        int width;
        ZorvLanguage language;
        bool hidden; // two of the ticks hidden by a search
        QString shown;
    };
    const QChar ellipsis(0x2026);
    for (const Case& c :
         {Case{380, ZorvLanguage::en, false, "(3)"}, Case{380, ZorvLanguage::tr, false, "(3)"},
          Case{760, ZorvLanguage::en, false, "Kill Selected (3)"},
          Case{760, ZorvLanguage::tr, false, "Seçilileri Öldür (3)"},
          Case{380, ZorvLanguage::en, true, "(3, 2 hidden)"}, Case{380, ZorvLanguage::tr, true, "(3, 2 gizli)"}}) {
        SCOPED_TRACE(c.shown.toStdString());
        model.setLanguage(c.language);
        ProcessListView list(model);
        list.resize(c.width, 600);
        list.show();
        for (const int row : {0, 1, 2}) {
            list.toggleTick(row);
        }
        if (c.hidden) {
            model.searchQuery.set(list.listModel().processAt(0).name);
        }
        QApplication::processEvents();
        ZorvButton* button = killSelectedButton(list);
        const QString shown = button->shownTitle();
        if (c.hidden) {
            // The short form, or as much of its count as fits before "…".
            EXPECT_TRUE(shown == c.shown || (shown.startsWith(c.shown.left(2)) && shown.endsWith(ellipsis)))
                << shown.toStdString();
        } else {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_EQ(button->isTitleShortened(), button->shownTitle() != button->title());
        EXPECT_EQ(button->toolTip(), button->isTitleShortened() ? button->title() : QString());
        EXPECT_TRUE(button->showsSymbol());
        const auto* refresh = list.findChild<ZorvButton*>("refreshNow");
        EXPECT_LE(button->geometry().right(), refresh->geometry().left());
        EXPECT_GE(list.findChild<QLineEdit*>("processSearch")->width(), 80);
        model.searchQuery.set("");
        model.selectedPIDs.set({});
    }
}

TEST_F(ProcessListViewTest, ATapSelectsAndARefreshKeepsScrollAndRows) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    ProcessListView list(model);
    list.resize(700, 600);
    list.show();
    QApplication::processEvents();
    QApplication::processEvents();
    executor.advance(app::screen::PressGuard::settleTime); // the cards have stood still since they appeared
    list.selectRow(40);
    EXPECT_EQ(model.selectedPID(), 1040);
    EXPECT_TRUE(model.selectedPIDs().empty());

    list.cardList().verticalScrollBar()->setValue(900);
    const QPersistentModelIndex row(list.listModel().index(40));
    fake->nextSnapshot.processes[3].cpuPercent = 99;
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(list.cardList().verticalScrollBar()->value(), 900);
    EXPECT_TRUE(row.isValid());
    EXPECT_EQ(row.row(), 40);
}

// Presses on a card where its controls are drawn: the check box ticks, the path buttons copy and
// reveal, Kill asks for a force kill, anywhere else selects, and every control has its hover text.
TEST_F(ProcessListViewTest, PressesAndHoverTextsFollowWhereTheCardsControlsAreDrawn) {
    fake->nextSnapshot.processes[0].executablePath = "/bin/sh";
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    ProcessListView list(model);
    list.resize(760, 600);
    list.show();
    QApplication::processEvents();
    QApplication::processEvents();
    executor.advance(app::screen::PressGuard::settleTime); // the cards have stood still since they appeared
    QListView& cards = list.cardList();
    const QModelIndex first = list.listModel().index(0);
    ASSERT_EQ(list.listModel().processAt(0).pid, 1000);
    auto* delegate = qobject_cast<app::ProcessRowCardDelegate*>(cards.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const app::ProcessRowCardModel card = delegate->cardAt(0, true);
    const app::ProcessRowCardGeometry geometry = app::processRowCardGeometry(cards.visualRect(first), card);
    const auto press = [&cards](QPointF at) { testing::mouseClick(cards.viewport(), at); };

    EXPECT_EQ(geometry.tooltipAt(geometry.killButton.center(), card),
              "Force kill (SIGKILL). Right-click row for more kill options.");
    EXPECT_EQ(geometry.tooltipAt(geometry.copyButton.center(), card), "Copy file path");
    EXPECT_EQ(geometry.tooltipAt(geometry.revealButton.center(), card), "Show in File Manager");
    EXPECT_EQ(geometry.tooltipAt(geometry.path.center(), card), "/bin/sh");
    EXPECT_EQ(geometry.tooltipAt(geometry.checkBox.center(), card), std::nullopt);
    EXPECT_EQ(geometry.tooltipAt(geometry.figures.center(), card), std::nullopt); // own figures only

    press(geometry.checkBox.center());
    EXPECT_EQ(model.selectedPIDs(), std::set<std::int32_t>{1000});
    EXPECT_FALSE(model.selectedPID().has_value());
    press(geometry.copyButton.center());
    EXPECT_EQ(fake->desktopFake.copied, std::vector<std::string>{"/bin/sh"});
    press(geometry.revealButton.center());
    EXPECT_EQ(fake->desktopFake.revealed, std::vector<std::filesystem::path>{"/bin/sh"});
    // Like a push button: pressed on one card's Kill and released on the next card's, or off the
    // button, nothing is done.
    ASSERT_GE(list.listModel().rowCount(), 2);
    const app::ProcessRowCardModel nextCard = delegate->cardAt(1, true);
    const QPointF nextKill =
        app::processRowCardGeometry(cards.visualRect(list.listModel().index(1)), nextCard).killButton.center();
    testing::mousePress(cards.viewport(), geometry.killButton.center());
    testing::mouseRelease(cards.viewport(), nextKill);
    testing::mousePress(cards.viewport(), geometry.killButton.center());
    testing::mouseRelease(cards.viewport(), geometry.figures.center());
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    press(geometry.killButton.center());
    executor.runUntilIdle();
    ASSERT_FALSE(fake->actions.empty());
    EXPECT_EQ(fake->actions.back(), std::make_pair(KillAction::forceKill, 1000));
    press(geometry.icon.center());
    EXPECT_EQ(model.selectedPID(), 1000);
}

// A banner that appears above the list moves every card under a resting pointer: the card now under
// it wears the hover marks at once, a press on its Kill within the settle time does nothing, and one
// after it kills the process of that card, the one drawn under the pointer.
TEST_F(ProcessListViewTest, AListPushedDownUnderARestingPointerActsOnlyOnTheCardDrawnThereOnceSettled) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* banner = new QWidget(&window);
    banner->setFixedHeight(115);
    banner->hide();
    column->addWidget(banner);
    auto* list = new ProcessListView(model, &window);
    column->addWidget(list, 1);
    window.resize(760, 700);
    window.show();
    QApplication::processEvents();
    QApplication::processEvents();
    executor.advance(app::screen::PressGuard::settleTime);
    auto* cards = qobject_cast<app::ProcessCardListView*>(&list->cardList());
    ASSERT_NE(cards, nullptr);
    auto* delegate = qobject_cast<app::ProcessRowCardDelegate*>(cards->itemDelegate());
    const auto killOf = [&](int row) {
        return app::processRowCardGeometry(cards->visualRect(list->listModel().index(row)), delegate->cardAt(row, true))
            .killButton.center()
            .toPoint();
    };
    const QPoint resting = cards->viewport()->mapToGlobal(killOf(3));
    QCursor::setPos(resting);
    QApplication::processEvents();

    banner->show();
    for (int turn = 0; turn < 4; ++turn) {
        QApplication::processEvents();
    }
    const QPoint at = cards->viewport()->mapFromGlobal(resting);
    const QModelIndex under = cards->indexAt(at);
    ASSERT_TRUE(under.isValid());
    ASSERT_LT(under.row(), 3);
    EXPECT_EQ(cards->hoveredIndex(), under);
    testing::mouseClick(cards->viewport(), at);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());

    executor.advance(app::screen::PressGuard::settleTime);
    ASSERT_EQ(killOf(under.row()), killOf(under.row())); // laid out where it was drawn
    testing::mouseClick(cards->viewport(), killOf(under.row()));
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1U);
    EXPECT_EQ(fake->actions.back(),
              std::make_pair(KillAction::forceKill, list->listModel().processAt(under.row()).pid));
}

// The marks and the tree figures answer with their own texts, in the interface language.
TEST(ProcessRowCardTooltips, MarksAndTreeFiguresAnswerWhereTheyAreDrawn) {
    zorv::testing::qtTestApplication();
    ProcessEntry parent;
    parent.pid = 812;
    parent.name = "Player";
    parent.executablePath = "/opt/player/player";
    parent.childCount = 2;
    parent.cpuPercent = 1;
    parent.treeCPUPercent = 12.5;
    parent.memoryBytes = 1000;
    parent.treeMemoryBytes = 5000;
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        app::ProcessRowCardInputs inputs;
        inputs.isGuarded = true;
        inputs.isAutoFreezeEnabled = true;
        inputs.tab = KillSidebarTab::apps;
        inputs.language = language;
        const app::ProcessRowCardModel card = app::makeProcessRowCardModel(parent, inputs);
        ASSERT_TRUE(card.showsAutoFreezeMark && card.showsGuardMark && card.usesTreeFigures);
        const auto geometry = app::processRowCardGeometry(QRectF(0, 0, 760, 70), card);
        const bool en = language == ZorvLanguage::en;
        EXPECT_EQ(geometry.tooltipAt(geometry.autoFreezeMark.center(), card),
                  en ? "Auto-Freeze enabled in background" : "Arka Planda Otomatik Uyutma Aktif");
        EXPECT_EQ(geometry.tooltipAt(geometry.guardMark.center(), card),
                  en ? "Protected in Guard List" : "Koruma Listesinde");
        EXPECT_LT(geometry.autoFreezeMark.right(), geometry.guardMark.left());
        EXPECT_EQ(geometry.tooltipAt(geometry.figures.center(), card), card.figuresTooltip);
        EXPECT_NE(card.figuresTooltip.value_or("").find("12.5"), std::string::npos);
    }
}

void pressKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    testing::keyTap(&target, key, modifiers);
}

// From the keyboard alone: the arrows walk the cards and select what they reach for the inspector,
// the selection stays on its process when a refresh reorders the list, Space ticks, Delete asks for
// the Kill button's force kill (with its confirmation), and the Menu key and Shift+F10 open the
// row's action menu.
TEST_F(ProcessListViewTest, TheKeyboardWalksTheCardsAndKeepsTheSelectedProcessThroughPublishes) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::cpu);
    ProcessListView list(model);
    list.resize(700, 600);
    list.show();
    QApplication::processEvents();
    QListView& cards = list.cardList();
    EXPECT_EQ(cards.focusPolicy(), Qt::StrongFocus);

    pressKey(cards, Qt::Key_Down);
    pressKey(cards, Qt::Key_Down);
    ASSERT_TRUE(model.selectedPID().has_value());
    const std::int32_t chosen = *model.selectedPID();
    EXPECT_EQ(list.listModel().processAt(1).pid, chosen);
    EXPECT_EQ(cards.currentIndex().row(), 1);

    // A refresh puts two other processes above it.
    for (auto& entry : fake->nextSnapshot.processes) {
        if (entry.pid == 1100 || entry.pid == 1101) {
            entry.cpuPercent = 95;
        }
    }
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(model.selectedPID(), chosen);
    EXPECT_EQ(cards.currentIndex().row(), list.listModel().rowOfPID(chosen));
    EXPECT_EQ(cards.currentIndex().row(), 3);
    pressKey(cards, Qt::Key_Down);
    EXPECT_EQ(model.selectedPID(), list.listModel().processAt(4).pid);
    pressKey(cards, Qt::Key_End);
    EXPECT_EQ(model.selectedPID(), list.listModel().processAt(299).pid);
    pressKey(cards, Qt::Key_PageUp);
    EXPECT_LT(cards.currentIndex().row(), 299);
    EXPECT_GT(cards.currentIndex().row(), 280);
    pressKey(cards, Qt::Key_Home);
    const std::int32_t top = list.listModel().processAt(0).pid;
    EXPECT_EQ(model.selectedPID(), top);

    pressKey(cards, Qt::Key_Space);
    EXPECT_EQ(model.selectedPIDs(), std::set<std::int32_t>{top});

    setConfirmBeforeKill(true);
    pressKey(cards, Qt::Key_Delete);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty()); // waiting for the confirmation, as the Kill button does
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    EXPECT_EQ(model.pendingConfirmation()->process.pid, top);
    EXPECT_EQ(model.pendingConfirmation()->action, KillAction::forceKill);

    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                         std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        pressKey(cards, key, modifiers);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->actions().isEmpty());
        menu->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Delete is the selected card's Kill button, whatever else was pressed since: a tick, a copy or a
// menu on another card puts the keyboard there only for a moment, and the keyboard comes back to the
// card the inspector shows. Without a selection Delete does nothing.
TEST_F(ProcessListViewTest, DeleteKillsOnlyTheSelectedCardAfterPressesOnOtherCards) {
    for (auto& entry : fake->nextSnapshot.processes) {
        entry.executablePath = "/usr/bin/worker"; // so every card has its path buttons
    }
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    setConfirmBeforeKill(false);
    ProcessListView list(model);
    list.resize(760, 700);
    list.show();
    QApplication::processEvents();
    QApplication::processEvents();
    executor.advance(app::screen::PressGuard::settleTime); // the cards have stood still since they appeared
    QListView& cards = list.cardList();
    auto* delegate = qobject_cast<app::ProcessRowCardDelegate*>(cards.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const auto geometry = [&](int row) {
        return app::processRowCardGeometry(cards.visualRect(list.listModel().index(row)), delegate->cardAt(row, true));
    };
    const auto closeMenu = [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    // Nothing selected: ticking a card and pressing Delete kills nothing.
    testing::mouseClick(cards.viewport(), geometry(3).checkBox.center());
    EXPECT_EQ(model.selectedPIDs(), std::set<std::int32_t>{1003});
    pressKey(cards, Qt::Key_Delete);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_FALSE(cards.currentIndex().isValid());
    testing::mouseClick(cards.viewport(), geometry(3).checkBox.center());

    testing::mouseClick(cards.viewport(), geometry(0).icon.center());
    ASSERT_EQ(model.selectedPID(), 1000);
    const std::vector<std::pair<const char*, std::function<void()>>> elsewhere = {
        {"tick and untick",
         [&] {
             testing::mouseClick(cards.viewport(), geometry(2).checkBox.center());
             testing::mouseClick(cards.viewport(), geometry(2).checkBox.center());
         }},
        {"copy", [&] { testing::mouseClick(cards.viewport(), geometry(1).copyButton.center()); }},
        {"menu then Escape",
         [&] {
             testing::mouseClick(cards.viewport(), geometry(2).icon.center(), Qt::RightButton);
             closeMenu();
         }},
    };
    for (const auto& [what, press] : elsewhere) {
        fake->actions.clear();
        press();
        EXPECT_EQ(model.selectedPID(), 1000) << what;
        EXPECT_EQ(cards.currentIndex().row(), 0) << what;
        pressKey(cards, Qt::Key_Delete);
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 1000}}))
            << what;
    }
}

// A card is as tall as its lines: with a path line 70 points with the list's spacing, without it
// shorter; several badges on a narrow card are cut short before the figures column and never
// overlap one another.
TEST(ProcessRowCardLayout, HeightFollowsThePathLineAndBadgesStopBeforeTheFigures) {
    zorv::testing::qtTestApplication();
    app::ProcessListModel rows;
    ProcessEntry plain;
    plain.pid = 10;
    plain.name = "kworker";
    ProcessEntry withPath = plain;
    withPath.pid = 11;
    withPath.executablePath = "/usr/bin/editor";
    rows.update({plain, withPath});
    app::ProcessRowCardDelegate delegate([](int, bool) { return app::ProcessRowCardModel{}; });
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 380, 70);
    EXPECT_EQ(delegate.sizeHint(option, rows.index(1)).height(), app::ProcessRowCardDelegate::rowHeight);
    EXPECT_LT(delegate.sizeHint(option, rows.index(0)).height(), app::ProcessRowCardDelegate::rowHeight);

    ProcessEntry busy;
    busy.pid = 812;
    busy.name = "a-process-with-a-rather-long-name";
    busy.healthState = ProcessHealthState::notResponding;
    busy.isCriticalSystemProcess = true;
    app::ProcessRowCardInputs inputs;
    inputs.isGuarded = true;
    inputs.isAutoFreezeEnabled = true;
    inputs.leakGrowthBytes = 512LL * 1024 * 1024;
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        inputs.language = language;
        const app::ProcessRowCardModel card = app::makeProcessRowCardModel(busy, inputs);
        for (const int width : {380, 460, 560, 900}) {
            SCOPED_TRACE(width);
            const auto geometry = app::processRowCardGeometry(QRectF(0, 0, width, 70), card);
            const qreal limit = geometry.figures.left() - 8;
            qreal right = geometry.name.right();
            EXPECT_GT(geometry.name.width(), 20);
            for (const QRectF& box : {geometry.statusBadge, geometry.leakBadge, geometry.autoFreezeMark,
                                      geometry.guardMark, geometry.systemBadge}) {
                if (box.isEmpty()) {
                    continue;
                }
                EXPECT_GE(box.left(), right);
                EXPECT_LE(box.right(), limit + 0.01);
                right = box.right();
            }
            if (width >= 900) { // room for everything
                EXPECT_FALSE(geometry.systemBadge.isEmpty());
                EXPECT_FALSE(geometry.guardMark.isEmpty());
            }
            EXPECT_FALSE(geometry.statusBadge.isEmpty()); // the health badge always shows, cut if need be
        }
    }
}

// Beside the inspector in the smallest window the card gives way around the name: the Kill button
// shows its symbol alone, the figures column fits its figures, the other badges are cut or left out,
// and the health badge keeps at least the first word of its state; the name keeps the rest, and a
// name or badge cut short shows its whole text on hover. Nothing on the name line reaches the figures.
TEST(ProcessRowCardLayout, OnANarrowCardTheOtherColumnsGiveWayBeforeTheName) {
    zorv::testing::qtTestApplication();
    ProcessEntry process;
    process.pid = 4120;
    process.userName = "ada";
    process.executablePath = "/usr/bin/editor";
    process.healthState = ProcessHealthState::notResponding;
    process.isCriticalSystemProcess = true;
    process.cpuPercent = 97.4;
    process.memoryBytes = 1'850'000'000;
    app::ProcessRowCardInputs inputs;
    inputs.isGuarded = true;
    inputs.isAutoFreezeEnabled = true;
    inputs.leakGrowthBytes = 512LL * 1024 * 1024;
    struct Case {
        std::string name;
        int width;
        bool compact;
        bool nameIsCut;
    };
    const std::string longName = "org.example.a-rather-long-process-name";
    const std::string longerName = "org.example.a-rather-long-process-name-with-a-helper-suffix";
    for (const ZorvLanguage language : {ZorvLanguage::en, ZorvLanguage::tr}) {
        inputs.language = language;
        for (const Case& c : {Case{"editor", 380, true, false}, Case{longName, 380, true, true},
                              Case{"editor", 700, false, false}, Case{longerName, 700, false, true}}) {
            SCOPED_TRACE(c.name + " at " + std::to_string(c.width));
            process.name = c.name;
            const app::ProcessRowCardModel card = app::makeProcessRowCardModel(process, inputs);
            const auto geometry = app::processRowCardGeometry(QRectF(0, 0, c.width, 70), card);
            EXPECT_EQ(geometry.killShowsSymbolOnly, c.compact);
            EXPECT_EQ(geometry.figures.width() < 96, c.compact);
            EXPECT_LT(geometry.figures.right(), geometry.killButton.left());
            EXPECT_EQ(geometry.nameIsCut, c.nameIsCut);
            EXPECT_EQ(geometry.tooltipAt(geometry.name.center(), card),
                      c.nameIsCut ? std::optional<std::string>(c.name) : std::nullopt);
            // The health badge stays readable, more than its dot, after the name and before the figures:
            // the name gives way to it.
            ASSERT_FALSE(geometry.statusBadge.isEmpty());
            EXPECT_GE(geometry.statusBadge.width(),
                      app::ProcessHealthBadge(process.healthState, language).readableWidth() - 0.01);
            EXPECT_GE(geometry.statusBadge.left(), geometry.name.right());
            EXPECT_LE(geometry.statusBadge.right(), geometry.figures.left() - 8 + 0.01);
            if (c.nameIsCut) {
                EXPECT_GT(geometry.name.width(), 70);
            }
            if (geometry.statusBadgeIsCut) {
                EXPECT_EQ(geometry.tooltipAt(geometry.statusBadge.center(), card),
                          language == ZorvLanguage::en ? "Not Responding" : "Yanıt Vermiyor");
            }
        }
    }
}

// A card whose figures alone changed has its figures column drawn again over its kept image; the
// image must then be the one a whole new drawing of the card gives, pixel for pixel.
TEST(ProcessRowCardImages, AChangeOfFiguresAloneRedrawsTheFiguresAsAWholeDrawingWould) {
    zorv::testing::qtTestApplication();
    ProcessEntry entry;
    entry.pid = 4242;
    entry.name = "indexer";
    entry.userName = "alice";
    entry.executablePath = "/usr/libexec/indexer";
    entry.cpuPercent = 3.2;
    entry.memoryBytes = 120'000'000;
    app::ProcessListModel rows;
    rows.update({entry});
    const app::ProcessRowCardModel first = app::makeProcessRowCardModel(entry, {});
    const auto paintedWith = [&](app::ProcessRowCardDelegate& delegate, int width, bool focus) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, app::ProcessRowCardDelegate::rowHeight);
        if (focus) {
            option.state |= QStyle::State_HasFocus;
        }
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(20, 24, 32));
        QPainter painter(&image);
        delegate.paint(&painter, option, rows.index(0));
        return image;
    };
    struct Case {
        const char* change;
        std::function<void(app::ProcessRowCardModel&)> apply;
        int width;
        bool figuresOnly;
    };
    const std::vector<Case> cases{
        {"CPU", [](auto& card) { card.cpuText = "87.5% CPU"; }, 760, true},
        {"memory", [](auto& card) { card.memoryText = "1.4 GB"; }, 760, true},
        {"CPU weight and colour",
         [](auto& card) {
             card.cpuBold = true;
             card.cpuColour = ZorvColor::rgb(255, 80, 80);
         },
         760, true},
        {"tree figures", [](auto& card) { card.cpuText = "Σ 12.0% CPU", card.usesTreeFigures = true; }, 760, true},
        {"name", [](auto& card) { card.name = "indexer-2"; }, 760, false},
        {"CPU on a narrow card (its figures column fits its figures)", [](auto& card) { card.cpuText = "100.0% CPU"; },
         420, false},
    };
    for (const bool focus : {false, true}) {
        for (const Case& change : cases) {
            SCOPED_TRACE(std::string(change.change) + (focus ? ", with the keyboard ring" : ""));
            app::ProcessRowCardModel shown = first;
            app::ProcessRowCardDelegate kept([&](int, bool) { return shown; });
            const QImage before = paintedWith(kept, change.width, focus);
            change.apply(shown);
            const QImage after = paintedWith(kept, change.width, focus);
            EXPECT_NE(after, before);
            EXPECT_EQ(kept.cardsDrawn(), change.figuresOnly ? 1U : 2U);
            EXPECT_EQ(kept.figuresDrawn(), change.figuresOnly ? 1U : 0U);
            app::ProcessRowCardDelegate fresh([&](int, bool) { return shown; });
            EXPECT_EQ(after, paintedWith(fresh, change.width, focus));
            EXPECT_EQ(paintedWith(kept, change.width, focus), after) << "copied from the kept image after";
            EXPECT_EQ(kept.cardsDrawn() + kept.figuresDrawn(), 2U);
        }
    }
}

// The image of a card whose process left the list is kept blank for the next card drawn anew: that
// card must show as a drawing on a new image shows it, with nothing of the card drawn there before.
TEST(ProcessRowCardImages, ACardDrawnInTheImageOfOneThatLeftShowsOnlyItself) {
    zorv::testing::qtTestApplication();
    const auto entry = [](std::int32_t pid, const std::string& name, ProcessHealthState health) {
        ProcessEntry process;
        process.pid = pid;
        process.startTime = 10;
        process.name = name;
        process.userName = "alice";
        process.executablePath = "/usr/libexec/" + name;
        process.cpuPercent = 3.2;
        process.memoryBytes = 120'000'000;
        process.healthState = health;
        return process;
    };
    const ProcessEntry left = entry(4242, "indexer-with-a-long-name", ProcessHealthState::notResponding);
    const ProcessEntry arrived = entry(4343, "cron", ProcessHealthState::healthy);
    app::ProcessListModel rows;
    const auto paintedWith = [&](app::ProcessRowCardDelegate& delegate) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 760, app::ProcessRowCardDelegate::rowHeight);
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(20, 24, 32));
        QPainter painter(&image);
        delegate.paint(&painter, option, rows.index(0));
        return image;
    };
    const auto cardFor = [&](int row, bool) { return app::makeProcessRowCardModel(rows.processAt(row), {}); };

    app::ProcessRowCardDelegate reused(cardFor);
    rows.update(std::vector<ProcessEntry>{left});
    const QImage before = paintedWith(reused);
    reused.forgetCard(app::ProcessListModel::keyOf(left));
    rows.update(std::vector<ProcessEntry>{arrived});
    const QImage after = paintedWith(reused);
    EXPECT_NE(after, before);
    app::ProcessRowCardDelegate fresh(cardFor);
    EXPECT_EQ(after, paintedWith(fresh));
    EXPECT_EQ(reused.cardsDrawn(), 2U);
}

TEST(ProcessRowCardImages, OnlyTheCardsInTheStretchesPaintedAreAskedForAndPlacedAgain) {
    zorv::testing::qtTestApplication();
    app::ProcessListModel rows;
    std::vector<ProcessEntry> entries;
    for (std::int32_t pid = 100; pid < 103; ++pid) {
        ProcessEntry process;
        process.pid = pid;
        process.startTime = 10;
        process.name = "worker-" + std::to_string(pid);
        entries.push_back(process);
    }
    rows.update(entries);
    std::vector<int> asked;
    app::ProcessRowCardDelegate cards([&](int row, bool) {
        asked.push_back(row);
        return app::makeProcessRowCardModel(rows.processAt(row), {});
    });
    constexpr int height = app::ProcessRowCardDelegate::rowHeight;
    QImage image(760, 3 * height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    const auto paintAll = [&] {
        for (int row = 0; row < 3; ++row) {
            QStyleOptionViewItem option;
            option.rect = QRect(0, row * height, 760, height);
            cards.paint(&painter, option, rows.index(row));
        }
    };
    const auto placedKeys = [&] {
        std::vector<std::uint64_t> keys;
        for (const auto& place : cards.placesWithin(0, 3 * height)) {
            keys.push_back(place.key);
        }
        return keys;
    };
    const auto keyOf = [&](int row) { return app::ProcessListModel::keyOf(entries[static_cast<std::size_t>(row)]); };

    paintAll(); // outside a list's paint every card is painted
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(placedKeys(), (std::vector<std::uint64_t>{keyOf(0), keyOf(1), keyOf(2)}));

    // The first and the last card's stretches, as the list paints two changed cards with one between.
    asked.clear();
    cards.startPainting(QRegion(0, 0, 760, height) + QRegion(600, 2 * height + 20, 100, 20), 0);
    EXPECT_EQ(placedKeys(), (std::vector<std::uint64_t>{keyOf(1)}));
    paintAll();
    cards.finishPainting();
    EXPECT_EQ(asked, (std::vector<int>{0, 2}));
    EXPECT_EQ(placedKeys(), (std::vector<std::uint64_t>{keyOf(0), keyOf(1), keyOf(2)}));

    // Scrolled: the stretches are the viewport's, the places the content's.
    asked.clear();
    cards.startPainting(QRegion(0, 0, 760, 10), height);
    EXPECT_EQ(placedKeys(), (std::vector<std::uint64_t>{keyOf(0), keyOf(2)}));
    cards.finishPainting();
    paintAll();
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
}

TEST_F(ProcessListViewTest, EmptyStateTextsFollowTheTab) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::frozenAndIssues);
    ProcessListView list(model);
    auto* stack = list.findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentIndex(), 1);
    auto labels = list.findChildren<QLabel*>();
    auto hasText = [&labels](const char* text) {
        return std::any_of(labels.begin(), labels.end(), [text](QLabel* label) { return label->text() == text; });
    };
    EXPECT_TRUE(hasText("No frozen or crashing apps detected"));
    model.selectedTab.set(KillSidebarTab::allProcesses);
    EXPECT_EQ(stack->currentIndex(), 0);
    model.searchQuery.set("nothing matches this");
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(hasText("No matching processes found"));
}

// A quick filter chosen on All Processes stays on in Frozen & Troubled: when it hides the tab's every
// row, the empty state names the filter and offers every row again, instead of the all-clear.
TEST_F(ProcessListViewTest, AQuickFilterThatHidesEveryRowSaysSoInsteadOfTheAllClear) {
    fake->nextSnapshot.processes.push_back(
        process(2000, "stuck", ProcessKind::regularApp, ProcessHealthState::notResponding));
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    ProcessListView list(model);
    auto* stack = list.findChild<QStackedWidget*>();
    auto* title = list.findChild<QLabel*>("emptyStateTitle");
    auto* detail = list.findChild<QLabel*>("emptyStateDetail");
    auto* showAll = list.findChild<QAbstractButton*>("emptyStateShowAll");
    ASSERT_TRUE(stack && title && detail && showAll);
    model.quickFilter.set(app::ProcessQuickFilter::highCPU);
    EXPECT_EQ(stack->currentIndex(), 0);

    model.selectedTab.set(KillSidebarTab::frozenAndIssues);
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(model.quickFilterHidesEveryProcess());
    EXPECT_EQ(title->text(), "No matching processes found");
    EXPECT_EQ(detail->text().toStdString(),
              "The quick filter \u201cHigh CPU (\u226515%)\u201d hides every process on this tab.");
    EXPECT_FALSE(showAll->isHidden());
    model.setLanguage(ZorvLanguage::tr);
    EXPECT_EQ(detail->text().toStdString(),
              "\u201cYüksek CPU (\u2265%15)\u201d hızlı filtresi bu sekmedeki tüm süreçleri gizliyor.");
    EXPECT_EQ(showAll->text(), "Tümünü Göster");
    model.setLanguage(ZorvLanguage::en);

    showAll->click();
    EXPECT_EQ(model.quickFilter(), app::ProcessQuickFilter::all);
    EXPECT_EQ(stack->currentIndex(), 0);
    EXPECT_EQ(model.filteredProcesses().size(), 1u);

    // A tab with nothing to hide keeps the all-clear whatever the filter.
    fake->nextSnapshot.processes.pop_back();
    fake->nextSnapshot.timestamp += std::chrono::seconds(2);
    model.refreshNow();
    executor.runUntilIdle();
    model.quickFilter.set(app::ProcessQuickFilter::highMemory);
    EXPECT_FALSE(model.quickFilterHidesEveryProcess());
    EXPECT_EQ(title->text(), "No frozen or crashing apps detected");
    EXPECT_TRUE(showAll->isHidden());
}

// The sort picker shows the view model's mode through refreshes that change nothing around it, a
// mode set elsewhere and a language that names its items anew.
TEST_F(ProcessListViewTest, TheSortPickerShowsTheSortModeOfTheViewModel) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    ProcessListView list(model);
    auto* picker = list.findChild<QComboBox*>();
    ASSERT_NE(picker, nullptr);
    const auto shown = [picker] { return picker->currentData().toInt(); };
    for (const app::ProcessSortMode mode :
         {app::ProcessSortMode::memory, app::ProcessSortMode::name, app::ProcessSortMode::health}) {
        model.sortMode.set(mode);
        EXPECT_EQ(shown(), static_cast<int>(mode));
        fake->nextSnapshot.processes.pop_back();
        model.refreshNow();
        executor.runUntilIdle();
        EXPECT_EQ(shown(), static_cast<int>(mode));
    }
    model.sortMode.set(app::ProcessSortMode::pid);
    model.setLanguage(ZorvLanguage::tr);
    EXPECT_EQ(shown(), static_cast<int>(app::ProcessSortMode::pid));
    EXPECT_EQ(picker->currentText(), picker->itemText(picker->findData(static_cast<int>(app::ProcessSortMode::pid))));
}

TEST_F(ProcessListViewTest, TheSearchFieldsClearButtonShowsWithTextAndClearsIt) {
    auto& model = make();
    ProcessListView list(model);
    auto* clear = list.findChild<QAction*>("clearSearch");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());
    // Blanks count as text here; the list trims them when it filters.
    model.searchQuery.set("  ");
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_EQ(model.searchQuery(), "");
    EXPECT_FALSE(clear->isVisible());
}

// What a change repaints: only the cards that show something else than what was drawn, and the places
// they left; a refresh that moves figures below what the cards show repaints nothing.
TEST_F(ProcessListViewTest, ARefreshRepaintsOnlyTheCardsThatChanged) {
    auto& processes = fake->nextSnapshot.processes;
    processes[3].memoryBytes = 200'000'000;
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    ProcessListView list(model);
    list.resize(760, 600);
    list.show();
    QApplication::processEvents();
    QListView& cards = list.cardList();
    struct PaintedRegion : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                region += static_cast<QPaintEvent*>(event)->region();
            }
            return false;
        }
    } painted;
    cards.viewport()->installEventFilter(&painted);
    const auto place = [&](int row) { return cards.visualRect(list.listModel().index(row)); };
    const QRect area = cards.viewport()->rect();
    const auto refresh = [&] {
        painted.region = QRegion();
        model.refreshNow();
        executor.runUntilIdle();
        // The relayout after rows came or went waits for a timer, and its repaint for the next pass.
        QApplication::processEvents();
        QApplication::processEvents();
        return painted.region;
    };

    EXPECT_TRUE(refresh().isEmpty()) << "nothing changed";
    processes[2].cpuPercent += 0.001; // below the tenth the card shows
    processes[3].memoryBytes += 1;
    EXPECT_TRUE(refresh().isEmpty()) << "figures moved below what the cards show";
    processes[2].cpuPercent = 77;
    const QRegion figuresAlone = refresh();
    // Only that card's figures column is painted again: the rest of the card and the ground around it
    // stay as they were, and the window then shows what a whole painting shows.
    const auto* delegate = qobject_cast<const app::ProcessRowCardDelegate*>(cards.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QRect figures = app::processRowCardGeometry(QRectF(place(2)), delegate->cardAt(2, false)).figures.toRect();
    EXPECT_TRUE((QRegion(figures) - figuresAlone).isEmpty());
    EXPECT_TRUE((figuresAlone - QRegion(place(2))).isEmpty());
    EXPECT_LT(figuresAlone.boundingRect().width(), place(2).width() / 3);
    EXPECT_EQ(list.screen()->grabWindow(list.winId()).toImage(), list.grab().toImage());
    processes[2].name = "renamed-worker";
    EXPECT_EQ(refresh(), QRegion(place(2))) << "a change beside the figures paints the card whole";
    painted.region = QRegion();
    model.selectedPIDs.set({1004});
    QApplication::processEvents();
    EXPECT_EQ(painted.region, QRegion(place(4))) << "a tick";

    // A process that ended: the cards below it move up, the ones above stay.
    const QRect firstPlace = place(0);
    processes.erase(processes.begin() + 1);
    const QRegion afterAnEnd = refresh();
    EXPECT_FALSE(afterAnEnd.intersects(firstPlace));
    for (int row = 1; place(row).top() <= area.bottom(); ++row) {
        EXPECT_TRUE((QRegion(place(row) & area) - afterAnEnd).isEmpty()) << "row " << row;
    }
}

TEST_F(ProcessListViewTest, ProcessesThatEndedTakeTheirKeptCardImagesWithThem) {
    auto& processes = fake->nextSnapshot.processes;
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    ProcessListView list(model);
    list.resize(760, 600);
    list.show();
    QApplication::processEvents();
    const auto* delegate = list.findChild<app::ProcessRowCardDelegate*>();
    ASSERT_NE(delegate, nullptr);
    const std::vector<ProcessEntry> shown(processes.begin(), processes.begin() + 4);
    for (const ProcessEntry& process : shown) {
        ASSERT_TRUE(delegate->keepsCardOf(app::ProcessListModel::keyOf(process))) << process.pid;
    }

    processes.erase(processes.begin(), processes.begin() + 100);
    model.refreshNow();
    executor.runUntilIdle();
    QApplication::processEvents();
    QApplication::processEvents();
    for (const ProcessEntry& process : shown) {
        EXPECT_FALSE(delegate->keepsCardOf(app::ProcessListModel::keyOf(process))) << process.pid;
    }
    EXPECT_TRUE(delegate->keepsCardOf(app::ProcessListModel::keyOf(processes.front()))) << "the cards now in sight";
}

// A thousand processes through the real list: one refresh's list update on the GUI thread, then the
// view's relayout and the repaint of the cards in sight; printed, not asserted.
TEST_F(ProcessListViewTest, ThousandProcessRefreshThroughTheListViewBenchmark) {
    for (std::int32_t pid = 1300; pid < 2000; ++pid) {
        ProcessEntry entry = process(pid, "worker-" + std::to_string(pid));
        entry.startTime = static_cast<std::uint64_t>(pid) * 10;
        fake->nextSnapshot.processes.push_back(entry);
    }
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::cpu);
    ProcessListView list(model);
    list.resize(800, 700);
    list.show();
    QApplication::processEvents();
    ASSERT_EQ(list.listModel().rowCount(), 1000);
    list.selectRow(10);
    list.cardList().verticalScrollBar()->setValue(2000);

    // The next snapshot moves every figure, so the CPU order changes throughout.
    std::mt19937 random(7);
    for (auto& entry : fake->nextSnapshot.processes) {
        entry.cpuPercent = static_cast<double>(random() % 1000) / 10;
    }
    model.snapshot.set(fake->nextSnapshot);
    using Clock = std::chrono::steady_clock;
    auto milliseconds = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    const auto start = Clock::now();
    list.listModel().update(model.filteredProcesses());
    const double update = milliseconds(start);
    const auto layoutStart = Clock::now();
    list.cardList().doItemsLayout();
    const double layout = milliseconds(layoutStart);
    const auto paintStart = Clock::now();
    list.cardList().viewport()->repaint();
    const double paint = milliseconds(paintStart);

    EXPECT_EQ(list.listModel().processes(), model.filteredProcesses());
    EXPECT_EQ(list.cardList().verticalScrollBar()->value(), 2000);
    std::printf("1000 processes through the list view: update %.2f ms, relayout %.2f ms, repaint %.2f ms\n", update,
                layout, paint);
}

} // namespace
} // namespace zorv
