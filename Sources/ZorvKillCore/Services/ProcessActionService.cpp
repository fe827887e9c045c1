/*
 * Takes one action on one process through the protection rules and then to the service that
 * carries it out: one ends, suspends and resumes, the other sets nice values and repairs. A
 * refusal or a zombie result returns before anything is dispatched. A tree kill given a follow-up
 * is completed later through `finishTreeKills`, so several kills can share one wait.
 */
#include "ZorvKillCore/Services/ProcessActionService.hpp"

#include <utility>

namespace zorv {

namespace {

// The nice values of the two priority actions.
constexpr std::int32_t throttledNiceValue = 15;
// Going from 15 back to 0 lowers the nice value, which Unix systems ordinarily allow only to a
// privileged user; raising it from 0 to 15 needs no such right.
constexpr std::int32_t normalNiceValue = 0;

} // namespace

// Members are initialised in the order the class declares them, so `termination_` has to be
// declared first; otherwise it would copy a set already moved from.
ProcessActionService::ProcessActionService(ProcessActionPlatform platform)
    : termination_(platform), priorityAndRepair_(std::move(platform)) {}

KillOperationResult ProcessActionService::execute(KillAction action, const ProcessEntry& target,
                                                  const std::vector<ProcessEntry>& allProcesses,
                                                  bool protectCriticalProcesses,
                                                  const std::vector<GuardedAppRule>& guardedRules, bool bypassUserGuard,
                                                  TreeKillFollowUp* followUp) const {
    // Asked before the zombie check, so a protected target that is also a zombie gets the refusal.
    if (auto refused = termination_.refusal(action, target, protectCriticalProcesses, guardedRules, bypassUserGuard)) {
        return *refused;
    }
    if (auto zombie = ProcessTerminationService::zombieResult(action, target, allProcesses)) {
        return *zombie;
    }
    const bool protect = protectCriticalProcesses;
    // Below the target, the guard list spares what it protects unless the act bypasses it.
    static const std::vector<GuardedAppRule> noRules;
    // Binds to the caller's list or the static empty one without copying. Bypassing drops the
    // guard rules only: with three rules and `bypassUserGuard` set, `rules` is empty but `protect`
    // keeps the caller's value.
    const auto& rules = bypassUserGuard ? noRules : guardedRules;
    // Only the two nice-value actions take this; the other actions that reach past the target are
    // handed `protect` and `rules` themselves.
    const TreeSparing sparing(protect, rules, processControl()->ownProcessID());
    // Without a default label, a compiler that checks switches over enums can report a new action
    // that has no case.
    switch (action) {
    case KillAction::forceKill:
        return termination_.forceKill(target, protect);
    case KillAction::killTree:
        // The protection rules were asked above, so the kill does not ask the system again.
        return termination_.killTreeOfUnrefused(target, allProcesses, protect, followUp, rules);
    case KillAction::gracefulQuit:
        return termination_.gracefulQuit(target, protect);
    case KillAction::killAndRelaunch:
        return termination_.killAndRelaunch(target, allProcesses, protect, rules);
    case KillAction::suspend:
        return termination_.suspend(target, protect);
    case KillAction::resume:
        return termination_.resume(target, protect);
    case KillAction::adminForceKill:
        return termination_.adminForceKill(target, allProcesses, protect, rules);
    case KillAction::throttleLowPriority:
        return priorityAndRepair_.setPriority(throttledNiceValue, target, allProcesses, true, &sparing);
    case KillAction::restoreNormalPriority:
        return priorityAndRepair_.setPriority(normalNiceValue, target, allProcesses, true, &sparing);
    case KillAction::repairResetStateAndRelaunch:
        return priorityAndRepair_.repairAndRelaunch(target, allProcesses, termination_, protect, rules);
    }
    // Not reached: every action is handled above.
    KillOperationResult result;
    result.action = action;
    result.targetName = target.name;
    result.rootPID = target.pid;
    return result;
}

KillOperationResult ProcessActionService::restoreNormalPriorityAsAdministrator(
    const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses, bool protectCriticalProcesses,
    const std::vector<GuardedAppRule>& guardedRules) const {
    // The final `false` keeps the guard list in force: unlike `execute`, this path gives the
    // caller no way to bypass it.
    if (auto refused = termination_.refusal(KillAction::restoreNormalPriority, target, protectCriticalProcesses,
                                            guardedRules, false)) {
        return *refused;
    }
    // Below the target, what the other tree acts spare is spared here too.
    const TreeSparing sparing(protectCriticalProcesses, guardedRules, processControl()->ownProcessID());
    return priorityAndRepair_.setPriorityAsAdministrator(normalNiceValue, target, allProcesses, &sparing);
}

// To be called after the last tree kill that was handed this same `followUp` has returned.
std::vector<KillOperationResult> ProcessActionService::finishTreeKills(TreeKillFollowUp& followUp) const {
    return termination_.finishTreeKills(followUp);
}

} // namespace zorv
