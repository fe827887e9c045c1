/*
 * Runs the command-line tool through runTool and checks the exit code, JSON and plain text of its
 * top, autopsy/crashes, hung/frozen and startup commands. Where a test needs known input, it first
 * puts files under the platform::paths folders, then runs the tool and compares the output with
 * what it planted. Usage history goes through ResourceUsageHistoryStore and has to be flushed
 * before the tool runs. The top tests share one ZorvKill folder, so they clear it before they
 * start. Commands that also report on the host machine are checked by searching for the planted
 * item or by accepting several outcomes.
 */
#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::runTool;

namespace {

// The path is built from the name, so "Alpha" gives /opt/Alpha/bin/Alpha. The cpu argument fills
// both the percentage and the cumulative seconds.
ProcessEntry app(std::int32_t pid, std::string name, double cpu, std::int64_t memory) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = name;
    entry.executablePath = "/opt/" + name + "/bin/" + name;
    entry.cpuPercent = cpu;
    entry.memoryBytes = memory;
    entry.cumulativeCPUSeconds = cpu;
    return ProcessEntry::make(entry);
}

// Writes a usage history of one minute ending now, as the app would (a sample every 10 s).
void writeHistory() {
    const auto now = std::chrono::system_clock::now();
    int step = 0;
    // Captures step by reference, so the store's clock and the snapshot timestamps move together
    // as the loop advances: step 0 gives 60 s ago, step 3 gives 30 s ago and step 6 gives now.
    auto sampleTime = [&] { return now - std::chrono::seconds(60 - 10 * step); };
    ResourceUsageHistoryStore store(std::nullopt, sampleTime);
    for (step = 0; step <= 6; ++step) {
        ProcessSnapshot snapshot;
        snapshot.timestamp = sampleTime();
        // Alpha leads on CPU (80 against 10) and Beta on memory (900 MB against 100 MB), so the
        // two sort orders put different apps first.
        snapshot.processes = {app(4001, "Alpha", 80, 100'000'000), app(4002, "Beta", 10, 900'000'000)};
        store.recordSnapshot(snapshot);
    }
    store.flushToDisk();
}

} // namespace

TEST(ZorvKillReportCommands, TopReadsTheAppsHistoryAndSortsByTheChosenMetric) {
    // A failed ASSERT leaves the test before its final cleanup, so old history is also removed
    // here; leftover apps would break the count of two.
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
    writeHistory();
    auto byCPU = runTool({"top", "--json"});
    ASSERT_EQ(byCPU.exitCode, 0) << byCPU.stderr;
    auto cpu = *json::parse(byCPU.stdout);
    EXPECT_EQ(cpu["range"], "last24h");
    EXPECT_EQ(cpu["focus"], "cpu");
    ASSERT_EQ(cpu["apps"].size(), 2u);
    EXPECT_EQ(cpu["apps"][0]["app"], "Alpha");
    EXPECT_EQ(cpu["summary"], "Top 2 app(s) by CPU (last24h).");

    // The metric is accepted in upper case and after the flag, and is reported back under the name
    // "ram".
    auto byMemory = *json::parse(runTool({"top", "--json", "MEMORY"}).stdout);
    EXPECT_EQ(byMemory["focus"], "ram");
    EXPECT_EQ(byMemory["apps"][0]["app"], "Beta");

    // "io" selects the disk metric. The expected text ends at the first row's rank, which proves
    // there is a row without fixing which app holds it.
    auto text = runTool({"top", "io"});
    EXPECT_TRUE(text.stdout.starts_with("Top Applications [Last 24h • sorted by DISK]:\n#\tAPP\tCPU%\tRAM%\tRAM_AVG\t"
                                        "DISK\tPATH\n1\t"))
        << text.stdout;
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
}

TEST(ZorvKillReportCommands, DiskSumsBeyondTheRangeStayAtItsEnd) {
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    {
        const auto now = std::chrono::system_clock::now();
        auto at = now - std::chrono::seconds(60);
        // The clock reads at by reference, so advancing it at the end of each pass also moves the
        // store's time.
        ResourceUsageHistoryStore store(std::nullopt, [&] { return at; });
        for (int step = 0; step <= 6; ++step) {
            // The counter goes from 0 to top - 1 and then stays flat. Reads and writes each rise
            // by top - 1, so their sum, 2 * top - 2, does not fit in 64 signed bits and the
            // reported total must stop at top.
            const std::int64_t counter = step == 0 ? 0 : top - 1; // one rise of almost the whole range
            ProcessSnapshot snapshot;
            snapshot.timestamp = at;
            auto busy = app(4101, "Writer", 1, 1000);
            busy.diskReadBytes = counter;
            busy.diskWriteBytes = counter;
            snapshot.processes = {busy};
            store.recordSnapshot(snapshot);
            at += std::chrono::seconds(10);
        }
        store.flushToDisk();
    }
    auto result = runTool({"top", "disk", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.stderr;
    auto payload = *json::parse(result.stdout);
    ASSERT_EQ(payload["apps"].size(), 1u) << result.stdout;
    EXPECT_EQ(payload["apps"][0]["totalDiskBytes"], top);
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
}

TEST(ZorvKillReportCommands, TopWithoutHistoryFallsBackToLifetimeCounters) {
    std::filesystem::remove_all(platform::paths::applicationSupport() / "ZorvKill");
    // "foo" is no known metric, yet the command still succeeds and falls back to sorting by CPU.
    auto result = runTool({"top", "--json", "foo"});
    ASSERT_EQ(result.exitCode, 0);
    auto payload = *json::parse(result.stdout);
    EXPECT_EQ(payload["range"], "kernelCumulative");
    EXPECT_EQ(payload["focus"], "cpu");
    // With no planted history the number of apps depends on the machine, so just the upper limit
    // is checked.
    EXPECT_LE(payload["apps"].size(), 15u);
    EXPECT_TRUE(runTool({"top"}).stdout.starts_with("Top Applications [Kernel Cumulative Session • sorted by CPU]:\n"));
    EXPECT_FALSE(std::filesystem::exists(platform::paths::applicationSupport() / "ZorvKill" /
                                         "usage-history-24h.json")); // the tool only reads
}

TEST(ZorvKillReportCommands, CrashesExplainTheUsersReports) {
    auto folder = platform::paths::state() / "DiagnosticReports";
    std::filesystem::create_directories(folder);
    // Overwriting lets the test run again when an aborted run has left its copy behind.
    std::filesystem::copy_file(zorv::testing::fixturePath("CrashReports/Editor-2024-01-15-102345.ips"),
                               folder / "Editor-2024-01-15-102345.ips",
                               std::filesystem::copy_options::overwrite_existing);
    // This variable does not get in the way of json::parse below, because a name before :: is
    // looked up among namespaces and types, not variables.
    auto json = runTool({"autopsy", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    auto payload = *json::parse(json.stdout);
    // The checks inside the loop pass trivially if Editor is not listed, so the flag is what
    // proves the report was found.
    bool found = false;
    for (const auto& report : payload["reports"]) {
        if (report["app"] == "Editor") {
            found = true;
            EXPECT_EQ(report["filePath"], (folder / "Editor-2024-01-15-102345.ips").string());
            EXPECT_FALSE(report["summary"].get<std::string>().empty());
        }
    }
    EXPECT_TRUE(found) << json.stdout;
    EXPECT_EQ(payload["count"], payload["reports"].size());

    auto text = runTool({"crashes"});
    auto line = text.stdout.find("] Editor — ");
    ASSERT_NE(line, std::string::npos) << text.stdout;
    EXPECT_NE(text.stdout.find("   File: " + (folder / "Editor-2024-01-15-102345.ips").string() + "\n"),
              std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(ZorvKillProcessCommands, FrozenListsTroubledProcessesOrSaysThereAreNone) {
    auto json = runTool({"hung", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    auto payload = *json::parse(json.stdout);
    EXPECT_EQ(payload["ok"], true);
    EXPECT_EQ(payload["count"], payload["processes"].size());
    // Whether a process is stuck depends on the host, so the summary wording is checked just for
    // an empty list.
    if (payload["processes"].empty()) {
        EXPECT_TRUE(payload["summary"].get<std::string>().ends_with(" total)."));
    }
    auto text = runTool({"frozen"});
    EXPECT_EQ(text.exitCode, 0);
    // Accepts either the table or the closing sentence, since this is a second run and the set of
    // processes may have changed since the first.
    EXPECT_TRUE(text.stdout.starts_with("PID\tSTATE\tCPU%\tRAM\tNAME\tPATH\n") ||
                text.stdout.ends_with(" total running).\n"))
        << text.stdout;
}

TEST(ZorvKillReportCommands, StartupListsTheUsersAutostartEntry) {
    auto entry = platform::paths::configuration() / "autostart" / "zorv-test-notes.desktop";
    zorv::testing::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Test Notes\nExec=/opt/notes/bin/notes\n");
    auto json = runTool({"startup", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    auto payload = *json::parse(json.stdout);
    EXPECT_EQ(payload["count"], payload["items"].size());
    bool found = false;
    for (const auto& item : payload["items"]) {
        // The label is the file name of the entry, while name and path come from its Name and Exec
        // lines.
        if (item["label"] == "zorv-test-notes.desktop") {
            found = true;
            EXPECT_EQ(item["name"], "Test Notes");
            EXPECT_EQ(item["kind"], "loginApp");
            EXPECT_EQ(item["enabled"], true);
            EXPECT_EQ(item["path"], "/opt/notes/bin/notes");
            // Nothing planted here is running, so the key is left out of the JSON, and the text
            // table below shows "-" in the RUNNING column.
            EXPECT_FALSE(item.contains("runningPID"));
        }
    }
    EXPECT_TRUE(found) << json.stdout;
    auto text = runTool({"startup"});
    EXPECT_TRUE(text.stdout.starts_with("ENABLED\tRUNNING\tKIND\tNAME\tPATH\n"));
    EXPECT_NE(text.stdout.find("ON\t-\tloginApp\tTest Notes\t/opt/notes/bin/notes\n"), std::string::npos)
        << text.stdout;
    // Removes just the planted file, leaving the autostart folder and its other entries in place.
    std::filesystem::remove(entry);
}
