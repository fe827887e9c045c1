#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// What one restart of a desktop shell process (the file manager, the panel) did.
struct ShellProcessRestart {
    // Every signal sent on the way, in order, for the kill log.
    std::vector<KillOperationResult> acts;
    bool succeeded = false;
    // Ready to show, in the interface language: how the process came back, or why it did not.
    std::string message;
};

// Restarts a shell process of the desktop politely: asks it to quit (SIGTERM), ends it (SIGKILL) only
// when it is still there after a grace period, then waits a few seconds for the session to start it
// again, and starts it from the command line it had when the session does not. Every signal goes
// through the caller's guarded action path, so the protection rules and the start-time check hold.
// Runs to its end on the calling thread; it holds no state.
class ShellProcessRestarter {
public:
    struct Steps {
        // Runs the action (graceful quit, then force kill) on the target through the guarded path.
        std::function<KillOperationResult(KillAction)> act;
        // Whether the target (its pid with its start time) still runs.
        std::function<bool()> targetAlive;
        // A process of the target's name and user that was not there before the restart began.
        std::function<std::optional<std::int32_t>()> successor;
        // Starts the program without waiting for it; the reason when it could not be started.
        std::function<std::optional<std::string>(const std::vector<std::string>&)> start;
        std::function<void(std::chrono::milliseconds)> sleep;
    };
    struct Timing {
        std::chrono::milliseconds quitGrace{3000};   // SIGTERM to SIGKILL
        std::chrono::milliseconds killWait{1000};    // SIGKILL to giving up
        std::chrono::milliseconds sessionWait{4000}; // the end to starting it ourselves
        std::chrono::milliseconds poll{100};
    };

    // `name` is the name shown; `commandLine` the target's arguments, read before it was asked to end
    // (empty when they could not be read: the process is then not started by us).
    static ShellProcessRestart run(const std::string& name, const std::vector<std::string>& commandLine,
                                   const Steps& steps, const Timing& timing);
};

} // namespace zorv
