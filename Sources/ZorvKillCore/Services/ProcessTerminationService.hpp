#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// Carries out the process actions on one process or its tree, after the protection rules (this
// program, critical system processes, the user's guard list). Holds no state of its own.
class ProcessTerminationService {
public:
    explicit ProcessTerminationService(ProcessActionPlatform platform = {});

    // Runs `action` on `target`. `allProcesses` is the snapshot the target was chosen from; it gives
    // the descendants and their flags and start times. Blocks for the action's waits and, for the
    // administrator kill, while the authorization dialog is open. Never throws.
    KillOperationResult execute(KillAction action, const ProcessEntry& target,
                                const std::vector<ProcessEntry>& allProcesses, bool protectCriticalProcesses,
                                const std::vector<GuardedAppRule>& guardedRules, bool bypassUserGuard) const;

    // "/bin/kill -<signal> <ids>" for the ids that may be named (at least 2, not this program; no
    // duplicates; ascending). None when the signal is not 9 or 15 or no id remains.
    static std::optional<std::string> buildSafeAdminKillShellCommand(const std::vector<std::int32_t>& pids,
                                                                     std::int32_t signal);

    // The same command as an argument vector, the form the administrator prompt runs.
    static std::optional<std::vector<std::string>> buildSafeAdminKillCommand(const std::vector<std::int32_t>& pids,
                                                                             std::int32_t signal);

    // The id is above 0 and the process exists (it may belong to someone else).
    static bool isProcessAlive(std::int32_t pid);

private:
    KillOperationResult forceKillSingle(const ProcessEntry& target) const;
    KillOperationResult forceKillTree(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                      bool protectCriticalProcesses) const;
    KillOperationResult gracefulQuit(const ProcessEntry& target) const;
    KillOperationResult killAndRelaunch(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                        bool protectCriticalProcesses) const;
    KillOperationResult sendSimpleSignal(platform::ProcessSignal signal, KillAction action,
                                         const ProcessEntry& target) const;
    KillOperationResult adminForceKill(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                       bool protectCriticalProcesses) const;
    static KillOperationResult adminRequiredResult(KillAction action, const ProcessEntry& target);

    ProcessActionPlatform platform_;
};

} // namespace zorv
