#pragma once

#include "ZorvKillCore/Models/MemoryLeakAlert.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorv {

// Watches every process's memory footprint over the last minutes and reports those that keep
// climbing. Each process gets a short series of samples at least 15 s apart; every call tests every
// series. It reads no clock: the caller passes the time of each sample.
class MemoryLeakDetectorService {
public:
    struct SamplePoint {
        Date timestamp{};
        std::int64_t memoryBytes = 0;
        bool operator==(const SamplePoint&) const = default;
    };

    static constexpr std::size_t maxSamplesPerPID = 40;
    static constexpr double minimumSampleSpacingSeconds = 15;

    // Records one snapshot's footprints (the program's own and critical system processes excepted)
    // and returns an alert for every process whose series passes the test now.
    std::unordered_map<std::int32_t, MemoryLeakAlert> ingestAndDetect(const std::vector<ProcessEntry>& processes,
                                                                      Date at, std::int64_t minimumGrowthBytes,
                                                                      double minimumSpanSeconds);

    // The test on one series, oldest sample first: at least 5 samples spanning the minimum time, grown
    // by the minimum amount, not falling (by more than 2 MB) in at least 70 % of the steps, and a later
    // half that averages clearly above the earlier half.
    static std::optional<MemoryLeakAlert> evaluateSeries(std::int32_t pid, const std::string& appName,
                                                         const std::vector<SamplePoint>& series,
                                                         std::int64_t minimumGrowthBytes, double minimumSpanSeconds);

private:
    struct History {
        std::vector<SamplePoint> series;
        std::uint64_t seenInCall = 0; // the last call whose processes held the pid
    };

    std::mutex mutex_; // guards the two below
    std::unordered_map<std::int32_t, History> historyByPID_;
    std::uint64_t calls_ = 0;
};

} // namespace zorv
