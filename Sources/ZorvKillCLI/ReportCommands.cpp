/*
 * Prints three reports without acting on processes: the top apps by a chosen metric, recent crash
 * reports and startup items. Each handler gathers its data from a service, then writes either one
 * JSON object or text rows. The top report takes the most steps: it picks a metric, lists usage,
 * ranks it, cuts the list and may then fill in disk counters for the rows that remain. That order
 * matters because the late disk reading relies on the cut having been made.
 */
#include "ZorvKillCLI/ToolSnapshot.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <ctime>
#include <tuple>

// The read-only report commands: top apps, recent crash reports and startup items.
namespace zorv::cli {
namespace {

// This limit is applied after ranking, on a list already built, whereas the crash limit below is
// handed to the scan itself.
constexpr size_t topRowLimit = 15;
constexpr int crashReportLimit = 12;

// Words are compared exactly. One that is not listed, the empty word included, is not an error but
// selects the cpu ranking.
UsageMetricFocus focusForWord(const std::string& word) {
    if (word == "ram" || word == "mem" || word == "memory") {
        return UsageMetricFocus::ram;
    }
    if (word == "disk" || word == "io") {
        return UsageMetricFocus::disk;
    }
    if (word == "energy") {
        return UsageMetricFocus::energy;
    }
    return UsageMetricFocus::cpu;
}

// "yyyy-MM-dd HH:mm" in the user's time zone.
std::string minuteStamp(Date date) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm local{};
    ::tzset();
    // localtime_r, unlike localtime, is not required to read the time zone setting itself, hence
    // the tzset call just before it.
    localtime_r(&seconds, &local);
    char buffer[64];
    // tm_year counts from 1900 and tm_mon from 0, so the fields 124 and 0 print as "2024-01". Zero
    // padding keeps the stamps of four-digit years equally wide.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return buffer;
}

} // namespace

int ZorvKillCLI::runTop(Console& console, const std::string& metricWord, bool jsonMode) {
    const auto focus = focusForWord(metricWord);
    // The reply names the metric that was chosen, not the typed word, so "mem" and "memory" are
    // reported alike.
    const std::string metricName(rawValue(focus));
    // Only the disk ranking needs every process's disk counters; otherwise the shown rows read theirs
    // once they are known.
    const bool diskOfEvery = focus == UsageMetricFocus::disk;
    // Kernel threads hold no memory; their wake-ups count only towards the energy ranking.
    const bool kernelWakeups = focus == UsageMetricFocus::energy;
    // One service object is kept for the whole command: it makes the listing, reports that
    // listing's read error and later supplies the disk counters.
    auto processes = toolSnapshotService();
    // The report asks for the installed memory for each range it builds; it does not change meanwhile.
    const std::int64_t physicalMemory = platform::host::memory().totalBytes;
    const ResourceUsageHistoryStore history(std::nullopt, {}, [physicalMemory] { return physicalMemory; });
    auto listing = processes.usageListing(diskOfEvery, kernelWakeups);
    // The error is asked for after usageListing has run, and before the listing is ranked, so a
    // failed read does not turn into a short or empty ranking.
    if (const auto unread = unreadTableMessage(processes.lastReadError())) {
        emitError(console, *unread, jsonMode);
        return 1;
    }
    // The listing is moved into the report, so it must not be used after this line.
    const auto report = history.buildTopReport(focus, std::move(listing), std::chrono::system_clock::now());
    auto apps = report.apps;
    // The test matters because resize can also grow a vector: with 4 apps, resizing to 15 would
    // add 11 blank rows.
    if (apps.size() > topRowLimit) {
        apps.resize(topRowLimit);
    }
    // Only the rows that survived the cut, at most 15, have their disk counters read here. The
    // disk ranking is left out because it needed them before sorting, and reports over another
    // range keep the disk figures they came with.
    if (!diskOfEvery && report.range == UsageTimeRange::kernelCumulative) {
        for (auto& app : apps) {
            // std::tie assigns both halves of the returned pair at once, replacing the read and
            // write figures of the app together.
            std::tie(app.diskReadBytes, app.diskWriteBytes) = processes.diskBytesOf(app.livePIDs);
        }
    }
    const std::string rangeName(rawValue(report.range));
    const std::string home = platform::paths::home().string();
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& app : apps) {
            entries.push_back({{"app", app.displayName},
                               {"cpuSharePercent", app.cpuSharePercent},
                               {"memorySharePercent", app.memorySharePercent},
                               {"avgMemoryBytes", app.avgMemoryBytes},
                               {"totalDiskBytes", saturatingAdd(app.diskReadBytes, app.diskWriteBytes)},
                               {"path", app.shortenedPath(home)}});
        }
        printJSON(console, {{"ok", true},
                            {"range", rangeName},
                            {"focus", metricName},
                            {"summary", "Top " + std::to_string(apps.size()) + " app(s) by " +
                                            text::asciiUppercased(metricName) + " (" + rangeName + ")."},
                            {"apps", entries}});
        return 0;
    }
    // The heading knows two cases: a range other than last24h is labelled as the cumulative
    // session. The JSON gives the range's own name instead.
    const bool lastDay = report.range == UsageTimeRange::last24h;
    console.out << "Top Applications [" << (lastDay ? "Last 24h" : "Kernel Cumulative Session") << " • sorted by "
                << text::asciiUppercased(metricName) << "]:\n";
    console.out << "#\tAPP\tCPU%\tRAM%\tRAM_AVG\tDISK\tPATH\n";
    size_t position = 0;
    for (const auto& app : apps) {
        // The position is raised before it is printed, so the rows are numbered from 1.
        console.out << ++position << '\t' << terminalSafe(app.displayName) << '\t' << oneDecimal(app.cpuSharePercent)
                    << "%\t" << oneDecimal(app.memorySharePercent) << "%\t"
                    << ZorvByteFormatter::format(app.avgMemoryBytes) << '\t'
                    << ZorvByteFormatter::format(saturatingAdd(app.diskReadBytes, app.diskWriteBytes)) << '\t'
                    << terminalSafe(app.shortenedPath(home)) << '\n';
    }
    return 0;
}

int ZorvKillCLI::runCrashes(Console& console, bool jsonMode) {
    const CrashAutopsyService service;
    const auto reports = service.scanRecentReports(crashReportLimit);
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& report : reports) {
            entries.push_back({{"app", report.appName},
                               {"exceptionCode", report.exceptionCode},
                               {"summary", report.humanSummaryEN},
                               {"filePath", report.filePath}});
        }
        printJSON(console, {{"ok", true},
                            {"count", reports.size()},
                            {"summary", "Found " + std::to_string(reports.size()) + " recent crash/hang report(s)."},
                            {"reports", entries}});
        return 0;
    }
    // Having no reports is a normal result with status 0, in line with the JSON reply, which then
    // has count 0 and an empty list.
    if (reports.empty()) {
        console.out << "No recent crash or hang diagnostic reports found.\n";
        return 0;
    }
    for (const auto& report : reports) {
        // Each report takes three lines of text. The time stamp is part of this form alone; the
        // JSON entries do not carry it.
        console.out << "[" << minuteStamp(report.timestamp) << "] " << terminalSafe(report.appName) << " — "
                    << terminalSafe(report.exceptionCode) << '\n';
        console.out << "   " << terminalSafe(report.humanSummaryEN) << '\n';
        console.out << "   File: " << terminalSafe(report.filePath) << '\n';
    }
    return 0;
}

int ZorvKillCLI::runStartup(Console& console, bool jsonMode) {
    std::vector<UnreadStartupFile> unread;
    // Files that could not be read are collected through the pointer and do not fail the command:
    // the items that were found are still listed, ok stays true and the status is 0.
    const auto items = StartupItemsService().loadAllStartupItems(false, nullptr, &unread);
    if (jsonMode) {
        json::Json entries = json::Json::array();
        for (const auto& item : items) {
            json::Json entry = {{"label", item.label},
                                {"name", item.displayName},
                                {"kind", std::string(rawValue(item.kind))},
                                {"enabled", item.isEnabled},
                                {"path", item.primaryDisplayPath()}};
            json::writeOptional(entry, "runningPID", item.runningPID);
            entries.push_back(std::move(entry));
        }
        json::Json payload = {
            {"ok", true},
            {"count", items.size()},
            {"summary", "Found " + std::to_string(items.size()) + " startup item(s) (zero-prompt scan)."},
            {"items", entries}};
        // Only when there are some, so the usual reply stays as it always was.
        if (!unread.empty()) {
            json::Json files = json::Json::array();
            for (const auto& file : unread) {
                files.push_back({{"path", file.path}, {"reason", file.reason}});
            }
            // `files` is moved into the reply and not used again; the key sits beside the items,
            // so `count` covers the items alone.
            payload["unreadable"] = std::move(files);
        }
        printJSON(console, payload);
        return 0;
    }
    // The heading is printed even when there are no items, so an empty result is a heading with no
    // rows under it.
    console.out << "ENABLED\tRUNNING\tKIND\tNAME\tPATH\n";
    for (const auto& item : items) {
        // The second column reads "PID:42" for an item running as process 42 and "-" for one
        // without a known process.
        console.out << (item.isEnabled ? "ON" : "OFF") << '\t'
                    << (item.runningPID ? "PID:" + std::to_string(*item.runningPID) : std::string("-")) << '\t'
                    << rawValue(item.kind) << '\t' << terminalSafe(item.displayName) << '\t'
                    << terminalSafe(item.primaryDisplayPath()) << '\n';
    }
    // Unread files come after the table. The reason is set directly behind "it", so its text has
    // to be a phrase that starts with a verb.
    for (const auto& file : unread) {
        console.out << "Could not read '" << terminalSafe(file.path) << "': it " << file.reason << ".\n";
    }
    return 0;
}

} // namespace zorv::cli
