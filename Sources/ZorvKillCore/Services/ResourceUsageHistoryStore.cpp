/*
 * Keeps hourly usage totals per app and for the system, stores them as JSON and turns them into
 * ranked reports and CSV. Each snapshot goes through recordLocked, which turns cumulative counters
 * into deltas, sums processes into one sample per app, folds the samples into the snapshot's hour,
 * prunes, and persists at intervals. Functions ending in Locked take no lock, so their caller must
 * hold lock_. History reports copy the wanted hours under lock_ and calculate outside it. The
 * cumulative report reads the live process list and borrows the chart, observed time and memory
 * peak from a history report.
 */
#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"

#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/PrivateDataFolder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

namespace zorv {
namespace {

constexpr std::int64_t secondsPerHour = 3600;

// The rise of a cumulative counter since the last snapshot; a counter that went down (a reused pid,
// a reset) counts nothing.
std::int64_t increase(std::int64_t current, std::int64_t previous) {
    if (current < previous) {
        return 0;
    }
    // Subtracting as unsigned avoids signed overflow, which is undefined, should previous be
    // negative. For ordinary counters the result is the plain difference: 500 after 200 gives 300.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(current) - static_cast<std::uint64_t>(previous));
}

std::uint64_t increase(std::uint64_t current, std::uint64_t previous) {
    // The comparison has to come first, because an unsigned 5 - 8 would wrap to a number near 2^64
    // and swamp the totals.
    return current < previous ? 0 : current - previous;
}

// Falls back from the root app bundle to the process's own non-empty bundle path and then to its
// executable, so helper processes inside an app report the app's path. The result is a view and
// holds only while the entry lives unchanged.
std::string_view primaryPathViewOf(const ProcessEntry& process) {
    if (auto root = process.rootAppBundleView()) {
        return *root;
    }
    if (process.bundlePath && !process.bundlePath->empty()) {
        return *process.bundlePath;
    }
    return process.executablePath;
}

std::string primaryPathOf(const ProcessEntry& process) {
    return std::string(primaryPathViewOf(process));
}

} // namespace

// An empty callback is replaced by the system clock or the host's memory size, so both can be
// called later without a test. Loading comes last because it needs now_ for the retention limit
// and storageURL_ for the file; it takes no lock, as no other thread can know the object yet.
ResourceUsageHistoryStore::ResourceUsageHistoryStore(std::optional<std::filesystem::path> storageURL, Clock now,
                                                     PhysicalMemory physicalMemory)
    : now_(now ? std::move(now) : Clock([] { return std::chrono::system_clock::now(); })),
      physicalMemory_(physicalMemory ? std::move(physicalMemory)
                                     : PhysicalMemory([] { return platform::host::memory().totalBytes; })),
      storageURL_(storageURL ? std::move(*storageURL) : defaultStorageURL()) {
    loadFromDisk();
}

std::filesystem::path ResourceUsageHistoryStore::defaultStorageURL() {
    // The folder is made by the first write, not here.
    return platform::paths::applicationSupport() / folderName / fileName;
}

std::int64_t ResourceUsageHistoryStore::hourBucketStart(Date date) {
    const std::int64_t seconds = std::chrono::floor<std::chrono::seconds>(date.time_since_epoch()).count();
    // Cuts the time down to a multiple of 3600, which is the key of the bucket: 7325 leaves a
    // remainder of 125 and gives 7200. Hours are therefore counted in epoch time, and the local
    // time zone matters only for the chart labels.
    return seconds - seconds % secondsPerHour;
}

std::map<std::int64_t, SystemHourlyUsageBucket> ResourceUsageHistoryStore::bucketsByHour() const {
    std::lock_guard guard(lock_);
    // Returns a copy made under the lock, so the caller can read it while recording goes on.
    return bucketsByHour_;
}

// ---------------------------------------------------------------------------------------------
// The file

namespace {

// Writes one bucket's members straight into text, as the kit's encoder writes the bucket's JSON value
// (members sorted by name, compact) without building that value first: the hour being recorded into is
// written again at every save, with a member per app.
class BucketText {
public:
    // Appends to the caller's string, which must outlive this object. Nesting needs no stack:
    // first_ alone decides about the comma, because open() and close() set it to what the next
    // member at their level needs.
    explicit BucketText(std::string& out) : out_(out) {}

    void open() {
        out_ += '{';
        first_ = true;
    }
    void close() {
        out_ += '}';
        // The object just closed was a value inside another one, which thus has a member already,
        // so the next name at that level needs a comma.
        first_ = false;
    }
    void key(std::string_view name) {
        comma();
        // App keys are data and may hold quotes or backslashes, so they go through the escaping
        // that member() leaves out.
        json::appendString(out_, name);
        out_ += ':';
    }
    // A member name of the file's own: plain ASCII letters, which JSON writes as they are, so it is not
    // run through the escaping (seventeen names for each app at every save).
    void member(std::string_view plainName) {
        comma();
        out_ += '"';
        out_ += plainName;
        out_ += "\":";
    }
    void text(std::string_view name, std::string_view value) {
        member(name);
        json::appendString(out_, value);
    }
    template <typename Integer> void whole(std::string_view name, Integer value) {
        member(name);
        // The longest 64-bit number takes 20 characters with its sign, so 24 suffice.
        // std::to_chars writes no terminator; the pointer it returns marks the end of the digits.
        char buffer[24];
        out_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    }
    void real(std::string_view name, double value) {
        member(name);
        // One failed figure keeps written_ false for good, so the caller needs to ask only once at
        // the end. The append stands left of the && so that it still runs after an earlier
        // failure.
        written_ = json::appendNumber(out_, value) && written_;
    }
    // False when a figure could not be written.
    bool written() const { return written_; }

private:
    void comma() {
        if (!first_) {
            out_ += ',';
        }
        first_ = false;
    }

    std::string& out_;
    bool first_ = true;
    bool written_ = true;
};

// BucketText sorts nothing, so the order of these calls is the order in the file. A new member
// must go in at its sorted place, or the text stops matching what the kit's encoder writes. An app
// without a bundle identifier gets no such member at all, instead of a null.
void writeApp(BucketText& out, const AppHourlyUsageBucket& app) {
    out.open();
    out.real("activeSeconds", app.activeSeconds);
    out.text("appKey", app.appKey);
    if (app.bundleIdentifier) {
        out.text("bundleIdentifier", *app.bundleIdentifier);
    }
    out.real("cpuCoreSeconds", app.cpuCoreSeconds);
    out.whole("diskReadBytes", app.diskReadBytes);
    out.whole("diskWriteBytes", app.diskWriteBytes);
    out.text("displayName", app.displayName);
    out.whole("energyWakeups", app.energyWakeups);
    out.real("lastSeenEpoch", app.lastSeenEpoch);
    out.whole("maxProcessCount", app.maxProcessCount);
    out.real("memoryByteSeconds", app.memoryByteSeconds);
    out.real("peakCPUPercent", app.peakCPUPercent);
    out.whole("peakMemoryBytes", app.peakMemoryBytes);
    out.text("primaryPath", app.primaryPath);
    out.whole("sampleCount", app.sampleCount);
    out.real("sumCPUPercent", app.sumCPUPercent);
    out.real("sumMemoryBytes", app.sumMemoryBytes);
    out.close();
}

// One hour's bucket as the file holds it, none when a figure cannot be written (a NaN or infinity).
std::optional<std::string> encodeBucket(const SystemHourlyUsageBucket& bucket) {
    std::string text;
    // A size estimate to avoid repeated growth, not a limit: 40 apps reserve 256 + 40 * 512 =
    // 20736 bytes, and longer text still fits because the string grows.
    text.reserve(256 + bucket.apps.size() * 512);
    BucketText out(text);
    out.open();
    out.member("apps");
    out.open();
    for (const auto& [key, app] : bucket.apps) { // the map keeps them sorted by key
        out.key(key);
        writeApp(out, app);
    }
    out.close();
    out.whole("hourStartEpoch", bucket.hourStartEpoch);
    out.real("observedSeconds", bucket.observedSeconds);
    out.real("peakSystemCPUPercent", bucket.peakSystemCPUPercent);
    out.whole("peakSystemMemoryBytes", bucket.peakSystemMemoryBytes);
    out.whole("sampleCount", bucket.sampleCount);
    out.real("sumSystemCPUPercent", bucket.sumSystemCPUPercent);
    out.real("sumSystemMemoryBytes", bucket.sumSystemMemoryBytes);
    out.whole("totalDiskReadBytes", bucket.totalDiskReadBytes);
    out.whole("totalDiskWriteBytes", bucket.totalDiskWriteBytes);
    out.whole("totalEnergyWakeups", bucket.totalEnergyWakeups);
    out.close();
    // The text may be broken at the place of the failed figure, so the whole bucket is given up
    // instead of being written in part.
    if (!out.written()) {
        return std::nullopt;
    }
    return text;
}

// The file's text around the buckets' texts (in ascending hour): the payload's encoding with an empty
// list, the texts put in its place, so the text is exactly the one the whole payload encodes to.
std::optional<std::string> encodeAround(const std::vector<const std::string*>& bucketTexts) {
    PersistedUsageHistoryPayload empty;
    empty.version = 1;
    auto text = json::encode(json::Json(empty), json::JsonStyle::compact);
    // A failed encoding is treated like a missing list: both give npos and end in no text.
    const std::size_t list = text ? text->find("[]") : std::string::npos;
    if (list == std::string::npos) {
        return std::nullopt;
    }
    std::string joined;
    for (const std::string* bucket : bucketTexts) {
        // An empty joined means that no bucket was added yet. This works because a bucket's text
        // is never empty; it has at least its braces.
        joined += joined.empty() ? "" : ",";
        joined += *bucket;
    }
    // The position after the opening bracket lies between the two, so texts A and B turn [] into
    // [A,B], and no buckets leave it as [].
    text->insert(list + 1, joined);
    return text;
}

} // namespace

std::optional<std::string>
ResourceUsageHistoryStore::encodeHistory(const std::map<std::int64_t, SystemHourlyUsageBucket>& buckets) {
    std::vector<std::string> texts;
    texts.reserve(buckets.size());
    for (const auto& [hour, bucket] : buckets) { // the map keeps them by ascending hour
        auto text = encodeBucket(bucket);
        if (!text) {
            // One bucket that cannot be written voids the whole history text, just as it stops the
            // write in persistLocked.
            return std::nullopt;
        }
        texts.push_back(std::move(*text));
    }
    // Pointers are taken once texts is complete, so that no later push_back can move the strings
    // they point to.
    std::vector<const std::string*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(&text);
    }
    return encodeAround(pointers);
}

std::map<std::int64_t, SystemHourlyUsageBucket>
ResourceUsageHistoryStore::decodeHistory(std::string_view text, std::int64_t currentHourStart) {
    std::map<std::int64_t, SystemHourlyUsageBucket> buckets;
    // Outside its strings JSON is ASCII, so this repairs exactly the stored names.
    const auto repaired = text::repairUtf8(text);
    auto payload = json::decode<PersistedUsageHistoryPayload>(std::string_view(repaired));
    // Text that does not decode gives an empty history instead of an error, so recording starts
    // afresh.
    if (!payload) {
        return buckets;
    }
    const std::int64_t oldestKept = currentHourStart - maxRetentionHours * secondsPerHour;
    for (auto& bucket : payload->buckets) {
        // No upper bound: hours after the current one (a clock set back) are kept.
        if (bucket.hourStartEpoch >= oldestKept) {
            // When the file holds the same hour twice, the later bucket replaces the earlier one;
            // their figures are not added.
            buckets[bucket.hourStartEpoch] = std::move(bucket);
        }
    }
    return buckets;
}

void ResourceUsageHistoryStore::loadFromDisk() {
    // Read only from a folder of this user, never through a link, never waiting on a FIFO: anything
    // else in the file's place is a damaged history, which the next write replaces.
    auto opening = platform::PrivateDataFolder::openForReading(storageURL_.parent_path());
    // Without a readable folder the history simply starts empty, and the constructor still
    // succeeds.
    if (!opening.folder) {
        return;
    }
    auto reading = opening.folder->read(storageURL_.filename().string(), maxFileBytes);
    if (reading.status != platform::PrivateDataFolder::ReadStatus::ok) {
        return;
    }
    // Only the buckets are filled here. encodedHours_ stays empty, so the first write after a
    // start encodes each kept hour once.
    bucketsByHour_ = decodeHistory(reading.contents, hourBucketStart(now_()));
}

// Needs lock_ held. The complete text is made before the folder is opened, so a failed encoding
// cannot touch the file. encodedHours_ keeps the text of each hour between writes, which is right
// only as long as whoever changes a bucket also erases its entry there, as recordLocked does;
// otherwise the old figures would be written again.
void ResourceUsageHistoryStore::persistLocked() {
    // Only the hours recorded into since the last write are encoded again: a day of history is mostly
    // hours that are over.
    std::erase_if(encodedHours_, [this](const auto& hour) { return !bucketsByHour_.contains(hour.first); });
    std::vector<const std::string*> texts;
    texts.reserve(bucketsByHour_.size());
    for (const auto& [hour, bucket] : bucketsByHour_) {
        auto encoded = encodedHours_.find(hour);
        if (encoded == encodedHours_.end()) {
            auto text = encodeBucket(bucket);
            if (!text) {
                return; // a figure that cannot be written: the previous file stays
            }
            encoded = encodedHours_.emplace(hour, std::move(*text)).first;
        }
        // These pointers lead into encodedHours_ while the loop may still add to it, so its
        // container must be one that keeps its values in place when it grows.
        texts.push_back(&encoded->second);
    }
    auto text = encodeAround(texts);
    if (!text) {
        return;
    }
    auto opening = platform::PrivateDataFolder::openForWriting(storageURL_.parent_path());
    if (!opening.folder) {
        return; // a folder that is not this user's own is neither read nor written
    }
    (void)opening.folder->replace(storageURL_.filename().string(), *text);
}

// ---------------------------------------------------------------------------------------------
// Recording

void ResourceUsageHistoryStore::recordSnapshot(const ProcessSnapshot& snapshot,
                                               std::optional<double> overrideDeltaSeconds) {
    // The lock is held through the whole recording, including the file write that may follow, so
    // other callers wait for that write.
    std::lock_guard guard(lock_);
    recordLocked(snapshot, overrideDeltaSeconds);
}

void ResourceUsageHistoryStore::flushToDisk() {
    std::lock_guard guard(lock_);
    persistLocked();
    // An explicit flush counts as the latest write, so the next periodic one waits a full interval
    // from here.
    lastFlushTimestamp_ = now_();
}

// Besides the buckets this drops what links one snapshot to the next. The following snapshot is
// then treated as the first: it brings no disk or wake-up deltas and counts the default interval.
// The empty history is written at once, or the old file would bring the cleared hours back at the
// next start.
void ResourceUsageHistoryStore::clearHistory() {
    std::lock_guard guard(lock_);
    bucketsByHour_.clear();
    encodedHours_.clear();
    previousCountersByPID_.clear();
    appSamples_.clear();
    lastSampleTimestamp_.reset();
    persistLocked();
}

void ResourceUsageHistoryStore::AppSample::restart(const ProcessEntry& process, std::uint64_t inRecording) {
    // What an earlier process summed is left behind. The texts are written over the ones kept, so an
    // app whose names stay the same allocates nothing; its name is the bundle's, as `logicalAppName`
    // gives it, made again only when the bundle path changes.
    if (const auto root = process.rootAppBundleView()) {
        // nameRoot holds the bundle path that rootName was made from, so an equal path can reuse
        // the name. The test for empty makes the name at least once for a fresh sample.
        if (nameRoot.empty() || nameRoot != *root) {
            nameRoot.assign(*root);
            rootName = ProcessEntry::bundleName(*root);
        }
        // A bundle path that yields no name falls back to the name of the process.
        displayName = rootName.empty() ? process.name : rootName;
    } else {
        displayName = process.name;
    }
    bundleIdentifier = process.bundleIdentifier;
    primaryPath.assign(primaryPathViewOf(process));
    cpuPercent = 0;
    memoryBytes = 0;
    diskReadDelta = 0;
    diskWriteDelta = 0;
    wakeupDelta = 0;
    processCount = 0;
    // Marks the sample as begun for this snapshot, so the app's further processes add to it
    // instead of resetting it.
    recording = inRecording;
}

// Needs lock_ held. It works in two passes, processes into appSamples_ and then samples into the
// bucket, so that an app's peaks are those of its processes together: two processes at 30 and 40
// percent give a peak of 70, not 40. An app also counts one sample per snapshot, however many
// processes it has.
void ResourceUsageHistoryStore::recordLocked(const ProcessSnapshot& snapshot,
                                             std::optional<double> overrideDeltaSeconds) {
    const Date timestamp = snapshot.timestamp;
    const double now = secondsSince1970(timestamp);

    // After a long pause the counters say nothing about this interval.
    if (lastSampleTimestamp_ && now - secondsSince1970(*lastSampleTimestamp_) > 300) {
        // With the counters gone, each process is treated as seen for the first time, so this
        // snapshot adds no disk or wake-up figures. Its CPU and memory readings are still
        // recorded, as they need no earlier value.
        previousCountersByPID_.clear();
    }

    // The time this snapshot stands for, by which CPU and memory are weighted below. With no given
    // value and no earlier snapshot it is taken as 2 seconds.
    double interval = 2.0;
    if (overrideDeltaSeconds) {
        const double given = *overrideDeltaSeconds;
        // A given interval is held between 0.25 and 60 seconds: 0.1 becomes 0.25 and 90 becomes
        // 60. NaN is tested by name because comparisons with it are false and would let it through
        // into the sums.
        interval = (std::isnan(given) || given >= 60) ? 60 : std::max(given, 0.25);
    } else if (lastSampleTimestamp_) {
        const double elapsed = now - secondsSince1970(*lastSampleTimestamp_);
        // A snapshot older than the previous one counts the least.
        interval = elapsed >= 10 ? 10 : std::max(elapsed, 0.5);
    }
    // Must come after the interval and the pause test, which both need the previous timestamp.
    lastSampleTimestamp_ = timestamp;

    const std::int64_t hour = hourBucketStart(timestamp);
    SystemHourlyUsageBucket bucket;
    if (auto found = bucketsByHour_.find(hour); found != bucketsByHour_.end()) {
        // The bucket is moved out and put back after both passes. Until then the map holds only an
        // emptied one for this hour, so nothing in between may read bucketsByHour_ or return
        // early.
        bucket = std::move(found->second);
    } else {
        bucket.hourStartEpoch = hour;
    }

    // A running number for this snapshot. Counters and samples touched in the loop carry it, and
    // whatever still has an older number afterwards belongs to a process or app that is gone.
    const std::uint64_t recording = ++recordings_;
    double totalCPUPercent = 0;
    std::int64_t totalReads = 0;
    std::int64_t totalWrites = 0;
    std::uint64_t totalWakeups = 0;

    for (const auto& process : snapshot.processes) {
        // A process contributes no disk or wake-up figures in the first snapshot that holds it.
        std::int64_t readDelta = 0;
        std::int64_t writeDelta = 0;
        std::uint64_t wakeupDelta = 0;
        // One lookup both finds the earlier counters and makes the entry for a new pid; the flag
        // is true only when it was made now.
        auto [previous, isFirst] = previousCountersByPID_.try_emplace(process.pid);
        if (!isFirst) {
            readDelta = increase(process.diskReadBytes, previous->second.diskReadBytes);
            writeDelta = increase(process.diskWriteBytes, previous->second.diskWriteBytes);
            wakeupDelta = increase(process.energyWakeups, previous->second.energyWakeups);
        }
        // Stored even when a counter went down, so the next rise is measured from the new value:
        // readings of 900, 200 and 260 count 0 and then 60.
        previous->second = {process.diskReadBytes, process.diskWriteBytes, process.energyWakeups, recording};

        // Disk totals are signed, where overflow is undefined, so they stop at the limit. The
        // wake-up totals are unsigned and are added plainly.
        totalReads = saturatingAdd(totalReads, readDelta);
        totalWrites = saturatingAdd(totalWrites, writeDelta);
        totalWakeups += wakeupDelta;
        totalCPUPercent += process.cpuPercent;

        // The key is written into a string kept between calls, which spares a new one per process.
        // It is overwritten by the next process; the map takes its own copy when the key is new.
        process.logicalAppKey(appKey_);
        AppSample& sample = appSamples_.try_emplace(appKey_).first->second;
        // True for the app's first process in this snapshot, which also provides the name. A
        // sample left from the previous snapshot is reset here instead of being made anew.
        if (sample.recording != recording) {
            sample.restart(process, recording);
        }
        // The first process may lack an identifier, so the first one in list order that has it
        // fills the gap; later ones do not replace it.
        if (!sample.bundleIdentifier && process.bundleIdentifier) {
            sample.bundleIdentifier = process.bundleIdentifier;
        }
        if (sample.primaryPath.empty()) {
            sample.primaryPath.assign(primaryPathViewOf(process));
        }
        sample.cpuPercent += process.cpuPercent;
        sample.memoryBytes = saturatingAdd(sample.memoryBytes, process.memoryBytes);
        sample.diskReadDelta = saturatingAdd(sample.diskReadDelta, readDelta);
        sample.diskWriteDelta = saturatingAdd(sample.diskWriteDelta, writeDelta);
        sample.wakeupDelta += wakeupDelta;
        sample.processCount += 1;
    }

    // A pid missing from this snapshot loses its counters. Should the number return later, it
    // starts as a first sighting and is not compared with the earlier process.
    std::erase_if(previousCountersByPID_,
                  [recording](const auto& item) { return item.second.seenInRecording != recording; });
    // The samples of apps gone since the last snapshot go, so the samples kept follow the apps that run.
    std::erase_if(appSamples_, [recording](const auto& item) { return item.second.recording != recording; });

    const std::int64_t usedMemory = snapshot.usedMemoryBytes;
    // Sums are stored together with the sample count, and the average is formed only in the
    // report: readings of 40 and 60 give 100 over 2 samples, so 50. Peaks are kept as the greatest
    // single snapshot.
    bucket.sumSystemCPUPercent += totalCPUPercent;
    bucket.peakSystemCPUPercent = std::max(bucket.peakSystemCPUPercent, totalCPUPercent);
    bucket.sumSystemMemoryBytes += static_cast<double>(usedMemory);
    bucket.peakSystemMemoryBytes = std::max(bucket.peakSystemMemoryBytes, usedMemory);
    bucket.totalDiskReadBytes = saturatingAdd(bucket.totalDiskReadBytes, totalReads);
    bucket.totalDiskWriteBytes = saturatingAdd(bucket.totalDiskWriteBytes, totalWrites);
    bucket.totalEnergyWakeups += totalWakeups;
    bucket.sampleCount = saturatingAdd(bucket.sampleCount, 1); // an empty snapshot still counts as a sample
    bucket.observedSeconds += interval;

    for (const auto& [key, sample] : appSamples_) {
        auto [entry, isNew] = bucket.apps.try_emplace(key);
        AppHourlyUsageBucket& app = entry->second;
        if (isNew) {
            app.appKey = key;
            app.displayName = sample.displayName;
            app.bundleIdentifier = sample.bundleIdentifier;
            app.primaryPath = sample.primaryPath;
        }
        // The newest name replaces the stored one, whereas a missing identifier or an empty path
        // leaves what an earlier snapshot had recorded.
        app.displayName = sample.displayName;
        if (sample.bundleIdentifier) {
            app.bundleIdentifier = sample.bundleIdentifier;
        }
        if (!sample.primaryPath.empty()) {
            app.primaryPath = sample.primaryPath;
        }
        const double cpu = sample.cpuPercent;
        const auto memory = static_cast<double>(sample.memoryBytes);
        // The percentage is per core, so it can exceed 100: 150 percent over 2 seconds adds 2 *
        // 150 / 100 = 3 core-seconds.
        app.cpuCoreSeconds += interval * cpu / 100;
        app.sumCPUPercent += cpu;
        app.peakCPUPercent = std::max(app.peakCPUPercent, cpu);
        app.sumMemoryBytes += memory;
        // Weighted by time for the memory share, unlike the plain sum above, which serves the
        // average per sample: 100 bytes held for 2 seconds add 200 here.
        app.memoryByteSeconds += interval * memory;
        app.peakMemoryBytes = std::max(app.peakMemoryBytes, sample.memoryBytes);
        app.diskReadBytes = saturatingAdd(app.diskReadBytes, sample.diskReadDelta);
        app.diskWriteBytes = saturatingAdd(app.diskWriteBytes, sample.diskWriteDelta);
        app.energyWakeups += sample.wakeupDelta;
        app.sampleCount = saturatingAdd(app.sampleCount, 1);
        app.activeSeconds += interval;
        app.maxProcessCount = std::max(app.maxProcessCount, sample.processCount);
        app.lastSeenEpoch = now;
    }

    bucketsByHour_[hour] = std::move(bucket);
    // The cached text of this hour no longer matches its bucket, so it is dropped and the next
    // write encodes it again.
    encodedHours_.erase(hour);
    // Runs after the bucket is back in the map and before the write, so that hours past the limit
    // do not reach the file.
    pruneOldBucketsLocked(timestamp);

    // Measured in snapshot time, so a burst of snapshots writes the file at most every 25 s.
    if (!lastFlushTimestamp_ || now - secondsSince1970(*lastFlushTimestamp_) >= flushIntervalSeconds) {
        persistLocked();
        lastFlushTimestamp_ = timestamp;
    }
}

void ResourceUsageHistoryStore::pruneOldBucketsLocked(Date referenceDate) {
    // The hour exactly at the limit is kept, as in decodeHistory. Were the limit 2 hours, a
    // current hour of 36000 would give 36000 - 7200 = 28800, leaving 28800, 32400 and 36000. Hours
    // after the reference date stay too.
    const std::int64_t oldestKept = hourBucketStart(referenceDate) - maxRetentionHours * secondsPerHour;
    bucketsByHour_.erase(bucketsByHour_.begin(), bucketsByHour_.lower_bound(oldestKept));
}

// ---------------------------------------------------------------------------------------------
// Reports

namespace {

// Half away from zero; figures beyond the 64-bit range are held at its ends and NaN reads as 0.
std::int64_t roundedToInt64(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double rounded = std::round(value);
    // The bound is 2^63, which a double holds exactly while the largest 64-bit integer, one less,
    // it does not. Hence >= here and < below, where -2^63 itself still fits. Converting a value
    // outside the range would be undefined.
    if (rounded >= 9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (rounded < -9223372036854775808.0) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(rounded);
}

// The caller must make sure that whole is not 0. A part of 3 in 12 gives 25.
double percentOf(double part, double whole) {
    return part / whole * 100;
}

// "HH:00" of the hour start in the local time zone.
std::string hourLabel(std::int64_t hourStart) {
    const auto time = static_cast<std::time_t>(hourStart);
    std::tm local{};
    int hour = 0;
    // localtime_r need not read the time zone setting by itself, which is why the report calls
    // tzset before making labels.
    if (localtime_r(&time, &local) != nullptr) {
        hour = local.tm_hour;
    } else {
        // The fallback is the UTC hour. Adding a day before the second remainder keeps times
        // before 1970 in range: -3600 becomes 82800, which is hour 23.
        hour = static_cast<int>(((hourStart % 86'400) + 86'400) % 86'400 / secondsPerHour);
    }
    std::string label = "00:00";
    // Both digits are replaced in place, so 7 gives 07:00. The hour must be from 0 to 23.
    label[0] = static_cast<char>('0' + hour / 10);
    label[1] = static_cast<char>('0' + hour % 10);
    return label;
}

// The live processes' pids by app key, each list in process-list order.
std::unordered_map<std::string, std::vector<std::int32_t>> livePIDsByKey(const std::vector<ProcessEntry>& processes) {
    std::unordered_map<std::string, std::vector<std::int32_t>> pids;
    for (const auto& process : processes) {
        pids[process.logicalAppKey()].push_back(process.pid);
    }
    return pids;
}

// "%.2f" without the process locale.
std::string fixed2(double value) {
    // The largest double has 309 digits before the point; with sign, point and two decimals that
    // makes 313 characters, so the buffer holds any value.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

bool differBeyondTolerance(double a, double b) {
    // Figures this close count as a tie and let the second sort key decide: 10.0004 and 10 are
    // equal here, 10.002 and 10 are not.
    return std::fabs(a - b) > 0.001;
}

} // namespace

double ResourceUsageHistoryStore::computeEnergyScore(double cpuCoreSeconds, std::uint64_t wakeups) {
    // A core-second weighs 10 points and 500 wake-ups one point: 12 core-seconds with 1000
    // wake-ups score 120 + 2 = 122. Since the formula is linear, the scores of all apps add up to
    // the score of their summed figures, which the energy shares depend on.
    return cpuCoreSeconds * 10 + static_cast<double>(wakeups) / 500;
}

ResourceUsageReport ResourceUsageHistoryStore::buildTopReport(UsageMetricFocus focus,
                                                              const std::vector<ProcessEntry>& currentProcesses,
                                                              Date referenceDate) const {
    constexpr double leastObservedSeconds = 30;
    auto report = buildReport(UsageTimeRange::last24h, focus, currentProcesses, referenceDate);
    // With under 30 seconds of observation the ranking would rest on a handful of readings, so the
    // counters of the running processes are used instead. The range field of the returned report
    // tells which of the two it is.
    if (report.observedSeconds < leastObservedSeconds) {
        report = buildReport(UsageTimeRange::kernelCumulative, focus, currentProcesses, referenceDate);
    }
    return report;
}

ResourceUsageReport ResourceUsageHistoryStore::buildReport(UsageTimeRange range, UsageMetricFocus focus,
                                                           const std::vector<ProcessEntry>& currentProcesses,
                                                           Date referenceDate) const {
    if (range == UsageTimeRange::kernelCumulative) {
        return buildKernelCumulativeReport(focus, currentProcesses, referenceDate);
    }
    return buildHistoryReport(range, focus, currentProcesses, referenceDate);
}

ResourceUsageReport ResourceUsageHistoryStore::buildHistoryReport(UsageTimeRange range, UsageMetricFocus focus,
                                                                  const std::vector<ProcessEntry>& currentProcesses,
                                                                  Date referenceDate) const {
    const std::int64_t physicalMemory = physicalMemory_();
    const std::int64_t lastHour = hourBucketStart(referenceDate);
    // The window includes the current hour, so it starts one hour less than its length before it:
    // a 24-hour window begins 86400 - 3600 = 82800 seconds earlier.
    const std::int64_t firstHour = lastHour - (windowHours(range) * secondsPerHour - secondsPerHour);

    std::map<std::int64_t, SystemHourlyUsageBucket> window;
    {
        std::lock_guard guard(lock_);
        // Takes the hours from firstHour to lastHour, both included. Only this copy needs the
        // lock, so a long report does not hold up recording.
        window.insert(bucketsByHour_.lower_bound(firstHour), bucketsByHour_.upper_bound(lastHour));
    }

    // Labels follow the time zone as it is now, also when it changed since the last report.
    tzset();

    ResourceUsageReport report;
    report.range = range;
    report.generatedAt = referenceDate;
    report.hostPhysicalMemoryBytes = physicalMemory;

    // One accumulator per app, in the order the apps first appear from the oldest hour on.
    std::vector<AppHourlyUsageBucket> accumulators;
    // Holds positions, not pointers, because the vector moves its elements when it grows.
    std::unordered_map<std::string, std::size_t> accumulatorIndex;

    // Goes through the hours themselves instead of the stored buckets, so the chart gets a point
    // for each hour, gaps included.
    for (std::int64_t hour = firstHour; hour <= lastHour; hour += secondsPerHour) {
        HourlyChartPoint point;
        point.hourStartEpoch = hour;
        point.label = hourLabel(hour);
        auto found = window.find(hour);
        // A bucket without samples, which a file could hold, is treated as a gap. This also
        // protects the averages below from dividing by zero.
        if (found == window.end() || found->second.sampleCount < 1) {
            report.hourlyPoints.push_back(std::move(point));
            continue;
        }
        const SystemHourlyUsageBucket& bucket = found->second;
        const auto samples = static_cast<double>(bucket.sampleCount);
        // The bucket has no CPU time of its own, so the hour's core-seconds are added up from its
        // apps, while the wake-ups come from the bucket's total.
        double hourCoreSeconds = 0;
        for (const auto& [key, app] : bucket.apps) {
            hourCoreSeconds += app.cpuCoreSeconds;
        }
        point.avgCPUPercent = bucket.sumSystemCPUPercent / samples;
        point.avgMemoryBytes = roundedToInt64(bucket.sumSystemMemoryBytes / samples);
        point.totalDiskBytes = saturatingAdd(bucket.totalDiskReadBytes, bucket.totalDiskWriteBytes);
        point.energyScore = computeEnergyScore(hourCoreSeconds, bucket.totalEnergyWakeups);
        point.hasData = true;
        report.hourlyPoints.push_back(std::move(point));

        report.observedSeconds += bucket.observedSeconds;
        report.peakSystemMemoryBytes = std::max(report.peakSystemMemoryBytes, bucket.peakSystemMemoryBytes);

        for (const auto& [key, app] : bucket.apps) {
            // The size before the push is the position the new accumulator will get, so index and
            // vector agree as long as a new key is followed by exactly one push_back.
            auto [index, isNew] = accumulatorIndex.try_emplace(key, accumulators.size());
            if (isNew) {
                AppHourlyUsageBucket fresh;
                fresh.appKey = key;
                fresh.displayName = app.displayName;
                fresh.bundleIdentifier = app.bundleIdentifier;
                fresh.primaryPath = app.primaryPath;
                accumulators.push_back(std::move(fresh));
            }
            AppHourlyUsageBucket& total = accumulators[index->second];
            // Hours run from oldest to newest, so the latest name wins. An identifier or path
            // missing in a later hour does not wipe out a known one.
            total.displayName = app.displayName;
            if (app.bundleIdentifier) {
                total.bundleIdentifier = app.bundleIdentifier;
            }
            if (!app.primaryPath.empty()) {
                total.primaryPath = app.primaryPath;
            }
            total.cpuCoreSeconds += app.cpuCoreSeconds;
            total.sumCPUPercent += app.sumCPUPercent;
            total.sumMemoryBytes += app.sumMemoryBytes;
            total.memoryByteSeconds += app.memoryByteSeconds;
            total.diskReadBytes = saturatingAdd(total.diskReadBytes, app.diskReadBytes);
            total.diskWriteBytes = saturatingAdd(total.diskWriteBytes, app.diskWriteBytes);
            total.energyWakeups += app.energyWakeups;
            total.sampleCount = saturatingAdd(total.sampleCount, app.sampleCount);
            total.activeSeconds += app.activeSeconds;
            // Peaks and process counts take the greatest hour, because adding them would invent a
            // load that never occurred; the other figures are true sums.
            total.peakCPUPercent = std::max(total.peakCPUPercent, app.peakCPUPercent);
            total.peakMemoryBytes = std::max(total.peakMemoryBytes, app.peakMemoryBytes);
            total.maxProcessCount = std::max(total.maxProcessCount, app.maxProcessCount);
        }
    }

    double coreSeconds = 0;
    double memoryByteSeconds = 0;
    std::int64_t diskBytes = 0;
    double energy = 0;
    // These totals are the denominators of the shares and come from the rows themselves, so each
    // kind of share adds up to about 100 over the report.
    for (const auto& total : accumulators) {
        coreSeconds += total.cpuCoreSeconds;
        memoryByteSeconds += total.memoryByteSeconds;
        diskBytes = saturatingAdd(diskBytes, saturatingAdd(total.diskReadBytes, total.diskWriteBytes));
        energy += computeEnergyScore(total.cpuCoreSeconds, total.energyWakeups);
    }

    // Only the apps the window recorded are matched to the running processes: an empty window (a tool
    // without a history file) keys no process at all.
    const auto pidsByKey =
        accumulators.empty() ? decltype(livePIDsByKey(currentProcesses)){} : livePIDsByKey(currentProcesses);
    report.apps.reserve(accumulators.size());
    for (auto& total : accumulators) {
        AppUsageSummary row;
        // Counting at least one sample avoids a division by zero for an app read from a file with
        // a count of 0.
        const auto samples = static_cast<double>(std::max<std::int64_t>(total.sampleCount, 1));
        // The key is copied while the texts after it are moved, because the lookup of live pids
        // below still needs it.
        row.appKey = total.appKey;
        row.displayName = std::move(total.displayName);
        row.bundleIdentifier = std::move(total.bundleIdentifier);
        row.primaryPath = std::move(total.primaryPath);
        if (auto live = pidsByKey.find(total.appKey); live != pidsByKey.end()) {
            row.livePIDs = live->second;
        }
        row.isCurrentlyRunning = !row.livePIDs.empty();
        // More processes may run now than any snapshot saw: 3 recorded and 5 live give 5.
        row.maxProcessCount = std::max(total.maxProcessCount, static_cast<std::int64_t>(row.livePIDs.size()));
        row.activeSeconds = total.activeSeconds;
        row.cpuCoreSeconds = total.cpuCoreSeconds;
        // The average covers the snapshots that held the app, not the whole window: an app seen in
        // 1 of 10 snapshots at 50 percent shows 50, not 5.
        row.avgCPUPercent = total.sumCPUPercent / samples;
        row.peakCPUPercent = total.peakCPUPercent;
        row.avgMemoryBytes = roundedToInt64(total.sumMemoryBytes / samples);
        row.peakMemoryBytes = total.peakMemoryBytes;
        row.diskReadBytes = total.diskReadBytes;
        row.diskWriteBytes = total.diskWriteBytes;
        row.energyWakeups = total.energyWakeups;
        row.energyScore = computeEnergyScore(total.cpuCoreSeconds, total.energyWakeups);
        // Each share is 0 when its total is 0, so an idle system gives no NaN in the report.
        row.cpuSharePercent = coreSeconds > 0 ? percentOf(row.cpuCoreSeconds, coreSeconds) : 0;
        // Time-weighted: an app seen for a minute does not outweigh one held all hour.
        row.memorySharePercent = memoryByteSeconds > 0 ? percentOf(total.memoryByteSeconds, memoryByteSeconds) : 0;
        row.systemRAMRatioPercent = physicalMemory != 0 ? percentOf(static_cast<double>(row.avgMemoryBytes),
                                                                    static_cast<double>(physicalMemory))
                                                        : 0;
        row.diskSharePercent =
            diskBytes >= 1 ? percentOf(static_cast<double>(row.totalDiskBytes()), static_cast<double>(diskBytes)) : 0;
        row.energySharePercent = energy > 0 ? percentOf(row.energyScore, energy) : 0;
        report.apps.push_back(std::move(row));
    }
    // Rows that tie on both keys keep the order in which their apps first appeared.
    std::stable_sort(report.apps.begin(), report.apps.end(), comparator(focus));

    report.trackedAppCount = static_cast<std::int64_t>(report.apps.size());
    report.totalCPUCoreSeconds = coreSeconds;
    report.totalDiskBytes = diskBytes;
    return report;
}

ResourceUsageReport ResourceUsageHistoryStore::buildKernelCumulativeReport(
    UsageMetricFocus focus, const std::vector<ProcessEntry>& currentProcesses, Date referenceDate) const {
    // Rates the processes running now by their own cumulative counters. One pass groups them by
    // app, a second adds up the totals and a third fills the rows, since no share can be given
    // before the totals are known.
    const std::int64_t physicalMemory = physicalMemory_();

    // One row per app key, in the order the keys first appear in the process list.
    struct RawRow {
        std::string key;
        std::string name;
        std::optional<std::string> bundleID;
        std::string path;
        std::vector<std::int32_t> pids;
        double cpuSeconds = 0;
        double liveCPU = 0;
        std::int64_t memoryBytes = 0;
        std::int64_t diskRead = 0;
        std::int64_t diskWrite = 0;
        std::uint64_t wakeups = 0;
        double energy = 0;
    };
    std::vector<RawRow> rows;
    std::unordered_map<std::string, std::size_t> rowIndex;
    for (const auto& process : currentProcesses) {
        auto key = process.logicalAppKey();
        // The map copies the key, so the original can still be moved into the new row below.
        auto [index, isNew] = rowIndex.try_emplace(key, rows.size());
        if (isNew) {
            RawRow fresh;
            fresh.key = std::move(key);
            fresh.name = process.logicalAppName();
            fresh.path = primaryPathOf(process);
            rows.push_back(std::move(fresh));
        }
        RawRow& row = rows[index->second];
        // Name and path come from the app's first process, but the identifier from the first
        // process that has one.
        if (!row.bundleID && process.bundleIdentifier) {
            row.bundleID = process.bundleIdentifier;
        }
        row.pids.push_back(process.pid);
        row.cpuSeconds += process.cumulativeCPUSeconds;
        row.liveCPU += process.cpuPercent;
        row.memoryBytes = saturatingAdd(row.memoryBytes, process.memoryBytes);
        row.diskRead = saturatingAdd(row.diskRead, process.diskReadBytes);
        row.diskWrite = saturatingAdd(row.diskWrite, process.diskWriteBytes);
        row.wakeups += process.energyWakeups;
    }

    double coreSeconds = 0;
    std::int64_t memoryBytes = 0;
    std::int64_t diskBytes = 0;
    double energy = 0;
    for (auto& row : rows) {
        row.energy = computeEnergyScore(row.cpuSeconds, row.wakeups);
        coreSeconds += row.cpuSeconds;
        memoryBytes = saturatingAdd(memoryBytes, row.memoryBytes);
        diskBytes = saturatingAdd(diskBytes, saturatingAdd(row.diskRead, row.diskWrite));
        energy += row.energy;
    }

    ResourceUsageReport report;
    report.apps.reserve(rows.size());
    for (auto& raw : rows) {
        AppUsageSummary row;
        row.appKey = std::move(raw.key);
        row.displayName = std::move(raw.name);
        row.bundleIdentifier = std::move(raw.bundleID);
        row.primaryPath = std::move(raw.path);
        row.isCurrentlyRunning = true;
        row.maxProcessCount = static_cast<std::int64_t>(raw.pids.size());
        row.livePIDs = std::move(raw.pids);
        // The counters carry no observed time, so the CPU time stands in for the active seconds. A
        // single reading has no spread either: average and peak get the same value for CPU and for
        // memory.
        row.activeSeconds = raw.cpuSeconds;
        row.cpuCoreSeconds = raw.cpuSeconds;
        row.avgCPUPercent = raw.liveCPU;
        row.peakCPUPercent = raw.liveCPU;
        row.avgMemoryBytes = raw.memoryBytes;
        row.peakMemoryBytes = raw.memoryBytes;
        row.diskReadBytes = raw.diskRead;
        row.diskWriteBytes = raw.diskWrite;
        row.energyWakeups = raw.wakeups;
        row.energyScore = raw.energy;
        row.cpuSharePercent = coreSeconds > 0 ? percentOf(raw.cpuSeconds, coreSeconds) : 0;
        // The share of the memory held at this moment, not weighted by time as in the history
        // report.
        row.memorySharePercent =
            memoryBytes >= 1 ? percentOf(static_cast<double>(raw.memoryBytes), static_cast<double>(memoryBytes)) : 0;
        row.systemRAMRatioPercent =
            physicalMemory != 0 ? percentOf(static_cast<double>(raw.memoryBytes), static_cast<double>(physicalMemory))
                                : 0;
        row.diskSharePercent =
            diskBytes >= 1 ? percentOf(static_cast<double>(row.totalDiskBytes()), static_cast<double>(diskBytes)) : 0;
        row.energySharePercent = energy > 0 ? percentOf(raw.energy, energy) : 0;
        report.apps.push_back(std::move(row));
    }
    std::stable_sort(report.apps.begin(), report.apps.end(), comparator(focus));

    // The chart beside the live figures is the recorded last 24 hours.
    const auto history = buildHistoryReport(UsageTimeRange::last24h, focus, {}, referenceDate);
    // The history report was built without processes, so it matched no pids. Of its contents only
    // the observed time, the chart points and the memory peak are used; its app rows are dropped.
    report.range = UsageTimeRange::kernelCumulative;
    report.generatedAt = referenceDate;
    report.observedSeconds = history.observedSeconds;
    report.hourlyPoints = history.hourlyPoints;
    report.trackedAppCount = static_cast<std::int64_t>(report.apps.size());
    report.totalCPUCoreSeconds = coreSeconds;
    report.totalDiskBytes = diskBytes;
    // The greater of the memory held now by the listed processes together and the highest system
    // figure in the recorded window.
    report.peakSystemMemoryBytes = std::max(memoryBytes, history.peakSystemMemoryBytes);
    report.hostPhysicalMemoryBytes = physicalMemory;
    return report;
}

// Tolerant comparisons are no strict weak order, which std::stable_sort copes with; std::sort does not.
ResourceUsageHistoryStore::RowOrder ResourceUsageHistoryStore::comparator(UsageMetricFocus focus) {
    switch (focus) {
    case UsageMetricFocus::cpu:
        return [](const AppUsageSummary& a, const AppUsageSummary& b) {
            if (differBeyondTolerance(a.cpuCoreSeconds, b.cpuCoreSeconds)) {
                return a.cpuCoreSeconds > b.cpuCoreSeconds;
            }
            return a.avgMemoryBytes > b.avgMemoryBytes;
        };
    case UsageMetricFocus::ram:
        return [](const AppUsageSummary& a, const AppUsageSummary& b) {
            // Compares the share, which in a history report is weighted by time, so an app that
            // held memory for long goes before one with a short high peak.
            if (differBeyondTolerance(a.memorySharePercent, b.memorySharePercent)) {
                return a.memorySharePercent > b.memorySharePercent;
            }
            return a.peakMemoryBytes > b.peakMemoryBytes;
        };
    case UsageMetricFocus::disk:
        return [](const AppUsageSummary& a, const AppUsageSummary& b) {
            // Byte counts are whole numbers and need no tolerance.
            if (a.totalDiskBytes() != b.totalDiskBytes()) {
                return a.totalDiskBytes() > b.totalDiskBytes();
            }
            return a.cpuCoreSeconds > b.cpuCoreSeconds;
        };
    case UsageMetricFocus::energy:
        // Leaves the switch for the energy order below, which also serves any value without a
        // case, so the function always returns an order.
        break;
    }
    return [](const AppUsageSummary& a, const AppUsageSummary& b) {
        if (differBeyondTolerance(a.energyScore, b.energyScore)) {
            return a.energyScore > b.energyScore;
        }
        return a.cpuCoreSeconds > b.cpuCoreSeconds;
    };
}

// Writes one header line and one line per app, in the order of the report. The header names 16
// columns and fields holds 16 values in the same order; a new column must be added at the same
// place in both.
std::string ResourceUsageHistoryStore::exportReportCSV(const ResourceUsageReport& report) {
    std::string csv = "app_name,bundle_id,file_path,running,cpu_share_pct,cpu_core_sec,avg_cpu_pct,peak_cpu_pct,"
                      "ram_share_pct,avg_ram_bytes,peak_ram_bytes,disk_share_pct,disk_read_bytes,disk_write_bytes,"
                      "energy_share_pct,energy_wakeups";
    for (const auto& app : report.apps) {
        const std::string fields[] = {
            ZorvByteFormatter::csvSafeField(app.displayName),
            ZorvByteFormatter::csvSafeField(app.bundleIdentifier.value_or("")),
            ZorvByteFormatter::csvSafeField(app.primaryPath),
            app.isCurrentlyRunning ? "true" : "false",
            fixed2(app.cpuSharePercent),
            fixed2(app.cpuCoreSeconds),
            fixed2(app.avgCPUPercent),
            fixed2(app.peakCPUPercent),
            fixed2(app.memorySharePercent),
            std::to_string(app.avgMemoryBytes),
            std::to_string(app.peakMemoryBytes),
            fixed2(app.diskSharePercent),
            std::to_string(app.diskReadBytes),
            std::to_string(app.diskWriteBytes),
            fixed2(app.energySharePercent),
            std::to_string(app.energyWakeups),
        };
        // The line break goes before each row, so the text ends without one and a report without
        // apps is the header alone.
        csv += '\n';
        bool first = true;
        for (const auto& field : fields) {
            if (!first) {
                csv += ',';
            }
            first = false;
            csv += field;
        }
    }
    return csv;
}

} // namespace zorv
