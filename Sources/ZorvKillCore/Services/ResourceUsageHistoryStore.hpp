#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Models/UsageHistoryRecords.hpp"
#include "ZorvKillCore/Models/UsageReportRecords.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorv {

// The per-app usage history of the last 24 hours, in memory and in "usage-history-24h.json", and the
// usage reports built from it. Every snapshot the app takes is folded into the hour bucket of its time
// stamp. Only the app records, flushes and clears; the command-line tool makes its own store on the
// same file just to build reports. Creating or releasing a store never writes, so a reader that calls
// none of those three leaves the file alone. The file is read and written like the state file: in a
// plain folder of the effective user (made 0700), never through a link or by waiting on a FIFO, only
// as a regular file of the user (at most `maxFileBytes`), written 0600.
class ResourceUsageHistoryStore {
public:
    using Clock = std::function<Date()>;
    using PhysicalMemory = std::function<std::int64_t()>;

    static constexpr std::string_view folderName = "ZorvKill";
    static constexpr std::string_view fileName = "usage-history-24h.json";
    static constexpr std::int64_t maxRetentionHours = 24;
    static constexpr double flushIntervalSeconds = 25.0;
    // A larger file is not read (a day of hours for thousands of apps stays far below).
    static constexpr std::size_t maxFileBytes = 64 * 1024 * 1024;

    // Without a path the file lives in the app's folder under Application Support. `now` is the wall
    // clock (loading and flushing read it); `physicalMemory` gives the host's memory for reports
    // (default: the platform's figure). Loads the file; never writes.
    explicit ResourceUsageHistoryStore(std::optional<std::filesystem::path> storageURL = std::nullopt, Clock now = {},
                                       PhysicalMemory physicalMemory = {});
    ResourceUsageHistoryStore(const ResourceUsageHistoryStore&) = delete;
    ResourceUsageHistoryStore& operator=(const ResourceUsageHistoryStore&) = delete;

    static std::filesystem::path defaultStorageURL();
    const std::filesystem::path& storageURL() const { return storageURL_; }

    // Folds one snapshot into its hour. `overrideDeltaSeconds` replaces the interval measured from the
    // previous snapshot's time stamp.
    void recordSnapshot(const ProcessSnapshot& snapshot, std::optional<double> overrideDeltaSeconds = std::nullopt);
    void flushToDisk();
    void clearHistory();

    // The start of a time's hour in whole seconds since 1970 (hours aligned to UTC).
    static std::int64_t hourBucketStart(Date date);

    // Which apps used the most over `range`, rows sorted by `focus`. `currentProcesses` are the live
    // processes: the history ranges use them only to mark running apps; `kernelCumulative` is built
    // from their lifetime counters. Hour labels follow the local time zone at the time of the call.
    ResourceUsageReport buildReport(UsageTimeRange range, UsageMetricFocus focus,
                                    const std::vector<ProcessEntry>& currentProcesses, Date referenceDate) const;

    // The top list: the last 24 hours, or the processes' lifetime counters while the history covers
    // less than half a minute.
    ResourceUsageReport buildTopReport(UsageMetricFocus focus, const std::vector<ProcessEntry>& currentProcesses,
                                       Date referenceDate) const;

    // core-seconds x 10 + wake-ups / 500, wherever a report scores energy.
    static double computeEnergyScore(double cpuCoreSeconds, std::uint64_t wakeups);

    // The report's rows as CSV: a header line, then one line per row; no line feed after the last.
    static std::string exportReportCSV(const ResourceUsageReport& report);

    // A copy of the history held in memory, by hour start.
    std::map<std::int64_t, SystemHourlyUsageBucket> bucketsByHour() const;

    // The file's text: compact JSON, version 1, buckets by ascending hour. None when a figure cannot be
    // written (a NaN or infinity).
    static std::optional<std::string> encodeHistory(const std::map<std::int64_t, SystemHourlyUsageBucket>& buckets);

    // The buckets of a file's text whose hour starts no earlier than 24 hours before `currentHourStart`
    // (later hours are kept too); a later bucket of the same hour replaces an earlier one. Text that
    // does not decode whole gives an empty history.
    static std::map<std::int64_t, SystemHourlyUsageBucket> decodeHistory(std::string_view text,
                                                                         std::int64_t currentHourStart);

private:
    struct PreviousPIDCounters {
        std::int64_t diskReadBytes = 0;
        std::int64_t diskWriteBytes = 0;
        std::uint64_t energyWakeups = 0;
        std::uint64_t seenInRecording = 0; // the last recording whose snapshot held the pid
    };

    // One app's share of one snapshot. Kept from one recording to the next while the app runs, so
    // the apps of a steady desktop are not keyed and allocated afresh at every refresh; a sample
    // counts only in the recording that last set it up.
    struct AppSample {
        std::string displayName;
        std::optional<std::string> bundleIdentifier;
        std::string primaryPath;
        double cpuPercent = 0;
        std::int64_t memoryBytes = 0;
        std::int64_t diskReadDelta = 0;
        std::int64_t diskWriteDelta = 0;
        std::uint64_t wakeupDelta = 0;
        std::int64_t processCount = 0;
        std::uint64_t recording = 0; // the recording it belongs to
        std::string nameRoot;        // the bundle path `rootName` was made from
        std::string rootName;        // that bundle's name (empty when the path names none)

        // Set up for `process` as the app's first process in recording `inRecording`.
        void restart(const ProcessEntry& process, std::uint64_t inRecording);
    };

    void loadFromDisk();
    void persistLocked();
    void recordLocked(const ProcessSnapshot& snapshot, std::optional<double> overrideDeltaSeconds);
    void pruneOldBucketsLocked(Date referenceDate);

    ResourceUsageReport buildHistoryReport(UsageTimeRange range, UsageMetricFocus focus,
                                           const std::vector<ProcessEntry>& currentProcesses, Date referenceDate) const;
    ResourceUsageReport buildKernelCumulativeReport(UsageMetricFocus focus,
                                                    const std::vector<ProcessEntry>& currentProcesses,
                                                    Date referenceDate) const;

    using RowOrder = bool (*)(const AppUsageSummary&, const AppUsageSummary&);
    static RowOrder comparator(UsageMetricFocus focus);

    Clock now_;
    PhysicalMemory physicalMemory_;
    std::filesystem::path storageURL_; // fixed at creation

    mutable std::mutex lock_; // guards every field below after creation
    std::map<std::int64_t, SystemHourlyUsageBucket> bucketsByHour_;
    // Each hour's bucket as last written, by hour start; an hour recorded into since is left out and
    // encoded again at the next write.
    std::map<std::int64_t, std::string> encodedHours_;
    std::unordered_map<std::int32_t, PreviousPIDCounters> previousCountersByPID_;
    std::unordered_map<std::string, AppSample> appSamples_; // by app key: the apps of the latest recording
    std::string appKey_;                                    // room for one process's app key
    std::uint64_t recordings_ = 0;                          // snapshots recorded so far
    std::optional<Date> lastSampleTimestamp_;
    std::optional<Date> lastFlushTimestamp_; // none stands for the distant past: the next recording writes
};

} // namespace zorv
