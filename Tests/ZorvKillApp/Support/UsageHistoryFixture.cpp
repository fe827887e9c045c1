/*
 * Replays a made-up day into a real usage store and asks it for a report. A fixed table describes
 * each app's load and the hours it ran; one helper turns a row, a sample number and an hour into a
 * process entry. The same helper supplies the processes still running, so their pids, names and
 * start times match the recorded ones. Everything is computed from the table and the given time,
 * so equal arguments record equal samples.
 */
#include "ZorvKillApp/Support/UsageHistoryFixture.hpp"

#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"

#include <chrono>
#include <cmath>

namespace zorv::testing {

namespace {

// Hours count backwards, so `firstHour` is the larger number and both ends are included: 9 to 2
// covers eight hours, or 80 samples.
struct FixtureApp {
    std::int32_t pid;
    const char* name;
    const char* bundleIdentifier; // empty: a plain process
    double cpu;
    std::int64_t memory;
    std::int64_t diskPerSample;
    int firstHour; // hours before now when it started
    int lastHour;  // hours before now when it was last seen (0: still running)
};

constexpr FixtureApp fixtureApps[] = {
    {4120, "editor", "org.example.Editor", 38.0, 1'850'000'000, 4'000'000, 23, 0},
    {2210, "browser", "org.example.Browser", 22.5, 3'100'000'000, 9'000'000, 20, 0},
    {5300, "cc1plus", "", 95.0, 650'000'000, 60'000'000, 9, 2},
    {6020, "player", "org.example.Player", 6.0, 320'000'000, 1'500'000, 14, 0},
    {733, "syncd", "", 3.5, 210'000'000, 22'000'000, 23, 0},
    {1804, "terminal", "org.example.Terminal", 1.2, 95'000'000, 100'000, 23, 0},
    {880, "indexer", "", 12.0, 410'000'000, 30'000'000, 6, 4},
    {9100, "chat", "org.example.Chat", 4.1, 720'000'000, 800'000, 12, 0},
    {9140, "mail", "org.example.Mail", 0.9, 260'000'000, 300'000, 23, 0},
    {3010, "notes", "org.example.Notes", 0.4, 140'000'000, 50'000, 18, 8},
};

ProcessEntry entryOf(const FixtureApp& app, int sample, int hour) {
    ProcessEntry process;
    process.pid = app.pid;
    process.ppid = 1;
    // The same in every sample of one app and different between apps, as for a process that never
    // restarts.
    process.startTime = static_cast<std::uint64_t>(app.pid) * 11;
    process.name = app.name;
    process.userName = "ada";
    process.isOwnedByCurrentUser = true;
    process.kind = ProcessKind::regularApp;
    if (*app.bundleIdentifier != '\0') {
        process.bundleIdentifier = app.bundleIdentifier;
        process.bundlePath = std::string("/usr/share/applications/") + app.name + ".desktop";
    }
    process.executablePath = std::string("/usr/bin/") + app.name;
    // A daily rhythm, so the hourly bars differ.
    const double wave = 0.55 + 0.45 * std::sin(static_cast<double>(hour) * 0.7 + app.pid % 7);
    // The wave stays between 0.1 and 1.0, so the table's CPU figure is a peak; memory moves less,
    // between 82% and 100% of its figure.
    process.cpuPercent = app.cpu * wave;
    process.memoryBytes = static_cast<std::int64_t>(static_cast<double>(app.memory) * (0.8 + 0.2 * wave));
    // Disk, wakeup and CPU-time figures are running totals that grow with the sample number, not
    // with the wave. For the editor, sample 3 gives 12,000,000 bytes: 8,000,000 read and 4,000,000
    // written.
    const std::int64_t counter = static_cast<std::int64_t>(sample) * app.diskPerSample;
    process.diskReadBytes = counter * 2 / 3;
    process.diskWriteBytes = counter / 3;
    process.energyWakeups = static_cast<std::uint64_t>(sample) * static_cast<std::uint64_t>(app.cpu * 40);
    process.cumulativeCPUSeconds = app.cpu * 0.01 * 60 * sample;
    return process;
}

} // namespace

std::vector<ProcessEntry> fixtureRunningProcesses() {
    std::vector<ProcessEntry> running;
    for (const auto& app : fixtureApps) {
        if (app.lastHour == 0) {
            // Hour 0 gives the same CPU and memory as the last recorded hour, while sample 0
            // leaves the running totals at zero.
            running.push_back(entryOf(app, 0, 0));
        }
    }
    return running;
}

ResourceUsageReport buildFixtureUsageReport(const std::filesystem::path& folder, Date now, UsageTimeRange range,
                                            UsageMetricFocus focus) {
    // Clock and memory size are fixed, so the report does not depend on the machine running the
    // test.
    ResourceUsageHistoryStore store(
        folder / "usage-history-24h.json", [now] { return now; }, [] { return std::int64_t{17'179'869'184}; });
    // Ten samples counted as a minute each in every hour of the day, taken 5 s apart so the store writes
    // its file only every fifth one.
    int sample = 0;
    for (int hoursAgo = 23; hoursAgo >= 0; --hoursAgo) {
        if (hoursAgo == 16 || hoursAgo == 15) {
            // `sample` stands still over the gap, so the running totals continue from where they
            // were instead of jumping.
            continue;
        }
        for (int step = 0; step < 10; ++step, ++sample) {
            ProcessSnapshot snapshot;
            // Each hour's samples run from 300 to 255 seconds before the hour mark, so the oldest
            // is 23 h 5 min old, inside the day, and none lies in the future.
            snapshot.timestamp = now - std::chrono::hours(hoursAgo) - std::chrono::seconds(300 - 5 * step);
            for (const auto& app : fixtureApps) {
                if (hoursAgo <= app.firstHour && hoursAgo >= app.lastHour) {
                    snapshot.processes.push_back(entryOf(app, sample, hoursAgo));
                }
            }
            store.recordSnapshot(snapshot, 60.0);
        }
    }
    return store.buildReport(range, focus, fixtureRunningProcesses(), now);
}

} // namespace zorv::testing
