/*
 * Drives the real startup screen and its model against fake services, from mouse click or button
 * press to the recorded call and back to the rows. A click changes the model, which queues its
 * work on the manual executor; running the executor lets the fake answer, and the view then shows
 * the result. Because queued work waits for the executor, a test can look at the state in between,
 * such as a progress mark, before letting it finish. Delays are passed by advancing the executor,
 * and Qt's own events are processed separately.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StartupManagerView/PlistInspectorSheet.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerView.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvChip.hpp"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zorv {
namespace {

using app::StartupItemRowCardGeometry;
using app::StartupManagerView;
using Hit = StartupItemRowCardGeometry::Hit;

// Makes an item with its label equal to its name. The paths and the PID stay unset, so the card
// leaves out the parts that need them.
StartupItem startupItem(std::string id, StartupItemKind kind, std::string name, bool enabled) {
    StartupItem item;
    item.id = std::move(id);
    item.kind = kind;
    item.displayName = std::move(name);
    item.label = item.displayName;
    item.isEnabled = enabled;
    return item;
}

// Fills the fake with three items that the tests address by row: 0 is Notes, running and with both
// paths, 1 is Sync, with a unit file alone, and 2 is cups, switched off and without a path.
class StartupManagerViewTest : public testing::StudioViewModelFixture {
protected:
    StartupManagerViewTest() {
        zorv::testing::qtTestApplication();
        StartupItem notes = startupItem("loginApp:notes", StartupItemKind::loginApp, "Notes", true);
        notes.runningPID = 4120;
        notes.executablePath = "/usr/bin/notes";
        notes.plistPath = "/home/ada/.config/autostart/notes.desktop";
        StartupItem sync = startupItem("userAgent:sync", StartupItemKind::userAgent, "Sync", true);
        sync.plistPath = "/home/ada/.config/systemd/user/sync.service";
        StartupItem daemon = startupItem("systemDaemon:cups", StartupItemKind::systemDaemon, "cups", false);
        fake->startupItems = {notes, sync, daemon};
        // Both results report success, so the tests below follow the path on which kills and
        // toggles work.
        fake->actionResult.succeeded = true;
        fake->startupResult.succeeded = true;
        fake->startupResult.message = "done";
    }

    // Shows the view but leaves the executor alone, so the first load is still waiting on return
    // and a caller can see the loading view. The model must outlive the view returned.
    std::unique_ptr<StartupManagerView> show(app::KillStudioViewModel& model) {
        auto view = std::make_unique<StartupManagerView>(model);
        view->resize(1020, 700);
        view->show();
        QApplication::processEvents();
        return view;
    }

    // Presses the part of the card in `row` that `hit` names, as a click there does.
    void press(StartupManagerView& view, int row, Hit hit) {
        QApplication::processEvents();
        QApplication::processEvents();
        executor.advance(app::screen::PressGuard::settleTime); // the cards have stood still for a while
        // Read only after the events and the wait above, because a reload can move or reshape the
        // cards.
        const StartupItemRowCardGeometry geometry = view.cardGeometry(row);
        // The switch and the manage button share one place on the card, so the position alone does
        // not tell which is meant. A part missing from this map makes at() throw.
        const std::map<Hit, QRectF> parts{{Hit::kill, geometry.kill},           {Hit::inspect, geometry.inspect},
                                          {Hit::toggle, geometry.stateSlot},    {Hit::manage, geometry.stateSlot},
                                          {Hit::plistCopy, geometry.plistCopy}, {Hit::appReveal, geometry.appReveal}};
        const QPointF at = parts.at(hit).center();
        // Makes sure the click will land on the part asked for. Asking for the manage button on a
        // card that shows a switch fails here instead of pressing the switch. A failure ends this
        // helper only, not the test.
        ASSERT_EQ(geometry.hitAt(at, view.cardAt(row)), hit);
        testing::mouseClick(view.itemList().viewport(), at);
    }

    // Gives the ids of the rows now shown, in order, so a comparison covers both the filtering and
    // the sorting.
    std::vector<std::string> rowIDs(StartupManagerView& view) {
        std::vector<std::string> ids;
        for (const auto& item : view.rowsModel().rows()) {
            ids.push_back(item.id);
        }
        return ids;
    }
};

TEST_F(StartupManagerViewTest, TheFirstShowingLoadsOnceBehindTheLoadingView) {
    auto& model = make();
    auto view = show(model);
    EXPECT_TRUE(model.isLoadingStartupItems());
    // The pages of the stack are 0 for loading, 1 for empty and 2 for the list.
    EXPECT_EQ(view->findChild<QStackedWidget*>()->currentIndex(), 0); // loading
    EXPECT_EQ(view->findChild<QLabel*>("startupLoadingText")->text(), "Scanning autostart entries & systemd units...");
    executor.runUntilIdle();
    // One entry means one scan, and false means that it ran without the background records of a
    // deep scan.
    EXPECT_EQ(fake->startupScans, std::vector<bool>{false});
    EXPECT_EQ(view->findChild<QStackedWidget*>()->currentIndex(), 2); // the list
    EXPECT_EQ(rowIDs(*view), (std::vector<std::string>{"loginApp:notes", "userAgent:sync", "systemDaemon:cups"}));

    // A rescan keeps the list on screen; a screen built over a loaded list loads nothing.
    view->findChild<ZorvButton*>("rescanStartup")->click();
    // The rescan is still queued at this point, so this sees the screen during the load: with rows
    // present the list stays.
    EXPECT_EQ(view->findChild<QStackedWidget*>()->currentIndex(), 2);
    executor.runUntilIdle();
    // The new view is built on the same model before the old one is destroyed. The count stays at
    // two scans, the first showing and the rescan.
    view = show(model);
    executor.runUntilIdle();
    EXPECT_EQ(fake->startupScans, (std::vector<bool>{false, false}));
}

// Rows are as wide as the list: a list long enough to scroll shows its vertical bar and no sideways
// one, at the studio's default and smallest widths alike, and after a resize.
TEST_F(StartupManagerViewTest, AScrollingListShowsNoSidewaysBar) {
    // With the three items of the fixture this makes 33 rows, more than a window 700 pixels high
    // can show at once.
    for (int i = 0; i < 30; ++i) {
        StartupItem item = startupItem("userAgent:extra" + std::to_string(i), StartupItemKind::userAgent,
                                       "Extra " + std::to_string(i), true);
        item.executablePath = "/usr/bin/extra-" + std::to_string(i);
        item.plistPath = "/home/ada/.config/systemd/user/extra-" + std::to_string(i) + ".service";
        fake->startupItems.push_back(item);
    }
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    // Returning to 1024 checks that rows which shrank also grow again.
    for (const int width : {1024, 680, 1024}) {
        SCOPED_TRACE(width);
        view->resize(width, 700);
        QApplication::processEvents();
        QListView& list = view->itemList();
        EXPECT_TRUE(list.verticalScrollBar()->isVisible());
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
        // The viewport leaves out the vertical bar. A row as wide as the whole list would reach
        // under that bar and bring up the sideways one.
        EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).width(), list.viewport()->width());
    }
}

// At the studio's smallest width Deep Scan and Startup Settings show their symbols alone, with their
// titles as hover texts, so the search field keeps a usable width; at the default width they show
// their titles. Add Login App always keeps its title.
TEST_F(StartupManagerViewTest, TheToolbarKeepsTheSearchUsableAtTheSmallestWidth) {
    auto& model = make();
    struct Case {
        int width;
        ZorvLanguage language;
        bool symbolsOnly;
    };
    // Both languages are tried at each width, because their titles differ in length and so need
    // different room.
    for (const Case& c : {Case{1024, ZorvLanguage::en, false}, Case{1024, ZorvLanguage::tr, false},
                          Case{680, ZorvLanguage::en, true}, Case{680, ZorvLanguage::tr, true}}) {
        SCOPED_TRACE(c.width);
        model.setLanguage(c.language);
        // Each case gets a fresh view, which starts at 1020 pixels and is then resized, so the
        // buttons must adapt to the new width. The load is never run, as the toolbar does not need
        // the rows.
        auto view = show(model);
        view->resize(c.width, 700);
        QApplication::processEvents();
        const bool en = c.language == ZorvLanguage::en;
        const QString settingsTitle = en ? "Startup Settings" : "Başlangıç Ayarları";
        auto* deepScan = view->findChild<ZorvButton*>("deepStartupScan");
        auto* settings = view->findChild<ZorvButton*>("startupSettings");
        // The title is in exactly one place: as text on a wide toolbar, as hover text on a narrow
        // one.
        EXPECT_EQ(settings->text(), c.symbolsOnly ? QString() : settingsTitle);
        EXPECT_EQ(settings->toolTip(), c.symbolsOnly ? settingsTitle : QString());
        EXPECT_EQ(deepScan->text().isEmpty(), c.symbolsOnly);
        // Only the start is compared, so the hover text may say more after the title. At the
        // default width it must not begin with the title at all.
        EXPECT_EQ(deepScan->toolTip().startsWith(en ? "Deep Scan (Admin)" : "Derin Tarama (Yönetici)"), c.symbolsOnly);
        EXPECT_FALSE(view->findChild<ZorvButton*>("addLoginApp")->text().isEmpty());
        EXPECT_GE(view->findChild<QLineEdit*>("startupSearch")->width(), 150);
        for (ZorvButton* button : {deepScan, settings}) {
            // The search field must not gain its room by squeezing the buttons below the size they
            // ask for.
            EXPECT_GE(button->width(), button->sizeHint().width());
        }
    }
}

TEST_F(StartupManagerViewTest, ChipsAndSearchNarrowTheRowsAndClearEmptiesTheSearch) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    auto* userAgents = view->findChild<ZorvChip*>("chip-userAgents");
    userAgents->click();
    EXPECT_EQ(model.startupCategoryFilter(), app::StartupCategoryFilter::userAgents);
    EXPECT_TRUE(userAgents->isActive());
    EXPECT_EQ(rowIDs(*view), std::vector<std::string>{"userAgent:sync"});
    userAgents->click(); // no toggling off
    EXPECT_EQ(model.startupCategoryFilter(), app::StartupCategoryFilter::userAgents);
    // The chip exists but is hidden, as none of the three items misses its file.
    EXPECT_TRUE(view->findChild<ZorvChip*>("chip-brokenOnly")->isHidden());
    EXPECT_EQ(view->findChild<ZorvChip*>("chip-all")->text(), "All (3)");

    // Back to all kinds before searching, because cups is a system daemon and could not show under
    // the user agents chip.
    view->findChild<ZorvChip*>("chip-all")->click();
    auto* search = view->findChild<QLineEdit*>("startupSearch");
    auto* clear = view->findChild<QToolButton*>("clearStartupSearch");
    EXPECT_TRUE(clear->isHidden());
    search->setText("CUPS");
    // Qt sends textEdited for a user's typing but not for setText, so the test sends it itself.
    // "CUPS" finding "cups" shows that case does not matter.
    emit search->textEdited(search->text());
    EXPECT_EQ(rowIDs(*view), std::vector<std::string>{"systemDaemon:cups"});
    EXPECT_FALSE(clear->isHidden());
    search->setText("nothing at all");
    emit search->textEdited(search->text());
    EXPECT_EQ(view->findChild<QStackedWidget*>()->currentIndex(), 1);
    EXPECT_EQ(view->findChild<QLabel*>("startupEmptyTitle")->text(), "No startup items match this filter");
    // Clearing must empty the model's query and the field alike, and all three rows come back.
    clear->click();
    EXPECT_EQ(model.startupSearchQuery(), "");
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(view->rowsModel().rowCount(), 3);
}

TEST_F(StartupManagerViewTest, TheSwitchTogglesWithProgressAndTheNewStateArrivesWithTheReload) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    press(*view, 1, Hit::toggle);
    // The executor has not been run to idle since the click, so the change is still under way and
    // the card shows progress in place of the switch.
    EXPECT_EQ(view->cardAt(1).stateSlot, app::StartupStateSlot::progress);
    press(*view, 0, Hit::toggle);
    executor.runUntilIdle();
    // Both items were on, so both calls ask for false, in the order of the clicks.
    EXPECT_EQ(fake->startupToggles,
              (std::vector<std::pair<bool, std::string>>{{false, "userAgent:sync"}, {false, "loginApp:notes"}}));
    EXPECT_EQ(view->cardAt(1).stateSlot, app::StartupStateSlot::toggle);
    EXPECT_TRUE(view->cardAt(1).switchIsOn); // until the reload says otherwise
    // The fake does not change its own list after a toggle, so the new state is set by hand here.
    // It reaches the view through the reload 250 ms later.
    fake->startupItems[1].isEnabled = false;
    executor.advance(250ms);
    executor.runUntilIdle();
    // Looked up by id, because an item that is switched off may move to another row.
    const auto row = std::find_if(view->rowsModel().rows().begin(), view->rowsModel().rows().end(),
                                  [](const StartupItem& item) { return item.id == "userAgent:sync"; });
    ASSERT_NE(row, view->rowsModel().rows().end());
    EXPECT_FALSE(row->isEnabled);
}

TEST_F(StartupManagerViewTest, KillsActOnTheRunningInstanceAndReloadAfterAShortWait) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    // Counted after the first load, so the checks below see only the reloads that the kills cause.
    const std::size_t loads = fake->startupScans.size();
    press(*view, 0, Hit::kill);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::forceKill, 4120}}));
    // 299 ms must not reload and one more must, which fixes the wait at 300 ms. It starts once the
    // kill is done, so the executor is run to idle first.
    executor.advance(299ms);
    EXPECT_EQ(fake->startupScans.size(), loads);
    executor.advance(1ms);
    executor.runUntilIdle();
    EXPECT_EQ(fake->startupScans.size(), loads + 1);

    // The menu's kill ends the whole tree.
    std::unique_ptr<QMenu> menu(view->makeRowMenu(0));
    const auto actions = menu->actions();
    // "&" in a title shows as written: Qt would take a single one as a keyboard letter's mark.
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front()->text().toStdString(), "Disable at Login && Stop");
    // Only the beginning is compared, since the title goes on with the PID.
    const auto kill = std::find_if(actions.begin(), actions.end(),
                                   [](QAction* action) { return action->text().startsWith("Force Kill Running"); });
    ASSERT_NE(kill, actions.end());
    (*kill)->trigger();
    executor.advance(300ms);
    executor.runUntilIdle();
    // The card's button used forceKill on the same PID, while the menu uses killTree.
    EXPECT_EQ(fake->actions.back(), std::make_pair(KillAction::killTree, std::int32_t{4120}));
    EXPECT_EQ(fake->startupScans.size(), loads + 2);
}

TEST_F(StartupManagerViewTest, InspectOpensTheSheetAndClosingItClearsContentAndTitle) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    press(*view, 1, Hit::inspect);
    ASSERT_NE(view->inspector(), nullptr);
    EXPECT_TRUE(view->inspector()->isVisible());
    // The fake answers with the path it was asked for, so this also proves that the file read was
    // the one belonging to row 1.
    EXPECT_EQ(view->inspector()->textArea().toPlainText().toStdString(),
              "contents of /home/ada/.config/systemd/user/sync.service");
    EXPECT_EQ(view->inspector()->findChild<QLabel*>("plistInspectorTitle")->text(), "Sync — sync.service");

    view->inspector()->findChild<ZorvButton*>("copyPlistText")->click();
    EXPECT_EQ(fake->desktopFake.copied.back(), "contents of /home/ada/.config/systemd/user/sync.service");
    view->inspector()->findChild<ZorvButton*>("closePlistInspector")->click();
    // Lets Qt deliver the closing, after which the view must no longer hold the sheet.
    QApplication::processEvents();
    EXPECT_FALSE(model.inspectedPlistContent().has_value());
    EXPECT_FALSE(model.inspectedPlistTitle().has_value());
    EXPECT_EQ(view->inspector(), nullptr);

    // The platform's own dismissal clears them too.
    press(*view, 0, Hit::inspect);
    ASSERT_NE(view->inspector(), nullptr);
    // reject() is what a dialog runs on Escape, so this covers closing without the sheet's own
    // button.
    view->inspector()->reject();
    QApplication::processEvents();
    EXPECT_FALSE(model.inspectedPlistContent().has_value());
    EXPECT_FALSE(model.inspectedPlistTitle().has_value());
}

TEST_F(StartupManagerViewTest, DeepScanLogsLoadsWithTheBackgroundRecordsAndStaysActive) {
    auto& model = make();
    auto view = show(model);
    executor.runUntilIdle();
    auto* deepScan = view->findChild<ZorvButton*>("deepStartupScan");
    // std::get throws if the button has another kind of style, so these checks also require the
    // glass style.
    EXPECT_EQ(std::get<ZorvGlassButtonStyle>(deepScan->buttonStyle()).isActive, false);
    deepScan->click();
    executor.runUntilIdle();
    EXPECT_EQ(fake->startupScans.back(), true);
    // The fake returns the same three items for a deep scan, hence the count of 3.
    EXPECT_EQ(model.toastMessage(), "Completed the deep startup scan (3 startup items).");
    EXPECT_EQ(std::get<ZorvGlassButtonStyle>(deepScan->buttonStyle()).isActive, true);
    view->findChild<ZorvButton*>("rescanStartup")->click();
    executor.runUntilIdle();
    // An ordinary rescan does not end the deep mode: the button stays active.
    EXPECT_EQ(std::get<ZorvGlassButtonStyle>(deepScan->buttonStyle()).isActive, true);

    view->findChild<ZorvButton*>("startupSettings")->click();
    executor.runUntilIdle();
    EXPECT_EQ(fake->desktopFake.startupSettingsOpened, 1);
    press(*view, 0, Hit::plistCopy);
    // What is copied is the full path, not a form shortened with "~".
    EXPECT_EQ(fake->desktopFake.copied.back(), "/home/ada/.config/autostart/notes.desktop");
}

} // namespace
} // namespace zorv
