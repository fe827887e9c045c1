#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zorv {
namespace {

constexpr std::int64_t secondsPerHour = 3600;

// Counters and byte sums add with wrap-around: a runaway figure must never be undefined behaviour.
std::int64_t wrappingAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

// The rise of a cumulative counter since the last snapshot; a counter that went down (a reused pid,
// a reset) counts nothing.
std::int64_t increase(std::int64_t current, std::int64_t previous) {
    if (current < previous) {
        return 0;
    }
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(current) - static_cast<std::uint64_t>(previous));
}

std::uint64_t increase(std::uint64_t current, std::uint64_t previous) {
    return current < previous ? 0 : current - previous;
}

std::string primaryPathOf(const ProcessEntry& process) {
    if (auto root = process.rootAppBundlePath()) {
        return *root;
    }
    if (process.bundlePath && !process.bundlePath->empty()) {
        return *process.bundlePath;
    }
    return process.executablePath;
}

// One app's share of one snapshot.
struct GroupedSample {
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::string primaryPath;
    double cpuPercent = 0;
    std::int64_t memoryBytes = 0;
    std::int64_t diskReadDelta = 0;
    std::int64_t diskWriteDelta = 0;
    std::uint64_t wakeupDelta = 0;
    std::int64_t processCount = 0;
};

} // namespace

ResourceUsageHistoryStore::ResourceUsageHistoryStore(std::optional<std::filesystem::path> storageURL, Clock now)
    : now_(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); })),
      storageURL_(storageURL ? std::move(*storageURL) : defaultStorageURL()) {
    loadFromDisk();
}

std::filesystem::path ResourceUsageHistoryStore::defaultStorageURL() {
    // The folder is made by the first write, not here.
    return platform::paths::applicationSupport() / folderName / fileName;
}

std::int64_t ResourceUsageHistoryStore::hourBucketStart(Date date) {
    const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    return seconds - seconds % secondsPerHour;
}

std::map<std::int64_t, SystemHourlyUsageBucket> ResourceUsageHistoryStore::bucketsByHour() const {
    std::lock_guard guard(lock_);
    return bucketsByHour_;
}

// ---------------------------------------------------------------------------------------------
// The file

std::optional<std::string>
ResourceUsageHistoryStore::encodeHistory(const std::map<std::int64_t, SystemHourlyUsageBucket>& buckets) {
    PersistedUsageHistoryPayload payload;
    payload.version = 1;
    payload.buckets.reserve(buckets.size());
    for (const auto& [hour, bucket] : buckets) { // the map keeps them by ascending hour
        payload.buckets.push_back(bucket);
    }
    return json::encode(json::Json(payload), json::JsonStyle::compact);
}

std::map<std::int64_t, SystemHourlyUsageBucket>
ResourceUsageHistoryStore::decodeHistory(std::string_view text, std::int64_t currentHourStart) {
    std::map<std::int64_t, SystemHourlyUsageBucket> buckets;
    auto payload = json::decode<PersistedUsageHistoryPayload>(text);
    if (!payload) {
        return buckets;
    }
    const std::int64_t oldestKept = currentHourStart - maxRetentionHours * secondsPerHour;
    for (auto& bucket : payload->buckets) {
        // No upper bound: hours after the current one (a clock set back) are kept.
        if (bucket.hourStartEpoch >= oldestKept) {
            buckets[bucket.hourStartEpoch] = std::move(bucket);
        }
    }
    return buckets;
}

void ResourceUsageHistoryStore::loadFromDisk() {
    auto text = platform::files::read(storageURL_);
    if (!text) {
        return;
    }
    bucketsByHour_ = decodeHistory(*text, hourBucketStart(now_()));
}

void ResourceUsageHistoryStore::persistLocked() {
    // The folder is attempted on its own; the atomic write below makes it again if this failed.
    (void)platform::files::createFolders(storageURL_.parent_path(),
                                         std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    auto text = encodeHistory(bucketsByHour_);
    if (!text) {
        return; // a figure that cannot be written: the previous file stays
    }
    (void)platform::files::writeAtomically(storageURL_, *text);
}

// ---------------------------------------------------------------------------------------------
// Recording

void ResourceUsageHistoryStore::recordSnapshot(const ProcessSnapshot& snapshot,
                                               std::optional<double> overrideDeltaSeconds) {
    std::lock_guard guard(lock_);
    recordLocked(snapshot, overrideDeltaSeconds);
}

void ResourceUsageHistoryStore::flushToDisk() {
    std::lock_guard guard(lock_);
    persistLocked();
    lastFlushTimestamp_ = now_();
}

void ResourceUsageHistoryStore::clearHistory() {
    std::lock_guard guard(lock_);
    bucketsByHour_.clear();
    previousCountersByPID_.clear();
    lastSampleTimestamp_.reset();
    persistLocked();
}

void ResourceUsageHistoryStore::recordLocked(const ProcessSnapshot& snapshot,
                                             std::optional<double> overrideDeltaSeconds) {
    const Date timestamp = snapshot.timestamp;
    const double now = secondsSince1970(timestamp);

    // After a long pause the counters say nothing about this interval.
    if (lastSampleTimestamp_ && now - secondsSince1970(*lastSampleTimestamp_) > 300) {
        previousCountersByPID_.clear();
    }

    double interval = 2.0;
    if (overrideDeltaSeconds) {
        const double given = *overrideDeltaSeconds;
        interval = (std::isnan(given) || given >= 60) ? 60 : std::max(given, 0.25);
    } else if (lastSampleTimestamp_) {
        const double elapsed = now - secondsSince1970(*lastSampleTimestamp_);
        // A snapshot older than the previous one counts the least.
        interval = elapsed >= 10 ? 10 : std::max(elapsed, 0.5);
    }
    lastSampleTimestamp_ = timestamp;

    const std::int64_t hour = hourBucketStart(timestamp);
    SystemHourlyUsageBucket bucket;
    if (auto found = bucketsByHour_.find(hour); found != bucketsByHour_.end()) {
        bucket = std::move(found->second);
    } else {
        bucket.hourStartEpoch = hour;
    }

    std::unordered_set<std::int32_t> livePIDs;
    std::unordered_map<std::string, GroupedSample> samples;
    double totalCPUPercent = 0;
    std::int64_t totalReads = 0;
    std::int64_t totalWrites = 0;
    std::uint64_t totalWakeups = 0;

    for (const auto& process : snapshot.processes) {
        livePIDs.insert(process.pid);

        // A process contributes no disk or wake-up figures in the first snapshot that holds it.
        std::int64_t readDelta = 0;
        std::int64_t writeDelta = 0;
        std::uint64_t wakeupDelta = 0;
        if (auto previous = previousCountersByPID_.find(process.pid); previous != previousCountersByPID_.end()) {
            readDelta = increase(process.diskReadBytes, previous->second.diskReadBytes);
            writeDelta = increase(process.diskWriteBytes, previous->second.diskWriteBytes);
            wakeupDelta = increase(process.energyWakeups, previous->second.energyWakeups);
        }
        previousCountersByPID_[process.pid] = {process.diskReadBytes, process.diskWriteBytes, process.energyWakeups};

        totalReads = wrappingAdd(totalReads, readDelta);
        totalWrites = wrappingAdd(totalWrites, writeDelta);
        totalWakeups += wakeupDelta;
        totalCPUPercent += process.cpuPercent;

        auto [entry, isNew] = samples.try_emplace(process.logicalAppKey());
        GroupedSample& sample = entry->second;
        if (isNew) {
            sample.displayName = process.logicalAppName();
            sample.bundleIdentifier = process.bundleIdentifier;
            sample.primaryPath = primaryPathOf(process);
        }
        if (!sample.bundleIdentifier && process.bundleIdentifier) {
            sample.bundleIdentifier = process.bundleIdentifier;
        }
        if (sample.primaryPath.empty()) {
            sample.primaryPath = primaryPathOf(process);
        }
        sample.cpuPercent += process.cpuPercent;
        sample.memoryBytes = wrappingAdd(sample.memoryBytes, process.memoryBytes);
        sample.diskReadDelta = wrappingAdd(sample.diskReadDelta, readDelta);
        sample.diskWriteDelta = wrappingAdd(sample.diskWriteDelta, writeDelta);
        sample.wakeupDelta += wakeupDelta;
        sample.processCount += 1;
    }

    std::erase_if(previousCountersByPID_, [&](const auto& item) { return !livePIDs.contains(item.first); });

    const std::int64_t usedMemory = snapshot.usedMemoryBytes;
    bucket.sumSystemCPUPercent += totalCPUPercent;
    bucket.peakSystemCPUPercent = std::max(bucket.peakSystemCPUPercent, totalCPUPercent);
    bucket.sumSystemMemoryBytes += static_cast<double>(usedMemory);
    bucket.peakSystemMemoryBytes = std::max(bucket.peakSystemMemoryBytes, usedMemory);
    bucket.totalDiskReadBytes = wrappingAdd(bucket.totalDiskReadBytes, totalReads);
    bucket.totalDiskWriteBytes = wrappingAdd(bucket.totalDiskWriteBytes, totalWrites);
    bucket.totalEnergyWakeups += totalWakeups;
    bucket.sampleCount += 1; // an empty snapshot still counts as a sample
    bucket.observedSeconds += interval;

    for (auto& [key, sample] : samples) {
        auto [entry, isNew] = bucket.apps.try_emplace(key);
        AppHourlyUsageBucket& app = entry->second;
        if (isNew) {
            app.appKey = key;
            app.displayName = sample.displayName;
            app.bundleIdentifier = sample.bundleIdentifier;
            app.primaryPath = sample.primaryPath;
        }
        app.displayName = sample.displayName;
        if (sample.bundleIdentifier) {
            app.bundleIdentifier = sample.bundleIdentifier;
        }
        if (!sample.primaryPath.empty()) {
            app.primaryPath = sample.primaryPath;
        }
        const double cpu = sample.cpuPercent;
        const auto memory = static_cast<double>(sample.memoryBytes);
        app.cpuCoreSeconds += interval * cpu / 100;
        app.sumCPUPercent += cpu;
        app.peakCPUPercent = std::max(app.peakCPUPercent, cpu);
        app.sumMemoryBytes += memory;
        app.memoryByteSeconds += interval * memory;
        app.peakMemoryBytes = std::max(app.peakMemoryBytes, sample.memoryBytes);
        app.diskReadBytes = wrappingAdd(app.diskReadBytes, sample.diskReadDelta);
        app.diskWriteBytes = wrappingAdd(app.diskWriteBytes, sample.diskWriteDelta);
        app.energyWakeups += sample.wakeupDelta;
        app.sampleCount += 1;
        app.activeSeconds += interval;
        app.maxProcessCount = std::max(app.maxProcessCount, sample.processCount);
        app.lastSeenEpoch = now;
    }

    bucketsByHour_[hour] = std::move(bucket);
    pruneOldBucketsLocked(timestamp);

    // Measured in snapshot time, so a burst of snapshots writes the file at most every 25 s.
    if (!lastFlushTimestamp_ || now - secondsSince1970(*lastFlushTimestamp_) >= flushIntervalSeconds) {
        persistLocked();
        lastFlushTimestamp_ = timestamp;
    }
}

void ResourceUsageHistoryStore::pruneOldBucketsLocked(Date referenceDate) {
    const std::int64_t oldestKept = hourBucketStart(referenceDate) - maxRetentionHours * secondsPerHour;
    bucketsByHour_.erase(bucketsByHour_.begin(), bucketsByHour_.lower_bound(oldestKept));
}

} // namespace zorv
