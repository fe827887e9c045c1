/*
 * Checks the kill history at two levels. The presenter tests pass plain log entries and guard
 * rules in and compare the display values that come out, such as the row limit, badges, empty
 * texts and enabled buttons. The view tests build the real widget over the fixture's store and
 * model, click its buttons by object name, and then look at the store or exported file, the rows
 * and the toast.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryPresenter.hpp"
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryView.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <fstream>
#include <sstream>
#include <tuple>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::KillHistoryView;

// Everything is derived from n, and a larger n is a newer entry: 70 gives "proc70", pid 1070 and a
// timestamp 70 seconds after the base.
KillLogEntry logEntry(int n, KillAction action = KillAction::forceKill, bool succeeded = true) {
    KillLogEntry entry;
    entry.id = ZorvUUID::random();
    entry.timestamp = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000 + n));
    entry.processName = "proc" + std::to_string(n);
    entry.pid = 1000 + n;
    entry.action = action;
    entry.succeeded = succeeded;
    entry.detail = "detail " + std::to_string(n);
    return entry;
}

TEST(KillHistoryPresenter, ShowsTheSixtyNewestEntriesNewestFirst) {
    std::vector<KillLogEntry> logs;
    // 71 entries, one for each number from 70 down to 0. The sixty newest are 70 to 11, so the
    // last row is "proc11" and eleven entries are dropped.
    for (int n = 70; n >= 0; --n) { // newest first, as the store keeps them
        logs.push_back(logEntry(n));
    }
    const auto display = app::makeKillHistory(logs, ZorvLanguage::en);
    ASSERT_EQ(display.rows.size(), 60u);
    EXPECT_EQ(display.rows.front().processName, "proc70");
    EXPECT_EQ(display.rows.back().processName, "proc11");
    EXPECT_EQ(display.rows.front().pidText, "PID 1070");
    EXPECT_TRUE(display.buttonsEnabled);
    EXPECT_FALSE(display.emptyText);
}

// The rows keep the order of the entries given: row 0 is the failed act and row 1 the one that
// succeeded.
TEST(KillHistoryPresenter, StatusIconAndActionBadge) {
    const auto display = app::makeKillHistory(
        {logEntry(1, KillAction::killTree, false), logEntry(2, KillAction::restoreNormalPriority, true)},
        ZorvLanguage::tr);
    EXPECT_EQ(display.rows[0].statusSymbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(display.rows[0].statusColour, ZorvGlassTokens::warning);
    EXPECT_EQ(display.rows[1].statusSymbol, "checkmark.circle.fill");
    EXPECT_EQ(display.rows[1].statusColour, ZorvGlassTokens::success);
    EXPECT_EQ(display.title, "Öldürme İşlem Geçmişi");
}

// The log keeps each act's raw tag; a row names the act in the interface language, never by its tag.
TEST(KillHistoryPresenter, TheActionBadgeNamesTheActInTheInterfaceLanguage) {
    const std::vector<std::tuple<KillAction, std::string, std::string>> cases = {
        {KillAction::forceKill, "Force Kill", "Zorla Öldür"},
        {KillAction::killTree, "Kill Tree", "Ağacı Öldür"},
        {KillAction::gracefulQuit, "Quit", "Nazik Kapat"},
        {KillAction::killAndRelaunch, "Restart", "Yeniden Başlat"},
        {KillAction::suspend, "Pause", "Duraklat"},
        {KillAction::resume, "Resume", "Devam Et"},
        {KillAction::adminForceKill, "Admin Kill", "Yönetici Öldür"},
        {KillAction::throttleLowPriority, "CPU Brake", "CPU Frenle"},
        {KillAction::restoreNormalPriority, "Normal CPU", "Normal CPU"},
        {KillAction::repairResetStateAndRelaunch, "Repair & Open", "Onar & Aç"},
    };
    // Ties the table to the list of all actions, so adding an action fails here until its two
    // badge texts are given.
    ASSERT_EQ(cases.size(), allKillActions.size());
    for (const auto& [action, english, turkish] : cases) {
        SCOPED_TRACE(std::string(rawValue(action)));
        EXPECT_EQ(app::makeKillHistory({logEntry(1, action)}, ZorvLanguage::en).rows.front().actionBadge, english);
        EXPECT_EQ(app::makeKillHistory({logEntry(1, action)}, ZorvLanguage::tr).rows.front().actionBadge, turkish);
    }
}

TEST(KillHistoryPresenter, EmptyListsShowTheirTextsAndDisableTheButtons) {
    const auto history = app::makeKillHistory({}, ZorvLanguage::en);
    EXPECT_FALSE(history.buttonsEnabled);
    EXPECT_EQ(history.emptyText, "No kill actions logged yet.");
    const auto guard = app::makeGuardList({}, ZorvLanguage::en);
    EXPECT_EQ(guard.count, "0");
    ASSERT_TRUE(guard.emptyText);
    // rfind with position 0 can match only at the start, so this is a prefix check. The wording
    // after the first sentence is left open.
    EXPECT_EQ(guard.emptyText->rfind("No apps guarded yet.", 0), 0u);

    // A rule without a bundle identifier is still listed, and its row leaves the field empty
    // instead of inventing one.
    const auto listed =
        app::makeGuardList({{ZorvUUID::random(), "Terminal", std::nullopt, "terminal"}}, ZorvLanguage::en);
    EXPECT_EQ(listed.count, "1");
    EXPECT_FALSE(listed.emptyText);
    EXPECT_FALSE(listed.rows[0].bundleIdentifier);
}

class KillHistoryViewTest : public testing::StudioViewModelFixture {
protected:
    KillHistoryViewTest() { zorv::testing::qtTestApplication(); }

    // Searches the whole widget tree by object name. Old rows that were still children of the view
    // would be counted too, so a refresh has to detach them before it returns.
    static int rows(KillHistoryView& view, const char* name) {
        return static_cast<int>(view.findChildren<QWidget*>(name).size());
    }
};

// 61 entries are one more than the list shows, enough to tell an export of the log from an export
// of the visible rows.
TEST_F(KillHistoryViewTest, ExportCarriesEveryEntryWhileSixtyAreShown) {
    for (int n = 0; n < 61; ++n) {
        store->appendLog(logEntry(n));
    }
    auto& model = make();
    KillHistoryView view(model);
    EXPECT_EQ(rows(view, "historyRow"), 60);

    const auto target = folder / "history.csv";
    // Takes the place of the user's answer to the save panel. The export is finished when click()
    // returns, so the file can be read straight away.
    fake->desktopFake.saveAnswer = target;
    view.findChild<QAbstractButton*>("exportHistory")->click();
    ASSERT_EQ(fake->desktopFake.saveRequests.size(), 1u);
    EXPECT_EQ(fake->desktopFake.saveRequests[0].proposedName, "zorvkill-history.csv");
    std::ifstream file(target);
    std::stringstream text;
    text << file.rdbuf();
    for (int n = 0; n < 61; ++n) {
        // The closing quote of the CSV field is part of the search. Without it "proc1" would also
        // be found in "proc10" and a missing entry could go unnoticed.
        EXPECT_NE(text.str().find("proc" + std::to_string(n) + "\""), std::string::npos) << n;
    }
    EXPECT_EQ(model.toastMessage(), "Exported CSV to history.csv");
}

// Both rules and the log entry are stored before the model is made, so the view starts out showing
// them.
TEST_F(KillHistoryViewTest, ClearAndRemoveChangeTheStateFileAndTheRows) {
    store->appendLog(logEntry(1));
    const GuardedAppRule kept{ZorvUUID::random(), "Terminal", std::string("org.example.Terminal"), "terminal"};
    const GuardedAppRule removed{ZorvUUID::random(), "Editor", std::nullopt, "editor"};
    store->addGuardRule(kept);
    store->addGuardRule(removed);
    auto& model = make();
    KillHistoryView view(model);
    EXPECT_EQ(rows(view, "guardRow"), 2);

    // The buttons come in the order of the rules, so index 1 belongs to the second rule added. The
    // store check that follows confirms that the other rule stayed.
    view.findChildren<QAbstractButton*>("removeGuard").at(1)->click();
    EXPECT_EQ(store->snapshot().guardedRules, std::vector<GuardedAppRule>{kept});
    EXPECT_EQ(rows(view, "guardRow"), 1);
    EXPECT_EQ(view.findChild<QLabel*>("guardCount")->text(), "1");

    view.findChild<QAbstractButton*>("clearHistory")->click();
    EXPECT_TRUE(store->snapshot().logs.empty());
    EXPECT_EQ(rows(view, "historyRow"), 0);
    // Looked up afresh instead of kept from before the click, because a refresh may replace the
    // widgets.
    EXPECT_NE(view.findChild<QLabel*>("historyEmpty"), nullptr);
    EXPECT_FALSE(view.findChild<QAbstractButton*>("clearHistory")->isEnabled());
    EXPECT_FALSE(view.findChild<QAbstractButton*>("exportHistory")->isEnabled());
    EXPECT_EQ(model.toastMessage(), "Kill history cleared");
}

} // namespace
} // namespace zorv
