/*
 * Checks the usage report of the view model: building and clearing it, searching it, killing the
 * processes behind a row, and exporting it as CSV. The fake supplies the usage rows and the
 * process snapshot separately, and the model has to match the two by name when a row is killed.
 * Rebuilds are queued, so a test runs the executor before it reads the report. The search narrows
 * what is shown but leaves the report, and therefore the export, whole.
 */
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include "ZorvPlatform/Files.hpp"

#include <gtest/gtest.h>

namespace zorv {
namespace {

AppUsageSummary row(std::string key, std::string name, std::optional<std::string> bundle, std::string path) {
    AppUsageSummary app;
    app.appKey = std::move(key);
    app.displayName = std::move(name);
    app.bundleIdentifier = std::move(bundle);
    app.primaryPath = std::move(path);
    return app;
}

class KillStudioAnalyticsTest : public testing::StudioViewModelFixture {
protected:
    KillStudioAnalyticsTest() {
        ProcessEntry own = process(4242, "zorvkill");
        own.isOwnProcess = true;
        // Rows and processes match unevenly on purpose. Editor has two processes whose names
        // differ in case, ZorvKill has just the app's own process, Ghost has none, and player runs
        // without a row.
        fake->nextSnapshot.processes = {process(100, "editor"), own, process(101, "Editor"), process(200, "player")};
        fake->usageApps = {row("proc:editor", "Editor", std::string("org.example.Editor.desktop"), "/usr/bin/editor"),
                           row("proc:zorvkill", "ZorvKill", std::nullopt, "/usr/bin/ZorvKill"),
                           row("proc:ghost", "Ghost", std::nullopt, "/opt/ghost/ghost")};
        fake->actionResult.succeeded = true;
    }
};

TEST_F(KillStudioAnalyticsTest, ARebuildUsesTheChosenRangeAndFocusAndClearingRebuildsAtOnce) {
    auto& model = make();
    // Forgets any reports requested while the model was built, so that the counts below begin at
    // the explicit rebuild.
    fake->usageReportRequests.clear();
    model.analyticsRange.set(UsageTimeRange::last1h);
    model.analyticsFocus.set(UsageMetricFocus::ram);
    model.rebuildAnalyticsReport();
    executor.runUntilIdle();
    ASSERT_EQ(fake->usageReportRequests.size(), 1u);
    EXPECT_EQ(fake->usageReportRequests[0], std::make_pair(UsageTimeRange::last1h, UsageMetricFocus::ram));
    EXPECT_EQ(model.analyticsReport().range, UsageTimeRange::last1h);
    EXPECT_EQ(model.analyticsReport().apps.size(), 3u);

    // The history is cleared and the toast set during the call, while the rebuild waits on the
    // executor. That is why the second request is counted after the next idle run.
    model.clearAnalyticsHistory();
    EXPECT_EQ(fake->usageHistoryClears, 1);
    EXPECT_EQ(model.toastMessage(), "24-hour resource usage history cleared.");
    executor.runUntilIdle();
    EXPECT_EQ(fake->usageReportRequests.size(), 2u);
}

TEST_F(KillStudioAnalyticsTest, TheSearchLooksAtNameBundleAndPathAndBlankShowsEveryRow) {
    auto& model = make();
    model.rebuildAnalyticsReport();
    executor.runUntilIdle();
    // The queries are chosen to match by one field at a time: "ORG.EXAMPLE" occurs in a bundle
    // identifier and "/opt/" in a path, neither in a display name. Case is ignored, and a query of
    // nothing but white space counts as no query.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{{" \t", {"Editor", "ZorvKill", "Ghost"}},
                                                                              {"ORG.EXAMPLE", {"Editor"}},
                                                                              {"/opt/", {"Ghost"}},
                                                                              {"zorv", {"ZorvKill"}},
                                                                              {"nothing", {}}};
    for (const auto& [query, names] : cases) {
        SCOPED_TRACE(query);
        model.analyticsSearchQuery.set(query);
        std::vector<std::string> shown;
        for (const auto& app : model.filteredAnalyticsApps()) {
            shown.push_back(app.displayName);
        }
        EXPECT_EQ(shown, names);
    }
}

TEST_F(KillStudioAnalyticsTest, KillingARowActsOnEachRunningProcessOfItButNeverTheAppItself) {
    auto& model = make();
    model.killAllProcessesForAnalyticsApp(fake->usageApps[0], KillAction::killTree);
    executor.runUntilIdle();
    // PIDs 100 and 101 are named "editor" and "Editor", and the row reaches both. Each one gets
    // its own action and its own log entry.
    EXPECT_EQ(fake->actions, (std::vector<std::pair<KillAction, std::int32_t>>{{KillAction::killTree, 100},
                                                                               {KillAction::killTree, 101}}));
    EXPECT_EQ(model.logs().size(), 2u);

    fake->actions.clear();
    // PID 4242 does carry this row's name but is marked as the app's own process. It is left out,
    // so the row is reported like one with nothing running.
    model.killAllProcessesForAnalyticsApp(fake->usageApps[1], KillAction::forceKill);
    EXPECT_EQ(model.toastMessage(), "ZorvKill is not currently running.");
    model.killAllProcessesForAnalyticsApp(fake->usageApps[2], KillAction::forceKill);
    EXPECT_EQ(model.toastMessage(), "Ghost is not currently running.");
    EXPECT_FALSE(model.toastIsError());
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
}

TEST_F(KillStudioAnalyticsTest, TheExportWritesTheWholeReportUnderTheRangesName) {
    auto& model = make();
    model.rebuildAnalyticsReport();
    executor.runUntilIdle();
    // This query would leave Ghost as the one visible row, which makes it plain below whether the
    // export follows the search.
    model.analyticsSearchQuery.set("ghost");

    model.exportAnalyticsCSV(); // cancelled
    EXPECT_EQ(fake->desktopFake.saveRequests.back().proposedName, "zorvkill-usage-last24h.csv");
    EXPECT_FALSE(model.toastMessage().has_value());

    // The range changes without a rebuild, so the proposed name must come from the range chosen
    // now and not from the report built earlier.
    model.analyticsRange.set(UsageTimeRange::kernelCumulative);
    fake->desktopFake.saveAnswer = folder / "usage.csv";
    model.exportAnalyticsCSV();
    EXPECT_EQ(fake->desktopFake.saveRequests.back().proposedName, "zorvkill-usage-kernelCumulative.csv");
    EXPECT_EQ(fake->desktopFake.saveRequests.back().contentType, "text/csv");
    EXPECT_EQ(model.toastMessage(), "Exported usage CSV to usage.csv");
    const auto written = platform::files::read(folder / "usage.csv");
    ASSERT_TRUE(written.has_value());
    const std::string header = "app_name,bundle_id,file_path,running,cpu_share_pct,cpu_core_sec,avg_cpu_pct,"
                               "peak_cpu_pct,ram_share_pct,avg_ram_bytes,peak_ram_bytes,disk_share_pct,"
                               "disk_read_bytes,disk_write_bytes,energy_share_pct,energy_wakeups\n";
    // rfind() with position 0 can match at the very start and nowhere else, so this is a test for
    // the leading header.
    EXPECT_EQ(written->rfind(header, 0), 0u) << *written;
    // The header and the three rows make four lines, and the last one has no newline, which gives
    // 3. An export limited to the search would have given 1.
    EXPECT_EQ(std::count(written->begin(), written->end(), '\n'), 3); // every row, the search notwithstanding
    EXPECT_NE(written->find("Editor"), std::string::npos);
    EXPECT_NE(written->find("Ghost"), std::string::npos);
}

} // namespace
} // namespace zorv
