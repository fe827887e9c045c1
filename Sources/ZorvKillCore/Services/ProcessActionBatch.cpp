#include "ZorvKillCore/Services/ProcessActionBatch.hpp"

#include "ZorvKillCore/Services/ProcessTargeting.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace zorv {

namespace {

// How many targets of a bulk act are held for their signals at a time (a descriptor each).
constexpr std::size_t signalRun = 4096;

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

std::optional<UnlockRefusal> HolderKillResult::refusal() const {
    if (unresolved || refusedAs) {
        return UnlockRefusal{unresolved, refusedAs};
    }
    return std::nullopt;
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
                                                         bool useGuardList, bool protectCritical) const {
    if (useGuardList && !attempts.empty()) {
        ProcessActionBatchResult refused;
        refused.refusal = guardListRefusal(*store_, action);
        if (refused.refusal) {
            return refused;
        }
    }
    const auto guardedRules = useGuardList ? store_->snapshot().guardedRules : std::vector<GuardedAppRule>();
    return runPasses(action, std::move(attempts), allProcesses, *store_,
                     [&](std::vector<ProcessActionAttempt>& all, const std::vector<std::size_t>& order) {
                         tryInTurn(action, all, order, allProcesses, guardedRules, protectCritical);
                     });
}

ProcessActionBatchResult ProcessActionBatch::run(KillAction action, std::vector<ProcessEntry> targets,
                                                 const std::vector<ProcessEntry>& allProcesses,
                                                 KillHistoryAndGuardStore& store, const TargetAct& act) {
    std::vector<ProcessActionAttempt> attempts;
    attempts.reserve(targets.size());
    for (auto& target : targets) {
        attempts.push_back({std::move(target), {}});
    }
    return runPasses(action, std::move(attempts), allProcesses, store,
                     [&](std::vector<ProcessActionAttempt>& all, const std::vector<std::size_t>& order) {
                         for (const auto index : order) {
                             all[index].result = act(all[index].process);
                         }
                     });
}

ProcessActionBatchResult ProcessActionBatch::runPasses(KillAction action, std::vector<ProcessActionAttempt> attempts,
                                                       const std::vector<ProcessEntry>& allProcesses,
                                                       KillHistoryAndGuardStore& store, const InTurn& inTurn) {
    ProcessActionBatchResult batch;
    // A target below another target of the same tree kill is ended by that one's kill: it is tried on
    // its own only should that kill not reach it.
    const auto covering = coveringTargets(action, attempts, allProcesses);
    std::vector<std::size_t> order;
    order.reserve(attempts.size());
    for (std::size_t index = 0; index < attempts.size(); ++index) {
        if (!covering[index]) {
            order.push_back(index);
        }
    }
    inTurn(attempts, order);
    std::vector<std::size_t> uncovered;
    for (std::size_t index = 0; index < attempts.size(); ++index) {
        if (!covering[index]) {
            continue;
        }
        const auto& cover = attempts[*covering[index]].result;
        const auto& reached = cover.affectedPIDs;
        if (cover.succeeded &&
            std::find(reached.begin(), reached.end(), attempts[index].process.pid) != reached.end()) {
            attempts[index].result = endedWithTree(attempts[index].process, cover);
        } else {
            uncovered.push_back(index);
        }
    }
    inTurn(attempts, uncovered);
    // A process that ended on its own before the act reached it is no attempt: it is named once, on
    // one line, and goes into no log entry.
    const auto endedCount = static_cast<std::size_t>(
        std::count_if(attempts.begin(), attempts.end(),
                      [](const ProcessActionAttempt& attempt) { return attempt.result.targetEnded; }));
    batch.ended.reserve(endedCount);
    batch.attempts.reserve(attempts.size() - endedCount);
    for (auto& attempt : attempts) {
        if (attempt.result.targetEnded) {
            batch.ended.push_back(std::move(attempt));
        } else {
            batch.attempts.push_back(std::move(attempt));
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
    store.appendLogs(entries);
    return batch;
}

void ProcessActionBatch::tryInTurn(KillAction action, std::vector<ProcessActionAttempt>& attempts,
                                   const std::vector<std::size_t>& order, const std::vector<ProcessEntry>& allProcesses,
                                   const std::vector<GuardedAppRule>& guardedRules, bool protectCritical) const {
    // Many matches cost one wait between the kill passes.
    TreeKillFollowUp followUp;
    if (action == KillAction::killTree) {
        // Read before the holds look at the targets' children: compared with the id given out after the
        // last signal, it tells whether a lone target killed at once could have started anything since.
        followUp.lastIssuedBeforeLook = control_->lastIssuedProcessID();
        followUp.lastIssuedRead = true;
    }
    std::unique_ptr<platform::SignalHold> held;
    for (std::size_t position = 0; position < order.size(); ++position) {
        // The targets are checked a run at a time before any of the run is signalled (the hold makes
        // room for a descriptor each, and signals the usual way what it finds no room for); the last
        // run's hold ends before the next one's begins.
        if (signalsTargets(action) && position % signalRun == 0) {
            held.reset();
            std::vector<platform::SeenProcess> run;
            for (std::size_t next = position; next < std::min(order.size(), position + signalRun); ++next) {
                run.push_back({attempts[order[next]].process.pid, attempts[order[next]].process.startTime});
            }
            held = control_->holdForSignals(run);
        }
        auto& attempt = attempts[order[position]];
        attempt.result =
            actions_.execute(action, attempt.process, allProcesses, protectCritical, guardedRules, false, &followUp);
    }
    held.reset();
    // What a second pass (or the end of what a target killed at once had started) did is what happened:
    // the first pass's word on those trees is replaced. The second passes come back before the targets
    // killed at once, so each is found by its target's id.
    auto finals = actions_.finishTreeKills(followUp);
    if (finals.empty()) {
        return;
    }
    std::unordered_map<std::int32_t, std::size_t> treeKillOf;
    for (const std::size_t index : order) {
        if (attempts[index].result.action == KillAction::killTree) {
            treeKillOf.emplace(attempts[index].process.pid, index);
        }
    }
    for (auto& final : finals) {
        if (const auto found = treeKillOf.find(final.rootPID); found != treeKillOf.end()) {
            attempts[found->second].result = std::move(final);
        }
    }
}

std::vector<std::optional<std::size_t>>
ProcessActionBatch::coveringTargets(KillAction action, const std::vector<ProcessActionAttempt>& attempts,
                                    const std::vector<ProcessEntry>& allProcesses) {
    std::vector<std::optional<std::size_t>> covering(attempts.size());
    if (action != KillAction::killTree || attempts.size() < 2) {
        return covering;
    }
    std::unordered_map<std::int32_t, std::size_t> targets;
    for (std::size_t index = 0; index < attempts.size(); ++index) {
        targets.emplace(attempts[index].process.pid, index);
    }
    std::unordered_map<std::int32_t, std::int32_t> parents;
    parents.reserve(allProcesses.size());
    for (const auto& process : allProcesses) {
        parents.emplace(process.pid, process.ppid);
    }
    for (std::size_t index = 0; index < attempts.size(); ++index) {
        std::int32_t parent = attempts[index].process.ppid;
        // The highest target above it ends it; a chain that goes round stops at the depth no tree has.
        for (int depth = 0; depth < 4096 && parent > 1; ++depth) {
            if (const auto found = targets.find(parent); found != targets.end() && found->second != index) {
                covering[index] = found->second;
            }
            const auto above = parents.find(parent);
            parent = above == parents.end() ? 0 : above->second;
        }
    }
    return covering;
}

KillOperationResult ProcessActionBatch::endedWithTree(const ProcessEntry& process, const KillOperationResult& tree) {
    KillOperationResult result;
    result.action = tree.action;
    result.targetName = process.name;
    result.rootPID = process.pid;
    result.succeeded = true;
    result.affectedPIDs = {process.pid};
    const std::string who = process.name + " (PID " + std::to_string(process.pid) + ")";
    const std::string root = tree.targetName + " (PID " + std::to_string(tree.rootPID) + ")";
    result.message = zorvText("Killed " + who + " with the process tree of " + root + ".",
                              who + ", " + root + " süreç ağacıyla birlikte öldürüldü.");
    return result;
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
        // A name may also be the one of the shell or terminal this command was typed in: as pkill
        // leaves itself alone, what started this program is left running, and everything else the name
        // matches is reached (the shell's other jobs, a shared process group, the same session).
        std::erase_if(matches, [&](const ProcessEntry* process) {
            const bool ancestor = own_.isAncestor(process->pid, process->startTime);
            if (ancestor) {
                spared.push_back({process->pid, process->name, SparedHolderReason::ancestor});
            }
            return ancestor;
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
    const auto scan = scanner.scanListeningPorts(snapshot.processes);
    // Ending only the owners found of a port some owners of which went unseen would not free it.
    result.readError = scan.readError;
    if (result.readError != 0) {
        return result;
    }
    const auto& ports = scan.ports;
    result.holders = PortAndLockScannerService::portOwnerPIDs(ports, port);
    result.heldByHiddenOwner = PortAndLockScannerService::portHasHiddenOwner(ports, port);
    if (!result.holders.empty()) {
        result.batch = forceKillEach(result.holders, snapshot);
    }
    return result;
}

HolderKillResult ProcessActionBatch::unlockPath(const std::string& path, const ProcessSnapshot& snapshot,
                                                const PortAndLockScannerService& scanner) const {
    UnlockRequest request;
    request.paths = {path};
    auto unlocked = unlock(request, snapshot, scanner);
    HolderKillResult result = std::move(unlocked.looks.front());
    result.batch = std::move(unlocked.batch);
    return result;
}

UnlockResult ProcessActionBatch::unlock(const UnlockRequest& request, const ProcessSnapshot& snapshot,
                                        const PortAndLockScannerService& scanner) const {
    std::unordered_map<std::int32_t, const ProcessEntry*> listed;
    listed.reserve(snapshot.processes.size());
    for (const auto& process : snapshot.processes) {
        listed.emplace(process.pid, &process);
    }
    // A holder named by id and start time is the process the snapshot lists so; 0 names whatever runs
    // under the id.
    const auto names = [&listed](const std::vector<platform::SeenProcess>& named, std::int32_t pid) {
        const auto found = listed.find(pid);
        return std::any_of(named.begin(), named.end(), [&](const platform::SeenProcess& process) {
            return process.pid == pid &&
                   (process.startTime == 0 || (found != listed.end() && found->second->startTime == process.startTime));
        });
    };
    const auto mayEnd = [&](std::int32_t pid) { return !request.only || names(*request.only, pid); };
    UnlockResult result;
    std::set<std::int32_t> targets;
    std::set<std::int32_t> named;
    for (const auto& path : request.paths) {
        auto look = findUnlockHolders(path, snapshot, scanner);
        std::erase_if(look.spared, [&](const SparedHolder& holder) { return !mayEnd(holder.pid); });
        std::erase_if(look.holders, [&](std::int32_t pid) {
            if (!mayEnd(pid)) {
                return true;
            }
            if (!names(request.spare, pid)) {
                return false;
            }
            // What asked is left running as what started this program is.
            const auto found = listed.find(pid);
            look.spared.push_back({pid, found == listed.end() ? "PID " + std::to_string(pid) : found->second->name,
                                   SparedHolderReason::ancestor});
            return true;
        });
        targets.insert(look.holders.begin(), look.holders.end());
        for (const auto& holder : look.spared) {
            if (named.insert(holder.pid).second) {
                result.spared.push_back(holder);
            }
        }
        result.looks.push_back(std::move(look));
    }
    if (targets.empty()) {
        return result;
    }
    // Each holder once; an id the snapshot does not list started after it and is no holder seen.
    std::vector<ProcessActionAttempt> attempts;
    for (const auto pid : targets) {
        if (const auto found = listed.find(pid); found != listed.end()) {
            attempts.push_back({*found->second, {}});
        }
    }
    result.batch = runAttempts(KillAction::forceKill, std::move(attempts), snapshot.processes, request.useGuardList,
                               request.protectCritical);
    return result;
}

HolderKillResult ProcessActionBatch::findUnlockHolders(const std::string& path, const ProcessSnapshot& snapshot,
                                                       const PortAndLockScannerService& scanner) {
    HolderKillResult result;
    const auto resolved = platform::files::resolvedPath(path);
    if (!resolved) {
        // The reason is read apart from the walk: an item that turned up in between was still not reached.
        result.unresolved = platform::files::whyUnresolved(path);
        if (!result.unresolved) {
            result.unresolved = std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return result;
    }
    result.resolvedPath = *resolved;
    // Opened once: what is checked here is what is looked for, by its device and inode, not what a
    // link or another item swapped in under the name later is. An item that cannot be opened so (a link
    // put on the way since it was resolved) is not looked at; one that could not be opened for want of
    // descriptors or memory is a look cut short.
    std::error_code why;
    const auto item = platform::files::OpenedItem::open(*resolved, &why);
    if (!item) {
        result.readError = PortAndLockScannerService::shortageIn(why);
        return result;
    }
    // Every process holds /dev/null and works in the system's folders; ending them would end the
    // system.
    if (auto shared = platform::host::sharedItemKind(*item)) {
        result.refusedAs = shared;
        return result;
    }
    auto scan = scanner.scanOpenedItem(*item, snapshot.processes);
    // A look cut short names no holder: ending only those it reached would leave the others holding.
    if (scan.readError != 0) {
        result.readError = scan.readError;
        return result;
    }
    auto plan = PortAndLockScannerService::planUnlock(scan.owners, scanner.ownFamily());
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
