#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// How a "kill the tree, wait, start the app again" went: the tree kill's own result, and when the tree
// was killed, the launch error (none: the app started, or had not finished starting in time).
struct TreeRelaunchOutcome {
    KillOperationResult treeKill;
    std::optional<std::string> launchError;
};

// The one step the relaunching actions share. The termination service offers it; the repair takes it
// through this interface so that it needs nothing else of the service that kills.
class ProcessTreeRelauncher {
public:
    virtual ~ProcessTreeRelauncher() = default;

    // Kills the target's tree (this program and, with `protectCritical`, critical system processes are
    // refused as for any kill; what `guardedRules` protect below the target is spared), waits for the target to exit,
    // runs `whileStopped` and then starts the app from the target's bundle path. Nothing after the kill happens when
    // the kill fails. The target must have a bundle path.
    virtual TreeRelaunchOutcome killTreeAndRelaunch(const ProcessEntry& target,
                                                    const std::vector<ProcessEntry>& allProcesses, bool protectCritical,
                                                    const std::vector<GuardedAppRule>& guardedRules,
                                                    const std::function<void()>& whileStopped) const = 0;
};

} // namespace zorv
