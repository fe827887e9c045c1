/*
 * Judges process health from one pass to the next. App probes run without the service's lock, on
 * the calling thread and pooled workers where the probe does not ask the apps together, and their
 * time-outs are then counted per process id under that lock. CPU samples feed a watch per process
 * that starts and ends a runaway finding at different levels, and report folders are scanned into
 * a briefly kept map. The health rule itself is static and holds no state: it takes these findings
 * as arguments and returns the first state that fits.
 */
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"

#include "ZorvKillCore/Services/DiagnosticReportLocations.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>

namespace zorv {

// One pass's apps to ask, shared by the calling thread and the workers that help it.
struct UnresponsiveDetectorService::ProbeRound {
    ProbeRound(std::shared_ptr<platform::AppResponsivenessProbe> givenProbe, std::vector<std::int32_t> givenPIDs)
        : probe(std::move(givenProbe)), pids(std::move(givenPIDs)) {}

    // Held by one helper's work; its end (run or dropped) tells the calling thread that helper is done.
    struct Ticket {
        explicit Ticket(std::shared_ptr<ProbeRound> given) : round(std::move(given)) {
            // Counted when the ticket is made, on the calling thread, and not when the work
            // starts: otherwise the caller could see zero helpers while one is still queued, and
            // return without its answers.
            std::lock_guard guard(round->lock);
            ++round->helpersOut;
        }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket() {
            {
                std::lock_guard guard(round->lock);
                --round->helpersOut;
            }
            // The caller may wake and let go of its round as soon as the count is zero; this
            // ticket's own `round` keeps the condition variable alive until the call is over.
            round->helperDone.notify_all();
        }
        std::shared_ptr<ProbeRound> round;
    };

    // Asks the apps no one has taken yet, one at a time, until none is left.
    void askUntilDone() {
        // Each `next++` hands out an index once, whichever thread asks. With three apps and two
        // threads, 0, 1 and 2 are shared out, and a thread that draws 3 or more stops.
        for (std::size_t index = next++; index < pids.size(); index = next++) {
            if (isApplicationTimedOut(*probe, pids[index], probeTimeoutSeconds)) {
                // Taken only after the probe has come back, so that slow apps are waited for side
                // by side and not one behind the other.
                std::lock_guard guard(lock);
                timedOut.insert(pids[index]);
            }
        }
    }

    void waitForHelpers() {
        std::unique_lock guard(lock);
        // The condition is tested before sleeping, so this returns at once when no helper was
        // started or all have ended.
        helperDone.wait(guard, [this] { return helpersOut == 0; });
    }

    const std::shared_ptr<platform::AppResponsivenessProbe> probe;
    const std::vector<std::int32_t> pids;
    std::atomic<std::size_t> next{0};

    std::mutex lock; // guards the two below
    std::condition_variable helperDone;
    std::size_t helpersOut = 0;
    std::set<std::int32_t> timedOut;
};

namespace {

std::string roundedPercentText(double value) {
    double rounded = std::round(value); // halves away from zero
    // Dealt with before the cast below, since converting an infinity or NaN to an integer is
    // undefined. A NaN fails both comparisons and so ends as "nan".
    if (!std::isfinite(rounded)) {
        return rounded > 0 ? "inf" : (rounded < 0 ? "-inf" : "nan");
    }
    rounded = std::clamp(rounded, static_cast<double>(std::numeric_limits<std::int64_t>::min()),
                         static_cast<double>(std::numeric_limits<std::int64_t>::max()));
    return std::to_string(static_cast<std::int64_t>(rounded));
}

} // namespace

// `reportFolders_` is left unset, which makes the first uncached report scan look the defaults up.
// A list given to the other constructor counts as set even when it is empty.
UnresponsiveDetectorService::UnresponsiveDetectorService()
    : probe_(platform::makeAppResponsivenessProbe()), now_([] { return std::chrono::system_clock::now(); }) {}

UnresponsiveDetectorService::UnresponsiveDetectorService(std::shared_ptr<platform::AppResponsivenessProbe> probe,
                                                         std::vector<std::filesystem::path> reportFolders, Clock now)
    : probe_(std::move(probe)), reportFolders_(std::move(reportFolders)), now_(std::move(now)) {}

std::vector<std::filesystem::path> UnresponsiveDetectorService::defaultReportFolders() {
    return diagnosticReports::defaultFolders();
}

bool UnresponsiveDetectorService::isApplicationTimedOut(platform::AppResponsivenessProbe& probe, std::int32_t pid,
                                                        float timeoutSeconds) {
    return timedOut(probe.probe(pid, timeoutSeconds), timeoutSeconds);
}

bool UnresponsiveDetectorService::timedOut(const platform::ProbeResult& result, float timeoutSeconds) {
    // A failure that comes back well before the time-out is an answer of sorts, not a hang.
    return result.answer == platform::ProbeAnswer::cannotComplete &&
           result.elapsedSeconds >= timedOutShare * static_cast<double>(timeoutSeconds);
}

UnresponsiveProbeResult
UnresponsiveDetectorService::probeUnresponsiveGUIApps(const std::vector<std::int32_t>& candidatePIDs,
                                                      const std::set<std::int32_t>& stoppedPIDs, std::int32_t ownPID) {
    if (!probe_ || !probe_->isAvailable()) {
        std::lock_guard guard(lock_);
        // Time-outs in a row must come from passes that could ask; once apps can be asked again,
        // counting starts from nothing.
        consecutiveAXTimeouts_.clear();
        return {{}, false};
    }
    std::vector<std::int32_t> probeList;
    for (std::int32_t pid : candidatePIDs) {
        if (pid >= 2 && pid != ownPID && !stoppedPIDs.contains(pid)) {
            probeList.push_back(pid);
        }
    }
    // Keeps an empty list from `askOneByOne`, where `size() - 1` would wrap round to a huge
    // number.
    if (probeList.empty()) {
        return {{}, true};
    }

    // Every app is asked at once, so a pass with hung apps waits about one time-out in all: by the probe
    // itself where it asks them together, else the calling thread asks one and the kept workers the
    // others, each taking the next app not yet asked.
    std::set<std::int32_t> timedOutPIDs;
    // The answers are matched to the ids by position, so a result of any other length is not used
    // and the apps are asked one by one.
    if (const auto together = probe_->probeTogether(probeList, probeTimeoutSeconds);
        together && together->size() == probeList.size()) {
        for (std::size_t index = 0; index < probeList.size(); ++index) {
            if (timedOut((*together)[index], probeTimeoutSeconds)) {
                timedOutPIDs.insert(probeList[index]);
            }
        }
    } else {
        timedOutPIDs = askOneByOne(probeList);
    }
    const auto& asked = probeList;

    std::set<std::int32_t> unresponsive;
    std::lock_guard guard(lock_);
    const std::set<std::int32_t> probed(asked.begin(), asked.end());
    // An app not asked in this pass, for instance because it was stopped, loses its count and
    // needs two new time-outs.
    std::erase_if(consecutiveAXTimeouts_, [&](const auto& item) { return !probed.contains(item.first); });
    for (std::int32_t pid : asked) {
        if (timedOutPIDs.contains(pid)) {
            // A missing count starts at 0, so the first time-out gives 1 and the second gives 2,
            // which reports the app. It stays reported while time-outs go on, until an answer sets
            // the count back to 0.
            std::int64_t count = ++consecutiveAXTimeouts_[pid];
            if (count >= timeoutsBeforeUnresponsive) {
                unresponsive.insert(pid);
            }
        } else {
            consecutiveAXTimeouts_[pid] = 0;
        }
    }
    return {unresponsive, true};
}

std::set<std::int32_t> UnresponsiveDetectorService::askOneByOne(const std::vector<std::int32_t>& pids) {
    auto round = std::make_shared<ProbeRound>(probe_, pids);
    // The calling thread takes apps too, so 5 apps need 4 helpers, and 40 apps get the full 31.
    const std::size_t helpers = std::min(round->pids.size() - 1, static_cast<std::size_t>(maxProbeWorkers));
    for (std::size_t i = 0; i < helpers; ++i) {
        // The ticket is let go when the work ends, or when a closing pool drops it unrun.
        auto ticket = std::make_shared<ProbeRound::Ticket>(round);
        // When the pool takes no more work the loop just ends: the threads already at it, the
        // calling one at least, draw the remaining apps.
        if (!workers_.run([ticket] { ticket->round->askUntilDone(); })) {
            break;
        }
    }
    // The caller works before it waits, so the round finishes even without helpers. The wait must
    // come before the result is read, as a helper may still be inside its last probe.
    round->askUntilDone();
    round->waitForHelpers();
    std::lock_guard guard(round->lock);
    return round->timedOut;
}

std::set<std::int32_t> UnresponsiveDetectorService::updateSustainedHighCPU(const std::vector<ProcessCPUSample>& samples,
                                                                           double threshold) {
    std::set<std::int32_t> sustained;
    std::lock_guard guard(lock_);
    // Raised before the samples are read, so the first pass is 1 and differs from the 0 of a fresh
    // watch.
    ++cpuPass_;
    for (const auto& sample : samples) {
        // Only a process above the threshold, or one that ran away, has a watch: a calm one needs none.
        const ProcessKey key{sample.pid, sample.startTime};
        auto found = cpuWatches_.find(key);
        if (found == cpuWatches_.end()) {
            if (sample.cpuPercent < threshold) {
                continue;
            }
            found = cpuWatches_.emplace(key, CPUWatch{}).first;
        }
        CPUWatch& watch = found->second;
        watch.seenInPass = cpuPass_;
        if (sample.cpuPercent >= threshold) {
            // One sample back at the threshold restarts the count towards calm, so the five calm
            // samples must be unbroken.
            watch.calmInARow = 0;
            if (++watch.highInARow >= samplesBeforeSustained) {
                watch.runaway = true;
            }
        } else {
            watch.highInARow = 0;
            // With a threshold of 80, a runaway at 70 is calm at once, as 70 is under 0.9 * 80 =
            // 72. At 75 it only adds one to `calmInARow` and is let go at the fifth such sample.
            if (watch.runaway &&
                (sample.cpuPercent < calmShareOfThreshold * threshold || ++watch.calmInARow >= samplesBeforeCalm)) {
                watch = CPUWatch{};
            }
        }
        if (watch.runaway) {
            sustained.insert(sample.pid);
        }
    }
    // Gone from the samples, or calm again.
    std::erase_if(cpuWatches_, [&](const auto& item) {
        // A process with a single high sample so far keeps its watch, because the next pass needs
        // that count to reach two.
        return item.second.seenInPass != cpuPass_ || (!item.second.runaway && item.second.highInARow == 0);
    });
    return sustained;
}

std::map<std::string, std::vector<std::string>>
UnresponsiveDetectorService::recentDiagnosticReports(double windowSeconds) {
    const Date now = now_();
    {
        // Held for the cache check only and not during the folder scan, so slow disk reads do not
        // block the other methods. Two callers may therefore scan at once, and the later one to
        // finish sets the cache.
        std::lock_guard guard(lock_);
        if (cachedDiagnostics_ &&
            std::chrono::duration<double>(now - cachedDiagnostics_->fetchedAt).count() < reportCacheSeconds) {
            return cachedDiagnostics_->matchesByLowerName;
        }
    }
    const Date cutoff = now - std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(windowSeconds));

    std::vector<std::filesystem::path> folders;
    {
        std::lock_guard guard(lock_);
        if (!reportFolders_) {
            reportFolders_ = defaultReportFolders();
        }
        // Copied so that the scan can go on without the lock.
        folders = *reportFolders_;
    }
    std::map<std::string, std::vector<std::string>> matches;
    for (const auto& folder : folders) {
        std::error_code error;
        std::filesystem::directory_iterator listing(folder, error);
        // A folder that is absent or may not be read is passed over, and the others still count.
        if (error) {
            continue;
        }
        for (auto it = listing; it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (error) {
                break;
            }
            const auto& path = it->path();
            const std::string fileName = path.filename().string();
            if (fileName.empty() || fileName.front() == '.') {
                continue;
            }
            if (!diagnosticReports::hasReportExtension(path)) {
                continue;
            }
            std::error_code timeError;
            auto modified = std::filesystem::last_write_time(path, timeError);
            // A report can vanish between the listing and this look; it is skipped and the scan
            // goes on.
            if (timeError) {
                continue;
            }
            // The file clock may count from another epoch than the system clock, so the time is
            // converted before it is compared with `cutoff`.
            auto modifiedAt = std::chrono::time_point_cast<Date::duration>(std::chrono::file_clock::to_sys(modified));
            if (modifiedAt < cutoff) {
                continue;
            }
            std::string prefix = extractProcessPrefix(text::repairUtf8(fileName));
            if (!prefix.empty()) {
                // "Editor-2024-05-01-101010.ips" is filed under "editor", so callers must look
                // names up in lower case. Several reports of one process share a key.
                matches[text::lowercased(prefix)].push_back(text::repairUtf8(path.string()));
            }
        }
    }

    std::lock_guard guard(lock_);
    // Stamped with the time read at the start, so the cache's age includes the scan. An empty
    // result is kept as well.
    cachedDiagnostics_ = CachedDiagnostics{now, matches};
    return matches;
}

HealthClassification UnresponsiveDetectorService::classifyHealth(std::string_view bsdState, double cpuPercent,
                                                                 bool isNotResponding, bool hasRecentDiagnostic,
                                                                 bool sustainedHighCPU) {
    return classifyHealth(bsdState, cpuPercent, isNotResponding, hasRecentDiagnostic, sustainedHighCPU,
                          [] { return ZorvLanguage::current(); });
}

HealthClassification UnresponsiveDetectorService::classifyHealth(std::string_view bsdState, double cpuPercent,
                                                                 bool isNotResponding, bool hasRecentDiagnostic,
                                                                 bool sustainedHighCPU,
                                                                 const std::function<ZorvLanguage()>& language) {
    auto reason = [&](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language()); };
    auto contains = [&](char letter) { return bsdState.find(letter) != std::string_view::npos; };
    // The order of the tests is the severity order: a suspended process with a recent report, for
    // instance, is given as `recentCrashOrHang`, because 'T' is looked at last. State letters are
    // found anywhere in the text, so "Z+" is a zombie too.
    if (isNotResponding) {
        return {ProcessHealthState::notResponding,
                reason("Application event loop is not responding", "Uygulama yanıt vermiyor (donmuş)")};
    }
    if (contains('Z')) {
        return {ProcessHealthState::zombie,
                reason("Zombie (defunct) process waiting to be reaped", "Zombi (hatalı/sonlanmamış) süreç")};
    }
    if (contains('U')) {
        return {ProcessHealthState::uninterruptible,
                reason("Stuck in uninterruptible I/O wait", "Kesintisiz disk/I/O kilidinde takılı")};
    }
    if (hasRecentDiagnostic) {
        return {ProcessHealthState::recentCrashOrHang,
                reason("Recent hang or crash report detected", "Yakın zamanda çökme veya donma raporu oluştu")};
    }
    // Whether the share is still high enough is the detector's to say: it holds a runaway process until
    // its share is clearly below the threshold.
    if (sustainedHighCPU) {
        // A share of 142.6 is shown as "143%" in English and "%143" in Turkish.
        const std::string n = roundedPercentText(cpuPercent);
        return {ProcessHealthState::highLoad,
                reason("Sustained runaway CPU usage (" + n + "%)", "Sürekli aşırı CPU kullanımı (%" + n + ")")};
    }
    if (contains('T')) {
        return {ProcessHealthState::stopped, reason("Process is suspended (SIGSTOP)", "Süreç duraklatılmış (SIGSTOP)")};
    }
    return {ProcessHealthState::healthy, std::nullopt};
}

std::string UnresponsiveDetectorService::extractProcessPrefix(std::string_view fileName) {
    return diagnosticReports::extractProcessPrefix(fileName);
}

} // namespace zorv
