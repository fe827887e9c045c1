/*
 * Finds processes whose memory keeps climbing over a run of samples. `ingestAndDetect` adds the
 * current reading to a bounded series per pid, then gives that series to `evaluateSeries`, which
 * raises an alert only when it passes the tests for length, time span, growth, steadiness and a
 * higher later half. The series outlive a call and are guarded by `mutex_`, while `evaluateSeries`
 * works on its arguments alone.
 */
#include "ZorvKillCore/Services/MemoryLeakDetectorService.hpp"

#include <chrono>
#include <limits>

namespace zorv {
namespace {

constexpr std::int64_t stepTolerance = 2'000'000; // a drop this small still counts as not falling
constexpr double requiredRisingShare = 0.7;
constexpr double requiredHalfRise = 0.4; // of the minimum growth

double secondsBetween(Date earlier, Date later) {
    return std::chrono::duration<double>(later - earlier).count();
}

// a - b, held within the signed 64-bit range.
std::int64_t difference(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    // Subtraction overflows only when the signs differ, so a negative `b` means the true result
    // lies above the range and any other `b` below it.
    if (__builtin_sub_overflow(a, b, &result)) {
        return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

// The range must not be empty, or this divides zero by zero; the length test in `evaluateSeries`
// ensures that both halves hold samples.
double average(std::vector<MemoryLeakDetectorService::SamplePoint>::const_iterator first,
               std::vector<MemoryLeakDetectorService::SamplePoint>::const_iterator last) {
    double sum = 0;
    double count = 0;
    for (; first != last; ++first) {
        sum += static_cast<double>(first->memoryBytes);
        count += 1;
    }
    return sum / count;
}

} // namespace

std::optional<MemoryLeakAlert> MemoryLeakDetectorService::evaluateSeries(std::int32_t pid, const std::string& appName,
                                                                         const std::vector<SamplePoint>& series,
                                                                         std::int64_t minimumGrowthBytes,
                                                                         double minimumSpanSeconds) {
    const std::size_t n = series.size();
    if (n < 5) {
        return std::nullopt;
    }
    const auto& first = series.front();
    const auto& last = series.back();
    const double span = secondsBetween(first.timestamp, last.timestamp);
    if (span < minimumSpanSeconds) {
        return std::nullopt;
    }
    const std::int64_t growth = difference(last.memoryBytes, first.memoryBytes);
    if (growth < minimumGrowthBytes) {
        return std::nullopt;
    }
    std::size_t notFalling = 0;
    for (std::size_t i = 1; i < n; ++i) {
        // Earlier minus later, so a fall is positive: going from 100,000,000 to 98,500,000 bytes
        // still counts as not falling.
        if (difference(series[i - 1].memoryBytes, series[i].memoryBytes) <= stepTolerance) {
            ++notFalling;
        }
    }
    // Five samples make four steps: three that do not fall give 0.75 and pass, two give 0.5 and
    // fail.
    if (static_cast<double>(notFalling) / static_cast<double>(n - 1) < requiredRisingShare) {
        return std::nullopt;
    }
    const auto middle = series.begin() + static_cast<std::ptrdiff_t>(n / 2);
    const double earlierAverage = average(series.begin(), middle);
    const double laterAverage = average(middle, series.end());
    // Keeps a jump in the last sample from passing as a leak. With a minimum growth of 50 million,
    // the readings 100, 100, 100, 100, 150 million average 100 and about 117, short of the 20
    // million rise needed.
    if (!(laterAverage > earlierAverage + requiredHalfRise * static_cast<double>(minimumGrowthBytes))) {
        return std::nullopt;
    }
    // A series whose samples share one time (only possible when the minimum span is 0) has no rate.
    const double perMinute = span > 0 ? static_cast<double>(growth) / 1'000'000.0 / (span / 60.0) : 0;
    // The rate is in millions of bytes per minute: 30,000,000 bytes over 120 seconds give 15.
    return MemoryLeakAlert{pid, appName, first.memoryBytes, last.memoryBytes, growth, perMinute, span};
}

std::unordered_map<std::int32_t, MemoryLeakAlert>
MemoryLeakDetectorService::ingestAndDetect(const std::vector<ProcessEntry>& processes, Date at,
                                           std::int64_t minimumGrowthBytes, double minimumSpanSeconds) {
    std::unordered_map<std::int32_t, MemoryLeakAlert> alerts;
    std::lock_guard guard(mutex_);
    // The series of pids no longer listed go once the list is read: each live one is marked on the way,
    // where a set of the live pids cost an allocation per process at every call.
    const std::uint64_t call = ++calls_;
    for (const auto& process : processes) {
        if (process.isOwnProcess || process.isCriticalSystemProcess) {
            // Such a process gets no new sample or alert, but a series it already has is marked so
            // the sweep at the end keeps it.
            if (auto kept = historyByPID_.find(process.pid); kept != historyByPID_.end()) {
                kept->second.seenInCall = call;
            }
            continue;
        }
        auto& history = historyByPID_[process.pid];
        history.seenInCall = call;
        auto& series = history.series;
        // Calls that come too soon add no sample, yet the series is still evaluated below, so an
        // alert does not vanish between samples.
        if (series.empty() || secondsBetween(series.back().timestamp, at) >= minimumSampleSpacingSeconds) {
            series.push_back(SamplePoint{at, process.memoryBytes});
            if (series.size() > maxSamplesPerPID) {
                // Drops the oldest samples, so growth and span are measured from the oldest one
                // kept.
                series.erase(series.begin(), series.end() - static_cast<std::ptrdiff_t>(maxSamplesPerPID));
            }
        }
        if (auto alert = evaluateSeries(process.pid, process.name, series, minimumGrowthBytes, minimumSpanSeconds)) {
            alerts.insert_or_assign(process.pid, std::move(*alert));
        }
    }
    // A pid absent from even one list loses its series and starts again from nothing.
    std::erase_if(historyByPID_, [call](const auto& item) { return item.second.seenInCall != call; });
    return alerts;
}

} // namespace zorv
