#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"
#include "ZorvKillCore/Services/ProcessTreeRelauncher.hpp"
#include "ZorvKillCore/Services/TreeKillRun.hpp"
#include "ZorvKillCore/Services/TreeSparing.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

// What the tree kills of one batch share: their second passes, gathered so that every tree of the
// batch is stopped before any is waited for, and so that those that met a failure that may pass wait
// once for all; the index of the process list they choose from and the language of their messages,
// each taken at the first kill instead of at each; and one watch over what they stop (see
// `SharedStopWatch`). `pending` holds the tree kills that wait for their second pass (see `TreeKillRun`).
struct TreeKillFollowUp {
    std::vector<std::shared_ptr<TreeKillRun>> pending;
    // The last process id given out before the first look at a target's children, read once for the
    // batch (by the caller, before it holds the targets for their signals, or at the first kill): the
    // lone targets killed at once wait in `killedAtOnce` until it has been compared with the id given
    // out after the last signal. None when it could not be read: then no target is killed at once.
    std::optional<std::int64_t> lastIssuedBeforeLook;
    bool lastIssuedRead = false;
    std::vector<TreeKillRun::KilledAtOnce> killedAtOnce;
    // The rules of the last tree kill, kept for the next one that has the same.
    std::shared_ptr<const TreeSparing> sparing;
    std::shared_ptr<SharedStopWatch> stops;
    std::shared_ptr<const ProcessTreeIndex> tree;
    std::optional<ZorvLanguage> language;
};

// The protection rules (this program, critical system processes, the user's guard list) and the
// actions that signal a process or its tree. Every action refuses this program, and with
// `protectCritical` a critical system process, by itself; the guard list is the caller's to apply
// through `refusal`. Holds no state of its own.
class ProcessTerminationService : public ProcessTreeRelauncher {
public:
    explicit ProcessTerminationService(ProcessActionPlatform platform = {});

    // What the signals go through.
    const std::shared_ptr<platform::ProcessControl>& processControl() const { return platform_.processControl; }

    // The refusal `action` on `target` meets under the protection rules; none when it may go ahead.
    // Resuming is never refused by the guard list, and `bypassUserGuard` skips it altogether.
    std::optional<KillOperationResult> refusal(KillAction action, const ProcessEntry& target, bool protectCritical,
                                               const std::vector<GuardedAppRule>& guardedRules,
                                               bool bypassUserGuard) const;

    // SIGKILL, SIGTERM (after asking the windows to close), SIGSTOP and SIGCONT to the target alone.
    KillOperationResult forceKill(const ProcessEntry& target, bool protectCritical) const;
    KillOperationResult gracefulQuit(const ProcessEntry& target, bool protectCritical) const;
    KillOperationResult suspend(const ProcessEntry& target, bool protectCritical) const;
    KillOperationResult resume(const ProcessEntry& target, bool protectCritical) const;

    // The result of any action on a zombie: it is not done, and the message names the parent that
    // must collect it (`allProcesses` gives the parent's name). None when the target is no zombie.
    static std::optional<KillOperationResult> zombieResult(KillAction action, const ProcessEntry& target,
                                                           const std::vector<ProcessEntry>& allProcesses);

    // The tree actions. `allProcesses` is the snapshot the target was chosen from; it gives the
    // descendants and their flags and start times. Below the target they spare what `TreeSparing`
    // spares under `protectCritical` and `guardedRules`, and name it. They block for their waits and,
    // for the administrator kill, while the authorization dialog is open. None of them throws. Zombies
    // of the tree are neither signalled nor counted. A tree kill stops the whole tree before it kills
    // it (see `TreeKillRun`). With a `followUp`, a tree kill only stops the tree and leaves the rest to
    // `finishTreeKills`; its result until then is not the last word.
    KillOperationResult killTree(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                 bool protectCritical, TreeKillFollowUp* followUp = nullptr,
                                 const std::vector<GuardedAppRule>& guardedRules = {}) const;

    // `killTree` for a caller that has just asked `refusal` about this target and met none: the
    // protection rules are not asked of the system a second time.
    KillOperationResult killTreeOfUnrefused(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                            bool protectCritical, TreeKillFollowUp* followUp = nullptr,
                                            const std::vector<GuardedAppRule>& guardedRules = {}) const;

    // Runs the second passes of the gathered tree kills, after one pause when one of them met a failure
    // that may pass, and where a process started while lone targets were killed at once, ends or names
    // what those targets may have started (see `TreeKillRun::endStarted`); empties `followUp`. Returns
    // the final result of each tree whose outcome this changed, in the order they were gathered. Does
    // nothing when none waits.
    std::vector<KillOperationResult> finishTreeKills(TreeKillFollowUp& followUp) const;
    KillOperationResult killAndRelaunch(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                        bool protectCritical,
                                        const std::vector<GuardedAppRule>& guardedRules = {}) const;
    KillOperationResult adminForceKill(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                       bool protectCritical,
                                       const std::vector<GuardedAppRule>& guardedRules = {}) const;

    TreeRelaunchOutcome killTreeAndRelaunch(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                            bool protectCritical, const std::vector<GuardedAppRule>& guardedRules,
                                            const std::function<void()>& whileStopped) const override;

    // The id is above 0 and the process exists (it may belong to someone else).
    static bool isProcessAlive(std::int32_t pid);

private:
    // The refusal every action meets on its own: this program, and a critical process when protected.
    std::optional<KillOperationResult> ownOrCriticalRefusal(KillAction action, const ProcessEntry& target,
                                                            bool protectCritical) const;
    KillOperationResult forceKillTree(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                      bool protectCriticalProcesses, TreeKillFollowUp* followUp,
                                      const std::vector<GuardedAppRule>& guardedRules) const;
    KillOperationResult sendSimpleSignal(platform::ProcessSignal signal, KillAction action,
                                         const ProcessEntry& target) const;
    // The processes that started since `followUp`'s look, where some target of it was killed at once
    // and an id was given out since; empty otherwise.
    std::vector<platform::StartedProcess> startedSinceLook(const TreeKillFollowUp& followUp) const;
    // The result of a tree kill from what it did.
    static KillOperationResult treeKillResult(const TreeKillRun& run, ZorvLanguage language);
    static KillOperationResult adminRequiredResult(KillAction action, const ProcessEntry& target,
                                                   ZorvLanguage language = ZorvLanguage::current());

    ProcessActionPlatform platform_;
};

} // namespace zorv
