#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"
#include "ZorvKillCore/Services/ProcessTreeRelauncher.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorv {

// What the tree kills of one batch share: the second SIGKILL pass, gathered so that many kills wait
// once between their passes instead of once each; the index of the process list they choose from and
// the language of their messages, each taken at the first kill instead of at each. `processes` holds
// the processes a first pass could not reach for a reason that may pass, with their start times.
struct TreeKillFollowUp {
    std::vector<std::pair<std::int32_t, std::uint64_t>> processes;
    std::shared_ptr<const ProcessTreeIndex> tree;
    std::optional<ZorvLanguage> language;
};

// Whether the process has exited and waits for its parent to collect it: no thread of it is left, so
// no signal can reach it.
bool isZombie(const ProcessEntry& process);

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
    // descendants and their flags and start times. They block for their waits and, for the
    // administrator kill, while the authorization dialog is open. None of them throws. Zombies of the
    // tree are neither signalled nor counted. With a `followUp`, the tree kill leaves its second pass
    // there for `finishTreeKills` instead of waiting for it.
    KillOperationResult killTree(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                 bool protectCritical, TreeKillFollowUp* followUp = nullptr) const;

    // `killTree` for a caller that has just asked `refusal` about this target and met none: the
    // protection rules are not asked of the system a second time.
    KillOperationResult killTreeOfUnrefused(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                            bool protectCritical, TreeKillFollowUp* followUp = nullptr) const;

    // Waits once for the processes of the gathered tree kills to go, signals again each that is still
    // there and still the one chosen, and empties the gathered processes. Does nothing when there are
    // none: a process the first pass reached took a SIGKILL, which nothing can block, so it needs no
    // second one.
    void finishTreeKills(TreeKillFollowUp& followUp) const;
    KillOperationResult killAndRelaunch(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                        bool protectCritical) const;
    KillOperationResult adminForceKill(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                       bool protectCritical) const;

    TreeRelaunchOutcome killTreeAndRelaunch(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                            bool protectCritical,
                                            const std::function<void()>& whileStopped) const override;

    // The id is above 0 and the process exists (it may belong to someone else).
    static bool isProcessAlive(std::int32_t pid);

private:
    // The refusal every action meets on its own: this program, and a critical process when protected.
    std::optional<KillOperationResult> ownOrCriticalRefusal(KillAction action, const ProcessEntry& target,
                                                            bool protectCritical) const;
    KillOperationResult forceKillTree(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                      bool protectCriticalProcesses, TreeKillFollowUp* followUp) const;
    KillOperationResult sendSimpleSignal(platform::ProcessSignal signal, KillAction action,
                                         const ProcessEntry& target) const;
    static KillOperationResult adminRequiredResult(KillAction action, const ProcessEntry& target,
                                                   ZorvLanguage language = ZorvLanguage::current());

    ProcessActionPlatform platform_;
};

} // namespace zorv
