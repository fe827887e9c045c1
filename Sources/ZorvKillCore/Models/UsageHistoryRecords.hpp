#pragma once

#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// How much one app used within one clock hour.
struct AppHourlyUsageBucket {
    std::string appKey; // the logical app key of its processes; fixed at creation
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::string primaryPath;
    double cpuCoreSeconds = 0;
    double sumCPUPercent = 0;
    double peakCPUPercent = 0;
    double sumMemoryBytes = 0;
    double memoryByteSeconds = 0;
    std::int64_t peakMemoryBytes = 0;
    std::int64_t diskReadBytes = 0;
    std::int64_t diskWriteBytes = 0;
    std::uint64_t energyWakeups = 0;
    std::int64_t sampleCount = 0;
    double activeSeconds = 0;
    std::int64_t maxProcessCount = 1;
    double lastSeenEpoch = 0; // seconds since 1970, with fraction

    bool operator==(const AppHourlyUsageBucket&) const = default;
};

// One clock hour of the whole system, with the apps seen in it.
struct SystemHourlyUsageBucket {
    std::int64_t hourStartEpoch = 0; // a multiple of 3600: hours are aligned to UTC
    double sumSystemCPUPercent = 0;
    double peakSystemCPUPercent = 0;
    double sumSystemMemoryBytes = 0;
    std::int64_t peakSystemMemoryBytes = 0;
    std::int64_t totalDiskReadBytes = 0;
    std::int64_t totalDiskWriteBytes = 0;
    std::uint64_t totalEnergyWakeups = 0;
    std::int64_t sampleCount = 0;
    double observedSeconds = 0;
    std::map<std::string, AppHourlyUsageBucket> apps; // by app key

    bool operator==(const SystemHourlyUsageBucket&) const = default;
};

// The root of the usage-history file.
struct PersistedUsageHistoryPayload {
    std::int64_t version = 1;
    std::vector<SystemHourlyUsageBucket> buckets; // oldest hour first when written

    bool operator==(const PersistedUsageHistoryPayload&) const = default;
};

// Every key is required except "bundleIdentifier"; integers must be whole and in range. The readers
// throw json::JsonReadError.
void to_json(json::Json& out, const AppHourlyUsageBucket& app);
void from_json(const json::Json& in, AppHourlyUsageBucket& app);
void to_json(json::Json& out, const SystemHourlyUsageBucket& bucket);
void from_json(const json::Json& in, SystemHourlyUsageBucket& bucket);
void to_json(json::Json& out, const PersistedUsageHistoryPayload& payload);
void from_json(const json::Json& in, PersistedUsageHistoryPayload& payload);

} // namespace zorv
