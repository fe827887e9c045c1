#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessPriorityAndRepairService.hpp"
#include "ZorvKillCore/Services/ProcessTerminationService.hpp"

#include <vector>

namespace zorv {

// The one entry for every process action: the protection rules first, then the kills through the
// termination service, priority and repair through the priority and repair service. The two services
// stay apart; this is where they meet. Holds no state of its own.
class ProcessActionService {
public:
    explicit ProcessActionService(ProcessActionPlatform platform = {});

    // Runs `action` on `target`. `allProcesses` is the snapshot the target was chosen from; it gives
    // the descendants and their flags and start times. Blocks for the action's waits and, for the
    // administrator kill, while the authorization dialog is open. Never throws. A zombie is not
    // acted on (see `ProcessTerminationService::zombieResult`). The tree acts spare, and name, the
    // guarded and critical processes below the target (see `TreeSparing`). With a `followUp`, a tree
    // kill leaves its second pass there (see `finishTreeKills`).
    KillOperationResult execute(KillAction action, const ProcessEntry& target,
                                const std::vector<ProcessEntry>& allProcesses, bool protectCriticalProcesses,
                                const std::vector<GuardedAppRule>& guardedRules, bool bypassUserGuard,
                                TreeKillFollowUp* followUp = nullptr) const;

    // The priority restore the system refused to a user (see
    // `ProcessPriorityAndRepairService::setPriorityAsAdministrator`), after the same protection rules.
    KillOperationResult restoreNormalPriorityAsAdministrator(const ProcessEntry& target,
                                                             const std::vector<ProcessEntry>& allProcesses,
                                                             bool protectCriticalProcesses,
                                                             const std::vector<GuardedAppRule>& guardedRules) const;

    // Ends the tree kills gathered in `followUp` with one wait and gives their final results (see
    // `ProcessTerminationService::finishTreeKills`).
    std::vector<KillOperationResult> finishTreeKills(TreeKillFollowUp& followUp) const;

    // What the signals go through.
    const std::shared_ptr<platform::ProcessControl>& processControl() const { return termination_.processControl(); }

private:
    ProcessTerminationService termination_;
    ProcessPriorityAndRepairService priorityAndRepair_;
};

} // namespace zorv
