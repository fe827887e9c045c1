#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ShellProcessRestarter.hpp"

#include <functional>
#include <string>
#include <vector>

namespace zorv::app {

// The steps of a shell-process restart on this machine, for `target` (named by its pid and start
// time): its liveness and its successor from the kernel's process table (the same task name and user,
// and not among the processes of that name that ran when the steps were made), the program started
// detached in the app's own session, and real waiting. `act` is the caller's guarded action path.
ShellProcessRestarter::Steps systemShellRestartSteps(const ProcessEntry& target,
                                                     std::function<KillOperationResult(KillAction)> act);

// The arguments `target` was started with, read while it still runs with its start time; empty when
// they cannot be read (it is gone, or it is not the process it was).
std::vector<std::string> commandLineOf(const ProcessEntry& target);

} // namespace zorv::app
