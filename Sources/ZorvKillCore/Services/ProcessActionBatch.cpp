#include "ZorvKillCore/Services/ProcessActionBatch.hpp"

#include "ZorvKillCore/Services/ProcessTargeting.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace zorv {

namespace {

// How many targets of a bulk act are held for their signals at a time (two descriptors each).
constexpr std::size_t signalRun = 200;

// How many of a batch's attempts the kill log can keep.
constexpr std::size_t logKept = KillHistoryAndGuardStore::maxLogEntries;

// Whether `action` reaches each target by a signal this program sends (the administrator kill's
// signals come from its helper, and priority changes send none).
bool signalsTargets(KillAction action) {
    switch (action) {
    case KillAction::forceKill:
    case KillAction::killTree:
    case KillAction::gracefulQuit:
    case KillAction::killAndRelaunch:
    case KillAction::suspend:
    case KillAction::resume:
        return true;
    case KillAction::adminForceKill:
    case KillAction::throttleLowPriority:
    case KillAction::restoreNormalPriority:
    case KillAction::repairResetStateAndRelaunch:
        break;
    }
    return false;
}

} // namespace

std::string sharedItemReason(platform::host::SharedItem kind, ZorvLanguage language) {
    using platform::host::SharedItem;
    switch (kind) {
    case SharedItem::device:
        return zorvText("it is a device, which processes all over the system hold open",
                        "bir aygıttır ve sistemin her yerindeki süreçler onu açık tutar", {}, language);
    case SharedItem::kernelView:
        return zorvText("it is in /dev, /proc or /sys, the kernel's own views of devices and processes",
                        "çekirdeğin aygıt ve süreç görünümleri olan /dev, /proc veya /sys içindedir", {}, language);
    case SharedItem::sharedFolder:
        break;
    }
    return zorvText("it is a folder the whole system or session shares, and ending everything that uses it would take "
                    "them down",
                    "tüm sistemin veya oturumun paylaştığı bir klasördür; onu kullanan her şeyi sonlandırmak onları da "
                    "çökertir",
                    {}, language);
}

std::int64_t ProcessActionBatchResult::successCount() const {
    return std::count_if(attempts.begin(), attempts.end(),
                         [](const ProcessActionAttempt& attempt) { return attempt.result.succeeded; });
}

std::vector<std::string> ProcessActionBatchResult::messages() const {
    std::vector<std::string> texts;
    for (const auto& attempt : attempts) {
        texts.push_back(attempt.result.message);
    }
    return texts;
}

std::vector<std::string> ProcessActionBatchResult::succeededNames() const {
    std::vector<std::string> names;
    for (const auto& attempt : attempts) {
        if (attempt.result.succeeded) {
            names.push_back(attempt.process.name);
        }
    }
    return names;
}

ProcessActionBatch::ProcessActionBatch(std::shared_ptr<KillHistoryAndGuardStore> store, ProcessActionPlatform platform,
                                       OwnProcessFamily own)
    : store_(store ? std::move(store) : std::make_shared<KillHistoryAndGuardStore>()), actions_(std::move(platform)),
      control_(actions_.processControl()), own_(std::move(own)) {}

ProcessActionBatchResult ProcessActionBatch::run(KillAction action, std::vector<ProcessEntry> targets,
                                                 const std::vector<ProcessEntry>& allProcesses,
                                                 bool useGuardList) const {
    std::vector<ProcessActionAttempt> attempts;
    attempts.reserve(targets.size());
    for (auto& target : targets) {
        attempts.push_back({std::move(target), {}});
    }
    std::vector<ProcessEntry>().swap(targets); // each now lives in its attempt only
    return runAttempts(action, std::move(attempts), allProcesses, useGuardList);
}

ProcessActionBatchResult ProcessActionBatch::runAttempts(KillAction action, std::vector<ProcessActionAttempt> attempts,
                                                         const std::vector<ProcessEntry>& allProcesses,
                                                         bool useGuardList) const {
    ProcessActionBatchResult batch;
    if (useGuardList && !attempts.empty()) {
        batch.refusal = guardListRefusal(*store_, action);
        if (batch.refusal) {
            return batch;
        }
    }
    const auto guardedRules = useGuardList ? store_->snapshot().guardedRules : std::vector<GuardedAppRule>();
    // Many matches cost one wait between the kill passes and one write of the state file in all.
    TreeKillFollowUp followUp;
    std::unique_ptr<platform::SignalHold> held;
    for (std::size_t index = 0; index < attempts.size(); ++index) {
        // The targets are checked a run at a time before any of the run is signalled; the run is kept
        // short enough for its handles to stay well inside the descriptor limit, and the last run's
        // hold ends before the next one's begins.
        if (signalsTargets(action) && index % signalRun == 0) {
            held.reset();
            std::vector<platform::SeenProcess> run;
            for (std::size_t next = index; next < std::min(attempts.size(), index + signalRun); ++next) {
                run.push_back({attempts[next].process.pid, attempts[next].process.startTime});
            }
            held = control_->holdForSignals(run);
        }
        auto& attempt = attempts[index];
        attempt.result = actions_.execute(action, attempt.process, allProcesses, true, guardedRules, false, &followUp);
    }
    held.reset();
    batch.attempts = std::move(attempts);
    // What a second pass did is what happened: the first pass's word on those trees is replaced. The
    // trees finish in the order they were tried, so one walk through the attempts pairs them.
    auto unmatched = batch.attempts.begin();
    for (auto& final : actions_.finishTreeKills(followUp)) {
        const auto found = std::find_if(unmatched, batch.attempts.end(), [&](const auto& item) {
            return item.process.pid == final.rootPID && item.result.action == KillAction::killTree;
        });
        if (found != batch.attempts.end()) {
            found->result = std::move(final);
            unmatched = std::next(found);
        }
    }
    // The log keeps the newest entries only: the older attempts of a large batch get none.
    const std::size_t firstLogged = batch.attempts.size() - std::min(batch.attempts.size(), logKept);
    std::vector<KillLogEntry> entries;
    entries.reserve(batch.attempts.size() - firstLogged);
    auto ids = ZorvUUID::random(batch.attempts.size() - firstLogged);
    for (std::size_t index = firstLogged; index < batch.attempts.size(); ++index) {
        const auto& attempt = batch.attempts[index];
        entries.push_back(logEntryFor(attempt.process, action, attempt.result, ids[index - firstLogged]));
    }
    store_->appendLogs(entries);
    return batch;
}

ProcessActionBatchResult ProcessActionBatch::killFrozen(const ProcessSnapshot& snapshot) const {
    return run(KillAction::killTree, ProcessTargeting::frozenKillCandidates(snapshot), snapshot.processes, true);
}

ProcessActionBatchResult ProcessActionBatch::actOnTarget(const std::string& target, KillAction action,
                                                         const ProcessSnapshot& snapshot) const {
    // Each match is copied once, into its attempt.
    auto matches = ProcessTargeting::matchingProcesses(target, snapshot);
    ProcessActionBatchResult refused;
    if (!matches.empty()) {
        refused.refusal = guardListRefusal(*store_, action);
        if (refused.refusal) {
            return refused;
        }
    }
    std::vector<SparedHolder> spared;
    if (!ProcessTargeting::parseProcessIdentifier(target)) {
        // A name may also be the caller's own shell's, or its pipeline's: what unlock spares is spared.
        std::erase_if(matches, [&](const ProcessEntry* process) {
            const auto reason = own_.reasonToSpare(process->pid);
            if (reason) {
                spared.push_back({process->pid, process->name, *reason});
            }
            return reason.has_value();
        });
    }
    std::vector<ProcessActionAttempt> attempts;
    attempts.reserve(matches.size());
    for (const auto* process : matches) {
        attempts.push_back({*process, {}});
    }
    auto batch = runAttempts(action, std::move(attempts), snapshot.processes, true);
    batch.spared = std::move(spared);
    return batch;
}

ProcessActionBatchResult ProcessActionBatch::forceKillEach(const std::set<std::int32_t>& pids,
                                                           const ProcessSnapshot& snapshot) const {
    std::vector<ProcessEntry> targets;
    for (auto pid : pids) {
        auto found = std::find_if(snapshot.processes.begin(), snapshot.processes.end(),
                                  [pid](const ProcessEntry& process) { return process.pid == pid; });
        if (found != snapshot.processes.end()) {
            targets.push_back(*found);
        }
    }
    return run(KillAction::forceKill, std::move(targets), snapshot.processes, false);
}

HolderKillResult ProcessActionBatch::freePort(std::int64_t port, const ProcessSnapshot& snapshot,
                                              const PortAndLockScannerService& scanner) const {
    HolderKillResult result;
    const auto ports = scanner.scanListeningPorts(snapshot.processes);
    result.holders = PortAndLockScannerService::portOwnerPIDs(ports, port);
    result.heldByHiddenOwner = PortAndLockScannerService::portHasHiddenOwner(ports, port);
    if (!result.holders.empty()) {
        result.batch = forceKillEach(result.holders, snapshot);
    }
    return result;
}

HolderKillResult ProcessActionBatch::unlockPath(const std::string& path, const ProcessSnapshot& snapshot,
                                                const PortAndLockScannerService& scanner) const {
    HolderKillResult result = findUnlockHolders(path, snapshot, scanner);
    if (!result.holders.empty()) {
        result.batch = forceKillEach(result.holders, snapshot);
    }
    return result;
}

HolderKillResult ProcessActionBatch::findUnlockHolders(const std::string& path, const ProcessSnapshot& snapshot,
                                                       const PortAndLockScannerService& scanner) {
    HolderKillResult result;
    const auto resolved = platform::files::resolvedPath(path);
    if (!resolved) {
        return result;
    }
    result.resolvedPath = *resolved;
    // Opened once: what is checked here is what is looked for, by its device and inode, not what a
    // link or another item swapped in under the name later is. An item that cannot be opened so (a link
    // put on the way since it was resolved) is not looked at.
    const auto item = platform::files::OpenedItem::open(*resolved);
    if (!item) {
        return result;
    }
    // Every process holds /dev/null and works in the system's folders; ending them would end the
    // system.
    if (auto shared = platform::host::sharedItemKind(*item)) {
        result.refusedAs = shared;
        return result;
    }
    auto plan =
        PortAndLockScannerService::planUnlock(scanner.scanOpenedItem(*item, snapshot.processes), scanner.ownFamily());
    result.holders = std::move(plan.targets);
    result.spared = std::move(plan.spared);
    return result;
}

std::optional<std::string> ProcessActionBatch::guardListRefusal(const KillHistoryAndGuardStore& store,
                                                                KillAction action) {
    if (action == KillAction::resume) {
        return std::nullopt;
    }
    const auto problem = store.protectionProblem();
    if (!problem) {
        return std::nullopt;
    }
    const std::string file = store.storageURL().string();
    return zorvText("Refused: the guard list in " + file + " cannot be read (it " + *problem +
                        "), so no process it might protect is acted on. Fix the file, or remove it to start again "
                        "with an empty guard list.",
                    file + " içindeki koruma listesi okunamıyor (" + *problem +
                        "); koruyabileceği hiçbir sürece işlem yapılmadı. Dosyayı düzeltin ya da boş bir koruma "
                        "listesiyle yeniden başlamak için silin.");
}

KillLogEntry ProcessActionBatch::logEntryFor(const ProcessEntry& process, KillAction action,
                                             const KillOperationResult& result) {
    return logEntryFor(process, action, result, ZorvUUID::random());
}

KillLogEntry ProcessActionBatch::logEntryFor(const ProcessEntry& process, KillAction action,
                                             const KillOperationResult& result, const ZorvUUID& id) {
    return KillLogEntry{id,
                        std::chrono::system_clock::now(),
                        process.name,
                        process.pid,
                        process.bundleIdentifier,
                        action,
                        static_cast<std::int64_t>(result.affectedPIDs.size()),
                        result.succeeded,
                        result.message};
}

} // namespace zorv
