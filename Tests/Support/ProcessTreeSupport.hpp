#pragma once

#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace zorv::testing {

// Processes a test starts for itself, with everything they start in turn. The test program becomes
// the reaper of its orphaned grandchildren, so when the object goes away every process of its trees
// is killed and reaped and nothing is left behind.
class StartedProcesses {
public:
    StartedProcesses();
    ~StartedProcesses();
    StartedProcesses(const StartedProcesses&) = delete;
    StartedProcesses& operator=(const StartedProcesses&) = delete;

    // Starts a program (absolute path) and returns its process id.
    std::int32_t start(const std::string& program, const std::vector<std::string>& arguments = {});

    // `sh -c script`.
    std::int32_t startShell(const std::string& script);

    // A program in a session of its own, as a process a user ends by name runs outside the session of
    // the command that names it (a target given by name never reaches that command's own session).
    // The id is the program's: it replaces the session starter.
    std::int32_t startInOwnSession(const std::string& program, const std::vector<std::string>& arguments = {});

    // Waits (as long as `waitUntil`) until `pid` has `count` children and returns them in ascending order;
    // fails the test when they do not appear.
    std::vector<std::int32_t> waitForChildren(std::int32_t pid, std::size_t count);

private:
    std::vector<std::shared_ptr<platform::ChildProcess>> children_;
};

// The state letter of /proc/[pid]/stat ('R', 'S', 'T', 'Z', …); '\0' when the process is gone.
char processStateLetter(std::int32_t pid);

// The kernel's task name of a process (at most 15 bytes); empty once it is gone.
std::string taskName(std::int32_t pid);

// The nice value of every thread of the process, from /proc/[pid]/task/*/stat; empty when gone.
std::vector<int> threadNiceValues(std::int32_t pid);

// The user and system CPU time the process has used, in seconds; 0 once it is gone.
double cpuSecondsOf(std::int32_t pid);

// This program's own nice value. The processes a test starts inherit it: a suite run under
// `nice -n 19` starts them at 19, so a value they are set to is compared with this one.
int ownNiceValue();

// A signal hold (`ProcessControl::holdForSignals`) that has raised this program's soft limit on
// descriptors, as a hold on many processes does; the limit as it was is set again when it ends. Where
// the soft limit sits at the hard one, it is lowered first to leave the hold room. `raised` is false
// where the hard limit leaves none.
struct DescriptorLimitRaisedByAHold {
    rlimit original{};
    std::shared_ptr<platform::ProcessControl> control;
    std::unique_ptr<platform::SignalHold> hold;
    bool raised = false;

    DescriptorLimitRaisedByAHold();
    ~DescriptorLimitRaisedByAHold();
    DescriptorLimitRaisedByAHold(const DescriptorLimitRaisedByAHold&) = delete;
    DescriptorLimitRaisedByAHold& operator=(const DescriptorLimitRaisedByAHold&) = delete;
};

// The soft limit on open descriptors the process runs with ("Max open files" of /proc/[pid]/limits);
// none when it is gone or the limit is unlimited.
std::optional<unsigned long long> openFilesLimitOf(std::int32_t pid);

// The descriptors the process has open, from /proc/[pid]/fd, in ascending order.
std::vector<int> openDescriptorsOf(std::int32_t pid);

// The ids of the process's children (a scan of /proc).
std::vector<std::int32_t> childPIDs(std::int32_t pid);

// Polls `condition` every 10 ms until it holds or `timeout` has passed; returns the last answer. The
// timeout only bounds a failing test: a loaded machine may take seconds to run a fresh child.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

// Waits until a freshly started process has settled into its sleep (state 'S'), so that a later
// look at its state shows only what was done to it.
inline bool waitUntilAsleep(std::int32_t pid) {
    return waitUntil([pid] { return processStateLetter(pid) == 'S'; });
}

// Gone, or ended and waiting to be reaped.
inline bool hasEnded(std::int32_t pid) {
    const char state = processStateLetter(pid);
    return state == '\0' || state == 'Z' || state == 'X';
}

} // namespace zorv::testing
