#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"
#include "ZorvPlatform/Accessibility.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zorv {

// One process's CPU share in one pass; the start time tells a reused process id from the process before it.
struct ProcessCPUSample {
    std::int32_t pid = 0;
    double cpuPercent = 0;
    std::uint64_t startTime = 0;

    bool operator==(const ProcessCPUSample&) const = default;
};

struct UnresponsiveProbeResult {
    std::set<std::int32_t> unresponsivePIDs;
    bool accessibilityEnabled = false; // apps could be asked at all

    bool operator==(const UnresponsiveProbeResult&) const = default;
};

struct HealthClassification {
    ProcessHealthState state = ProcessHealthState::healthy;
    std::optional<std::string> reason;

    bool operator==(const HealthClassification&) const = default;
};

// What must be remembered from one snapshot pass to the next to judge health: how many probes in a
// row each app let time out, which processes run away with the CPU (and how long each has been above
// or below the threshold), and a short-lived list of recent crash, hang and spin reports.
class UnresponsiveDetectorService {
public:
    static constexpr float probeTimeoutSeconds = 0.28f;
    static constexpr double timedOutShare = 0.75;
    static constexpr std::int64_t timeoutsBeforeUnresponsive = 2;
    static constexpr std::int64_t samplesBeforeSustained = 2;
    // A runaway process is calm again only when clearly below the threshold: under this share of it in
    // one sample, or under the threshold itself in this many samples in a row. A process hovering at the
    // threshold would otherwise come and go at every pass, and with it the controls that end it.
    static constexpr double calmShareOfThreshold = 0.9;
    static constexpr std::int64_t samplesBeforeCalm = 5;
    static constexpr double reportCacheSeconds = 8;
    // Threads kept to ask apps beside the calling thread; started as a pass first needs them and kept for
    // the next. A pass with more apps than these asks the rest as workers come free.
    static constexpr int maxProbeWorkers = 31;

    using Clock = std::function<Date()>;

    // The real probe, the default report folders (found at the first look for reports) and the system clock.
    UnresponsiveDetectorService();
    explicit UnresponsiveDetectorService(
        std::shared_ptr<platform::AppResponsivenessProbe> probe,
        std::vector<std::filesystem::path> reportFolders = defaultReportFolders(),
        Clock now = [] { return std::chrono::system_clock::now(); });

    // The report folders the crash autopsy reads too: the user's, then the system's.
    static std::vector<std::filesystem::path> defaultReportFolders();

    // Asks every candidate app at once (never ids below 2, the own process or a stopped one), one on the
    // calling thread and the others on kept workers; an app is unresponsive once it let two probes in a
    // row time out. Blocks until every probe is done.
    UnresponsiveProbeResult probeUnresponsiveGUIApps(const std::vector<std::int32_t>& candidatePIDs,
                                                     const std::set<std::int32_t>& stoppedPIDs, std::int32_t ownPID);

    // The processes whose CPU use is sustained: at or above the threshold in two samples in a row, and
    // held so until calm again (see `calmShareOfThreshold`). A process is known by its id and start
    // time; one that leaves the samples starts again from nothing.
    std::set<std::int32_t> updateSustainedHighCPU(const std::vector<ProcessCPUSample>& samples, double threshold);

    // Report paths of the last `windowSeconds` by lower-cased process name. A scan made less than
    // 8 seconds ago is returned as it is, whatever window it was made for.
    std::map<std::string, std::vector<std::string>> recentDiagnosticReports(double windowSeconds);

    // The health rule: the first matching row of the severity table decides. `sustainedHighCPU` is the
    // detector's own finding (`updateSustainedHighCPU`), which already weighs the share against the threshold.
    static HealthClassification classifyHealth(std::string_view bsdState, double cpuPercent, bool isNotResponding,
                                               bool hasRecentDiagnostic, bool sustainedHighCPU);
    // The same with the reason in the language `language` gives, asked for only when there is a reason.
    static HealthClassification classifyHealth(std::string_view bsdState, double cpuPercent, bool isNotResponding,
                                               bool hasRecentDiagnostic, bool sustainedHighCPU,
                                               const std::function<ZorvLanguage()>& language);

    // The process name in a report file name: the text before a "-YYYY-MM-DD" or "_YYYY-MM-DD" date,
    // else before the first "-", trimmed ("Editor-2024-05-01-101010.ips" gives Editor).
    static std::string extractProcessPrefix(std::string_view fileName);

private:
    // One process's run of samples above (or, once it runs away, below) the threshold.
    struct CPUWatch {
        std::int64_t highInARow = 0;
        std::int64_t calmInARow = 0;
        bool runaway = false;
        std::uint64_t seenInPass = 0; // the latest call whose samples held the process
    };
    using ProcessKey = std::pair<std::int32_t, std::uint64_t>; // pid and start time

    struct CachedDiagnostics {
        Date fetchedAt{};
        std::map<std::string, std::vector<std::string>> matchesByLowerName;
    };

    struct ProbeRound;

    static bool isApplicationTimedOut(platform::AppResponsivenessProbe& probe, std::int32_t pid, float timeoutSeconds);
    static bool timedOut(const platform::ProbeResult& result, float timeoutSeconds);
    // Asks each app with `probe`, on this thread and the kept workers side by side; the ids that timed out.
    std::set<std::int32_t> askOneByOne(const std::vector<std::int32_t>& pids);

    const std::shared_ptr<platform::AppResponsivenessProbe> probe_;
    std::optional<std::vector<std::filesystem::path>> reportFolders_; // the defaults until first needed; lock_
    const Clock now_;

    std::mutex lock_; // guards the report folders, the time-out counts, the CPU watches and the report cache
    std::unordered_map<std::int32_t, std::int64_t> consecutiveAXTimeouts_;
    std::map<ProcessKey, CPUWatch> cpuWatches_; // of the processes above the threshold or run away
    std::uint64_t cpuPass_ = 0;                 // calls of updateSustainedHighCPU so far
    std::optional<CachedDiagnostics> cachedDiagnostics_;

    ZorvWorkPool workers_{maxProbeWorkers}; // last: closed and joined before the rest goes
};

} // namespace zorv
