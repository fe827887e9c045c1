#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/KillLogEntry.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessActionService.hpp"
#include "ZorvKillCore/Services/UnlockRefusal.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace zorv {

// One action tried on one process.
struct ProcessActionAttempt {
    ProcessEntry process;
    KillOperationResult result;
};

// What a bulk action did, one attempt per process in the order they were tried. `refusal`: nothing
// was tried, for the reason it gives (the guard list could not be read). `spared`: processes a name
// matched that were left alone because they started this program.
// `ended`: targets that had ended on their own before the act reached them, kept apart from the
// attempts and out of the log (see `KillOperationResult::targetEnded`).
struct ProcessActionBatchResult {
    std::vector<ProcessActionAttempt> attempts;
    std::optional<std::string> refusal;
    std::vector<SparedHolder> spared;
    std::vector<ProcessActionAttempt> ended;

    std::int64_t successCount() const;
    // Every attempt's message.
    std::vector<std::string> messages() const;
    // The names of the processes whose action succeeded.
    std::vector<std::string> succeededNames() const;
};

// The owners of a port or the holders of a file, and what force-killing them did. `holders` are those
// that may be ended: empty, nothing was tried; holders but no attempts: none of them was still in the
// snapshot. `spared` are holders of a file left running on purpose (see
// `PortAndLockScannerService::planUnlock`). `refusedAs`: the path is a device, a kernel view or a
// shared folder (`resolvedPath` says which item it reached), so nothing was looked up or tried.
// `unresolved`: the path leads to no item, for that reason, and `resolvedPath` is empty. `readError`: the
// look for holders ran short of descriptors or memory (EMFILE, ENFILE, ENOMEM), or the socket tables
// could not be read (the system's error number), and may have missed some, so none are named and
// nothing was tried.
struct HolderKillResult {
    std::set<std::int32_t> holders;
    ProcessActionBatchResult batch;
    std::vector<SparedHolder> spared;
    std::optional<platform::host::SharedItem> refusedAs;
    std::string resolvedPath;
    std::error_code unresolved;
    int readError = 0;
    // The port is (also) held by another user's process that this program cannot see or end.
    bool heldByHiddenOwner = false;

    // Why no holder was looked for; none when the path was looked at (a look cut short included).
    std::optional<UnlockRefusal> refusal() const;
};

// An unlock of one or more paths, and who besides this program's own family is left alone. The tool
// asks for one path and nothing more; the app names who asked for the unlock, or the one holder a row
// shows, and applies its own protection settings.
struct UnlockRequest {
    std::vector<std::string> paths;
    // Holders left running, by id and the start time they had (0: whatever runs under the id): what
    // asked for the unlock, such as the shell a second start of the app was typed in, or a file manager.
    std::vector<platform::SeenProcess> spare;
    // When given, only these holders may be ended, by id and the start time they were seen with; the
    // other holders are neither ended nor named.
    std::optional<std::vector<platform::SeenProcess>> only;
    // The tool's unlock never consults the guard list; the app's does (see `guardListRefusal`).
    bool useGuardList = false;
    bool protectCritical = true;
};

// What an unlock did: how each path of the request was looked at, in order (its holders that may be
// ended, those spared, or why none was looked for; no batch of its own), and one batch over the
// holders of all the paths, each tried once, in ascending id order. `spared` names every holder left
// running once, whichever path it holds.
struct UnlockResult {
    std::vector<HolderKillResult> looks;
    ProcessActionBatchResult batch;
    std::vector<SparedHolder> spared;
};

// The actions that reach several processes at once (kill the frozen ones, act on everything a target
// names, force-kill the owners of a port or a file), as the tool and the app run them: every attempt
// goes through the protection rules and into the kill log. Holds no state of its own; the store
// guards itself.
class ProcessActionBatch {
public:
    // `store` none: a store over the default state file. `own` is the process whose ancestors a target
    // given by name never reaches: this program (tests name another).
    explicit ProcessActionBatch(std::shared_ptr<KillHistoryAndGuardStore> store = nullptr,
                                ProcessActionPlatform platform = {},
                                OwnProcessFamily own = OwnProcessFamily::current());

    // Runs `action` on each of `targets` with critical processes protected; `useGuardList` applies
    // the store's guard list. `allProcesses` is the snapshot the targets came from. However many
    // targets there are, tree kills wait once between their two passes and the log entries go into
    // the state file in one change, after the last pass, so that each says what finally happened. While the guard list
    // cannot be read, an action it could forbid is not tried at all (see `guardListRefusal`).
    ProcessActionBatchResult run(KillAction action, std::vector<ProcessEntry> targets,
                                 const std::vector<ProcessEntry>& allProcesses, bool useGuardList) const;

    // One target's act done the caller's way (the app reads each process afresh and applies its own
    // rules): what became of `target`, which it may replace with the entry it acted on.
    using TargetAct = std::function<KillOperationResult(ProcessEntry& target)>;

    // `run` with each target acted on by `act`, in the same order and passes: a target below another
    // target of the same tree kill ends with that one's tree and is acted on only should that kill not
    // reach it; one entry per attempt goes into `store`'s log in one change, none for a target that had
    // ended on its own. Nothing is refused here: `act` applies the caller's rules.
    static ProcessActionBatchResult run(KillAction action, std::vector<ProcessEntry> targets,
                                        const std::vector<ProcessEntry>& allProcesses, KillHistoryAndGuardStore& store,
                                        const TargetAct& act);

    // Kills the tree of every frozen-kill candidate (see `ProcessTargeting`), guard list applied.
    ProcessActionBatchResult killFrozen(const ProcessSnapshot& snapshot) const;

    // Runs `action` on every process `target` names (see `ProcessTargeting`), guard list applied. A
    // target given by name (not a process id) never reaches this program or what started it, by id and
    // start time (`OwnProcessFamily::isAncestor`); those go to `spared` untried, and everything else it
    // matches is reached, as pkill reaches it. No attempts when nothing matches.
    ProcessActionBatchResult actOnTarget(const std::string& target, KillAction action,
                                         const ProcessSnapshot& snapshot) const;

    // Force-kills each process once, in ascending id order, without the guard list; an id the
    // snapshot does not hold (the process started later) is skipped.
    ProcessActionBatchResult forceKillEach(const std::set<std::int32_t>& pids, const ProcessSnapshot& snapshot) const;

    // Force-kills every process listening on `port` (see `PortAndLockScannerService::portOwnerPIDs`).
    HolderKillResult freePort(std::int64_t port, const ProcessSnapshot& snapshot,
                              const PortAndLockScannerService& scanner = PortAndLockScannerService()) const;

    // Force-kills every process holding `path` that may be ended from here: never the scanner's own
    // process (this program), what it started, what started it, or what shares its process group or
    // session (see `PortAndLockScannerService::planUnlock`). Refuses devices, the kernel's views and
    // the folders the system or session shares, as the path resolves, without looking for holders
    // (see `platform::host::sharedItemKind`). The guard list is not consulted.
    HolderKillResult unlockPath(const std::string& path, const ProcessSnapshot& snapshot,
                                const PortAndLockScannerService& scanner = PortAndLockScannerService()) const;

    // The unlock both programs run (`unlockPath` is this for one path): the holders of every path of
    // `request` found and refused as `unlockPath` finds and refuses them, less those it names to spare
    // and, when it names the only ones to end, the others. A holder is the process `snapshot` (taken
    // before the look) lists under its id; each is force-killed once, however many of the paths it
    // holds, its kill checks that start time still, and each attempt goes into the kill log.
    UnlockResult unlock(const UnlockRequest& request, const ProcessSnapshot& snapshot,
                        const PortAndLockScannerService& scanner = PortAndLockScannerService()) const;

    // What `unlockPath` would end, found the same way, with nothing signalled: the resolved path, the
    // refusal or the holders that may be ended and those spared. `snapshot` is taken before the scan,
    // so a holder it lists is the process that had the id then; one it does not list started since.
    static HolderKillResult findUnlockHolders(const std::string& path, const ProcessSnapshot& snapshot,
                                              const PortAndLockScannerService& scanner);

    // Why `action` may not be done while `store`'s guard list or settings cannot be read (it names the
    // file and how to mend it); none when they can, or when the guard list never forbids `action`
    // (resuming). Every caller that applies the guard list asks this first.
    static std::optional<std::string> guardListRefusal(const KillHistoryAndGuardStore& store, KillAction action);

    // The kill-log line of one attempt, stamped now, under a new identifier or the `id` given.
    static KillLogEntry logEntryFor(const ProcessEntry& process, KillAction action, const KillOperationResult& result);
    static KillLogEntry logEntryFor(const ProcessEntry& process, KillAction action, const KillOperationResult& result,
                                    const ZorvUUID& id);

private:
    // `run` over attempts that hold their targets and no result yet; fills in each result. Nothing is
    // tried when `attempts` is empty.
    ProcessActionBatchResult runAttempts(KillAction action, std::vector<ProcessActionAttempt> attempts,
                                         const std::vector<ProcessEntry>& allProcesses, bool useGuardList,
                                         bool protectCritical = true) const;
    // Tries the attempts at the given positions in that order and fills in their results.
    using InTurn = std::function<void(std::vector<ProcessActionAttempt>&, const std::vector<std::size_t>&)>;
    // The two passes of `runAttempts` once the guard list was read, each through `inTurn`, and the log.
    static ProcessActionBatchResult runPasses(KillAction action, std::vector<ProcessActionAttempt> attempts,
                                              const std::vector<ProcessEntry>& allProcesses,
                                              KillHistoryAndGuardStore& store, const InTurn& inTurn);
    // Tries the attempts at `order` in that order, tree kills finished; fills in their results.
    void tryInTurn(KillAction action, std::vector<ProcessActionAttempt>& attempts,
                   const std::vector<std::size_t>& order, const std::vector<ProcessEntry>& allProcesses,
                   const std::vector<GuardedAppRule>& guardedRules, bool protectCritical) const;
    // For a tree kill, the index of the attempt that stands highest above each of `attempts` (as
    // `allProcesses` lists their parents): that one's kill ends it. None for the others, and for every
    // other action.
    static std::vector<std::optional<std::size_t>> coveringTargets(KillAction action,
                                                                   const std::vector<ProcessActionAttempt>& attempts,
                                                                   const std::vector<ProcessEntry>& allProcesses);
    // The result of a target that `tree`, the kill of a target above it, ended.
    static KillOperationResult endedWithTree(const ProcessEntry& process, const KillOperationResult& tree);

    std::shared_ptr<KillHistoryAndGuardStore> store_;
    ProcessActionService actions_;
    std::shared_ptr<platform::ProcessControl> control_; // the one `actions_` signals through
    OwnProcessFamily own_;
};

} // namespace zorv
