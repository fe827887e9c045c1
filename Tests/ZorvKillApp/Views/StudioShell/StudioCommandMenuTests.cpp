/*
 * Checks the command menu and the refresh command against a fake backend, without touching real
 * processes. The fixture seeds one process, then each test builds the model with make(). The menu
 * test drives a real window: it opens the app menu, selects the process, triggers items and reads
 * either the pending confirmation or the actions the fake recorded. The refresh test instead
 * compares names in the fake's journal. Queued work has to be drained with runUntilIdle() before
 * the recorded results are read.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioCommandMenu.hpp"
#include "ZorvKillApp/Views/StudioWindow.hpp"
#include "ZorvKit/UI/ZorvAppMenuController.hpp"
#include "ZorvKit/UI/ZorvMenuMnemonics.hpp"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <algorithm>
#include <gtest/gtest.h>

namespace zorv {
namespace {

class StudioCommandMenuTest : public testing::StudioViewModelFixture {
protected:
    // The snapshot is seeded here, before a test body calls make(), so the model finds process 900
    // from the start.
    StudioCommandMenuTest() {
        zorv::testing::qtTestApplication();
        ProcessEntry entry = process(900, "editor");
        entry.startTime = 9;
        fake->nextSnapshot.processes = {entry};
    }

    // The command menu's items lead the app menu, the first of the menu bar.
    static QMenu* commandMenu(app::StudioWindow& window) {
        const auto tops = window.menuBar()->actions();
        QMenu* menu = tops.at(0)->menu();
        // Called by hand because the menu is never popped up on screen; it does the update that
        // opening would bring.
        window.menuController().menuNeedsUpdate(menu);
        return menu;
    }

    // Strips the mnemonic marker, so expected titles can be written without ampersands.
    static QString shown(const QAction* item) { return zorvPlainMenuTitle(item->text()); }

    static std::size_t count(const std::vector<std::string>& journal, const std::string& name) {
        return static_cast<std::size_t>(std::count(journal.begin(), journal.end(), name));
    }
};

TEST_F(StudioCommandMenuTest, ItemsTheirShortcutsAndEnabledStateFollowTheSelection) {
    auto& model = make();
    app::StudioWindow window({app::studioCommandMenu(model)});
    QStringList tops;
    for (QAction* top : window.menuBar()->actions()) {
        tops << shown(top);
    }
    // One menu per title: no second "ZorvKill" beside the app menu.
    EXPECT_EQ(tops, (QStringList{"ZorvKill", "Edit", "Window"}));
    QMenu* menu = commandMenu(window);
    const auto items = menu->actions();
    // Stops the test before the fixed indexes below, the highest being 6, could run past the list.
    ASSERT_GT(items.size(), 7);
    EXPECT_EQ(shown(items[0]), "Force Kill Selected Process");
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Backspace));
    EXPECT_EQ(items[1]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace));
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(shown(items[5]), "Quick Kill Floating HUD (Alt+Super+K)");
    // The app's own items follow after a divider.
    EXPECT_TRUE(items[6]->isSeparator());
    // Every item of the menu has a letter of its own.
    QStringList letters;
    for (QAction* item : items) {
        if (item->isSeparator()) {
            continue;
        }
        const auto mark = item->text().indexOf(QRegularExpression("&[^&]"));
        ASSERT_GE(mark, 0) << item->text().toStdString();
        // Takes the character after the marker, so "&Refresh" gives "r"; case folding makes "R"
        // and "r" clash.
        const QString letter = item->text().mid(mark + 1, 1).toCaseFolded();
        EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
        letters << letter;
    }
    // Nothing is selected yet, so both kill items must be refused.
    EXPECT_FALSE(window.menuController().validateMenuItem(items[0]));
    EXPECT_FALSE(window.menuController().validateMenuItem(items[1]));

    model.selectProcess(model.snapshot().processes.front());
    EXPECT_TRUE(window.menuController().validateMenuItem(items[0]));
    commandMenu(window); // opening the menu again enables the two items
    setConfirmBeforeKill(true);
    // A disabled QAction ignores trigger(), hence the reopening above. The pointers in items were
    // taken before it, so this also relies on the update keeping the same actions.
    items[0]->trigger();
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    EXPECT_EQ(model.pendingConfirmation()->action, KillAction::forceKill);
    setConfirmBeforeKill(false);
    // Clears the request left by the first item, so the second starts with none pending.
    model.pendingConfirmation.set(std::nullopt);
    items[1]->trigger();
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions.front(), std::make_pair(KillAction::killTree, 900));

    model.setLanguage(ZorvLanguage::tr);
    // Titles are read again after an update, since the language changed while the menu was already
    // filled.
    menu = commandMenu(window);
    EXPECT_EQ(shown(menu->actions()[3]), QString::fromUtf8("Süreçleri ve Başlangıcı Yenile"));
}

TEST_F(StudioCommandMenuTest, RefreshReloadsWhatTheOpenTabShowsAfterTheProcesses) {
    auto& model = make();
    struct Case {
        app::KillSidebarTab tab;
        std::string extra;
    };
    for (const Case& c : std::vector<Case>{{app::KillSidebarTab::startup, "loadStartupItems"},
                                           {app::KillSidebarTab::portsAndLocks, "scanListeningPorts"},
                                           {app::KillSidebarTab::analytics24h, "buildUsageReport"},
                                           {app::KillSidebarTab::history, ""}}) {
        model.selectedTab.set(c.tab);
        // Drains whatever the tab switch started, so that the cleared journal counts the refresh
        // alone.
        executor.runUntilIdle();
        fake->journal.clear();
        fake->startupScans.clear();
        app::runStudioRefreshCommand(model);
        executor.runUntilIdle();
        EXPECT_EQ(count(fake->journal, "captureSnapshot"), 1u) << app::rawValue(c.tab);
        for (const char* extra : {"loadStartupItems", "scanListeningPorts"}) {
            // The analytics and history tabs expect zero for both names; the analytics rebuild is
            // checked separately below.
            EXPECT_EQ(count(fake->journal, extra), c.extra == extra ? 1u : 0u) << app::rawValue(c.tab) << extra;
        }
        if (c.extra == "loadStartupItems") {
            EXPECT_EQ(fake->startupScans, std::vector<bool>{false}); // never the deep scan
        }
        if (c.extra == "buildUsageReport") {
            EXPECT_EQ(count(fake->journal, "buildUsageReport"), 2u); // the refresh's and the rebuild
        }
    }
}

} // namespace
} // namespace zorv
