/*
 * Writes the usage history to JSON and reads it back, in three nested levels: the payload holds
 * hourly buckets, and each bucket holds its apps keyed by app key. Each level's converter relies
 * on the one below it, so a payload is converted by a single call at the top. Writer and reader
 * must name the same keys, since a key missing from the output makes the next read throw. The
 * readers fill their target field by field, so after a throw it may be partly overwritten and
 * should be dropped.
 */
#include "ZorvKillCore/Models/UsageHistoryRecords.hpp"

namespace zorv {

void to_json(json::Json& out, const AppHourlyUsageBucket& app) {
    out = {{"appKey", app.appKey},
           {"displayName", app.displayName},
           {"primaryPath", app.primaryPath},
           {"cpuCoreSeconds", app.cpuCoreSeconds},
           {"sumCPUPercent", app.sumCPUPercent},
           {"peakCPUPercent", app.peakCPUPercent},
           {"sumMemoryBytes", app.sumMemoryBytes},
           {"memoryByteSeconds", app.memoryByteSeconds},
           {"peakMemoryBytes", app.peakMemoryBytes},
           {"diskReadBytes", app.diskReadBytes},
           {"diskWriteBytes", app.diskWriteBytes},
           {"energyWakeups", app.energyWakeups},
           {"sampleCount", app.sampleCount},
           {"activeSeconds", app.activeSeconds},
           {"maxProcessCount", app.maxProcessCount},
           {"lastSeenEpoch", app.lastSeenEpoch}};
    // This has to follow the assignment above, which replaces everything that out held.
    json::writeOptional(out, "bundleIdentifier", app.bundleIdentifier);
}

void from_json(const json::Json& in, AppHourlyUsageBucket& app) {
    app.appKey = json::required<std::string>(in, "appKey");
    app.displayName = json::required<std::string>(in, "displayName");
    // The one key that may be missing, matching writeOptional in the writer.
    app.bundleIdentifier = json::optional<std::string>(in, "bundleIdentifier");
    app.primaryPath = json::required<std::string>(in, "primaryPath");
    app.cpuCoreSeconds = json::required<double>(in, "cpuCoreSeconds");
    app.sumCPUPercent = json::required<double>(in, "sumCPUPercent");
    app.peakCPUPercent = json::required<double>(in, "peakCPUPercent");
    app.sumMemoryBytes = json::required<double>(in, "sumMemoryBytes");
    app.memoryByteSeconds = json::required<double>(in, "memoryByteSeconds");
    app.peakMemoryBytes = json::required<std::int64_t>(in, "peakMemoryBytes");
    app.diskReadBytes = json::required<std::int64_t>(in, "diskReadBytes");
    app.diskWriteBytes = json::required<std::int64_t>(in, "diskWriteBytes");
    app.energyWakeups = json::required<std::uint64_t>(in, "energyWakeups");
    app.sampleCount = json::required<std::int64_t>(in, "sampleCount");
    app.activeSeconds = json::required<double>(in, "activeSeconds");
    app.maxProcessCount = json::required<std::int64_t>(in, "maxProcessCount");
    app.lastSeenEpoch = json::required<double>(in, "lastSeenEpoch");
}

void to_json(json::Json& out, const SystemHourlyUsageBucket& bucket) {
    // Starting from an empty object matters for an hour without apps: it is written as {}, whereas
    // a default Json would be null, which the reader refuses.
    json::Json apps = json::Json::object();
    for (const auto& [key, app] : bucket.apps) {
        apps[key] = app;
    }
    out = {{"hourStartEpoch", bucket.hourStartEpoch},
           {"sumSystemCPUPercent", bucket.sumSystemCPUPercent},
           {"peakSystemCPUPercent", bucket.peakSystemCPUPercent},
           {"sumSystemMemoryBytes", bucket.sumSystemMemoryBytes},
           {"peakSystemMemoryBytes", bucket.peakSystemMemoryBytes},
           {"totalDiskReadBytes", bucket.totalDiskReadBytes},
           {"totalDiskWriteBytes", bucket.totalDiskWriteBytes},
           {"totalEnergyWakeups", bucket.totalEnergyWakeups},
           {"sampleCount", bucket.sampleCount},
           {"observedSeconds", bucket.observedSeconds},
           {"apps", std::move(apps)}};
}

void from_json(const json::Json& in, SystemHourlyUsageBucket& bucket) {
    bucket.hourStartEpoch = json::required<std::int64_t>(in, "hourStartEpoch");
    bucket.sumSystemCPUPercent = json::required<double>(in, "sumSystemCPUPercent");
    bucket.peakSystemCPUPercent = json::required<double>(in, "peakSystemCPUPercent");
    bucket.sumSystemMemoryBytes = json::required<double>(in, "sumSystemMemoryBytes");
    bucket.peakSystemMemoryBytes = json::required<std::int64_t>(in, "peakSystemMemoryBytes");
    bucket.totalDiskReadBytes = json::required<std::int64_t>(in, "totalDiskReadBytes");
    bucket.totalDiskWriteBytes = json::required<std::int64_t>(in, "totalDiskWriteBytes");
    bucket.totalEnergyWakeups = json::required<std::uint64_t>(in, "totalEnergyWakeups");
    bucket.sampleCount = json::required<std::int64_t>(in, "sampleCount");
    bucket.observedSeconds = json::required<double>(in, "observedSeconds");
    const auto apps = in.find("apps");
    // The key is looked up by hand because its value is a map read entry by entry below; null is
    // treated like a missing key.
    if (apps == in.end() || apps->is_null()) {
        throw json::JsonReadError("missing key \"apps\"");
    }
    if (!apps->is_object()) {
        throw json::JsonReadError("\"apps\": expected an object");
    }
    // Entries already in the target would otherwise survive beside the ones read, since the loop
    // only adds or overwrites.
    bucket.apps.clear();
    for (const auto& [key, value] : apps->items()) {
        try {
            bucket.apps[key] = json::read<AppHourlyUsageBucket>(value);
        } catch (const json::JsonReadError& error) {
            // The error is thrown again with its place in front, so a fault in the app "proc:foo"
            // reads "apps"."proc:foo": followed by the inner message. One unreadable app therefore
            // fails the whole hour rather than being skipped.
            throw json::JsonReadError("\"apps\".\"" + key + "\": " + error.what());
        }
    }
}

void to_json(json::Json& out, const PersistedUsageHistoryPayload& payload) {
    // An explicit array makes an empty history come out as [] and not as null. The buckets are
    // written in the order they are held; nothing is sorted here.
    json::Json buckets = json::Json::array();
    for (const auto& bucket : payload.buckets) {
        buckets.push_back(bucket);
    }
    out = {{"version", payload.version}, {"buckets", std::move(buckets)}};
}

void from_json(const json::Json& in, PersistedUsageHistoryPayload& payload) {
    // The version is read but not compared with anything here, so deciding whether it is
    // acceptable is left to the caller.
    payload.version = json::required<std::int64_t>(in, "version");
    // Each element goes through the bucket reader above, and "buckets" itself must be present even
    // when there are no hours.
    payload.buckets = json::required<std::vector<SystemHourlyUsageBucket>>(in, "buckets");
}

} // namespace zorv
