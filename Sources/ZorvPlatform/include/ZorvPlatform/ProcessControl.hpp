#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Signals and CPU priority of other processes.
namespace zorv::platform {

// The signals the process actions send. They are named, never numbered: the numbers differ between
// systems.
enum class ProcessSignal {
    kill,            // SIGKILL: ends the process at once
    terminate,       // SIGTERM: asks the process to end
    stop,            // SIGSTOP: pauses the process
    continueRunning, // SIGCONT: lets a paused process run again
};

// The outcome of one call on a process: error number 0 on success, else the system's error number
// (ESRCH: no such process, EPERM or EACCES: not allowed, …) with the system's text for it.
struct ProcessCallResult {
    int errorNumber = 0;
    std::string errorText;

    bool succeeded() const { return errorNumber == 0; }
    bool operator==(const ProcessCallResult&) const = default;
};

// The nice values this system accepts; a request outside them is clamped by the caller.
inline constexpr int lowestNiceValue = -20;
inline constexpr int highestNiceValue = 19;

// A hold on processes about to be signalled (see `ProcessControl::holdForSignals`); ending it lets
// them go.
class SignalHold {
public:
    virtual ~SignalHold() = default;
};

// A process as the caller saw it: its id and when it started (clock ticks after boot).
struct SeenProcess {
    std::int32_t pid = 0;
    std::uint64_t startTime = 0;
};

// What a tree act learns of a process it has sent SIGSTOP: whether it can start nothing more (every
// thread of it has stopped, or it has ended), and the processes it started that are still its
// children, each with its start time.
struct HaltedState {
    bool halted = false;
    std::vector<SeenProcess> children;
};

// A process that started while an act went on (see `ProcessControl::processesIssuedBetween`): its id,
// its parent's id as it is now, when it started, its process group and its task name.
struct StartedProcess {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::uint64_t startTime = 0;
    std::int32_t pgid = 0;
    std::string taskName;

    bool operator==(const StartedProcess&) const = default;
};

// The processes an act has stopped, known to a watcher that outlives this program: should this
// program end (killed, say) before the watch is ended, the watcher lets run again (SIGCONT) each of them
// that is still the process that started at the given time, so a stop-first act never leaves anything
// stopped. Ending the watch after the act let run again or killed what it stopped ends the watcher
// quietly.
class StopWatch {
public:
    virtual ~StopWatch() = default;
    // Called before `process` is sent SIGSTOP.
    virtual void willStop(const SeenProcess& process) = 0;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    // A watch over the processes an act is about to stop (see `StopWatch`); none where no watcher
    // could be started. By default none: the caller lets run again what it stopped by itself.
    virtual std::shared_ptr<StopWatch> watchStops() { return nullptr; }

    // Checks, ahead of a run of signals, that each process is still the one that started at the given
    // time, and keeps hold of each that is while the returned hold lives: `sendSignal` to such a process
    // with that start time then reaches it without reading it again. Reading processes while the ones
    // signalled just before are ending costs several times what reading them all first does. A process
    // with start time 0, or one that is gone or another now, is not held and is signalled as usual.
    // By default nothing is held.
    virtual std::unique_ptr<SignalHold> holdForSignals(const std::vector<SeenProcess>& processes) {
        (void)processes;
        return nullptr;
    }

    // Sends the signal to one process, the one the process table lists under `pid`. With an
    // `expectedStartTime` other than 0 the signal reaches only the process that started then: when the
    // id now names a later process, or none, nothing is sent and the result is ESRCH. ESRCH always
    // means that no live process took the signal (none had the id, or it ended before the signal
    // arrived). A process id of 0 or below is refused with EINVAL: the system call would reach a whole
    // process group, or every process, instead; so is a process outside this program's reach (another
    // process namespace's).
    virtual ProcessCallResult sendSignal(std::int32_t pid, ProcessSignal signal, std::uint64_t expectedStartTime) = 0;

    // Where a process stands that was just sent SIGSTOP: see `HaltedState`. A process that is gone, or is
    // another one now (`expectedStartTime` as for `sendSignal`), is halted with no children. None when it
    // cannot be read now (short of descriptors, say). By default every process reads as halted with no
    // children, so the caller goes by its own listing alone.
    virtual std::optional<HaltedState> haltedState(std::int32_t pid, std::uint64_t expectedStartTime) {
        (void)pid;
        (void)expectedStartTime;
        return HaltedState{true, {}};
    }

    // The children `pid` has now, as `haltedState` gives them, without a look at whether it is halted;
    // none when they cannot be read now. A process held for signals (see `holdForSignals`) that ran one
    // thread and had started no process when its hold checked it may be answered from the hold, with
    // no children: what it starts after that check and before its signal is not seen. By default
    // `haltedState`'s children.
    virtual std::optional<std::vector<SeenProcess>> currentChildren(std::int32_t pid, std::uint64_t expectedStartTime) {
        const auto state = haltedState(pid, expectedStartTime);
        return state ? std::optional<std::vector<SeenProcess>>(state->children) : std::nullopt;
    }

    // Whether the process is stopped by a signal now (paused by hand, by job control or by another
    // program), as it was before an act that stops it; false when it runs, is gone or is another one now
    // (`expectedStartTime` as for `sendSignal`). By default false.
    virtual bool isStopped(std::int32_t pid, std::uint64_t expectedStartTime) {
        (void)pid;
        (void)expectedStartTime;
        return false;
    }

    // The last process id the kernel has given out in this program's process namespace, where the process
    // table numbers processes as this program's calls do: while it stands still, no process (and no
    // thread) has started anywhere in that namespace or below it. None when it cannot be told; by
    // default none, so a caller that must know whether anything started meanwhile acts as if something
    // might have.
    virtual std::optional<std::int64_t> lastIssuedProcessID() { return std::nullopt; }

    // The processes (threads left out) that run now under an id given out after `after` up to `last`,
    // both as `lastIssuedProcessID` gave them (the ids may have wrapped round in between). None when they
    // cannot be read; by default none.
    virtual std::optional<std::vector<StartedProcess>> processesIssuedBetween(std::int64_t after, std::int64_t last) {
        (void)after;
        (void)last;
        return std::nullopt;
    }

    // Whether the process is a thread of the kernel's own: it ignores signals and priority changes,
    // so nothing should claim to have sent it one. False when there is no such process.
    virtual bool isKernelThread(std::int32_t pid) = 0;

    // Whether the process exists: the id is above 0 and the process can be signalled or exists but
    // belongs to someone else. A zombie still exists until it is reaped.
    virtual bool isAlive(std::int32_t pid) = 0;

    // Gives every thread of the process the nice value (the system applies it per thread). Succeeds
    // when every thread took it; otherwise the first failure (ESRCH when the process is gone).
    // `expectedStartTime` as for `sendSignal`. A process id of 0 or below is refused with EINVAL, as it
    // would name the calling process.
    virtual ProcessCallResult setPriority(std::int32_t pid, int niceValue, std::uint64_t expectedStartTime) = 0;

    // The nice value of the process's main thread; none when the process is gone or cannot be read.
    virtual std::optional<int> niceValue(std::int32_t pid) = 0;

    // When the process started (clock ticks after boot, as the process table reports it); none
    // when there is no such process.
    virtual std::optional<std::uint64_t> startTime(std::int32_t pid) = 0;

    // This program's own process id, as the process table numbers it.
    virtual std::int32_t ownProcessID() = 0;
};

// One process as an administrator command names it: its id and when it started (clock ticks after
// boot, as `ProcessControl::startTime` gives it).
struct ProcessIdentity {
    std::int32_t pid = 0;
    std::uint64_t startTime = 0;

    bool operator==(const ProcessIdentity&) const = default;
};

// The exit status of `checkedKillCommand` when it left at least one process alone.
inline constexpr std::int32_t checkedKillLeftSomeAlone = 3;

// The command that sends `signal` to each of `targets` as administrator: the system shell running the
// one fixed script every administrator act runs, which takes the act ("signal" and the signal's name)
// and then each id with its start time as positional arguments (no text from outside ever becomes part
// of the script). Arguments that do not fit make it exit with status 2 before it acts on anything.
// Just before it signals a process,
// the script reads that process's start time again and leaves the id alone when it now names a later
// process or none, so an id handed out anew while the authorization dialog was open is never reached.
// Exit status 0 when every process took the signal; otherwise it writes one line per process left
// alone to standard error and exits with `checkedKillLeftSomeAlone`: "PID <id> was refused by the
// system …" when the process still is the one chosen and the kernel refused the act (a permission),
// "PID <id> is no longer the process that was chosen …" when the id now names another process or none.
std::vector<std::string> checkedKillCommand(const std::vector<ProcessIdentity>& targets, ProcessSignal signal);

// The command that gives each of `targets`, with every one of its threads, the nice value as
// administrator: the same script, its act "priority" with the value, run through the system's priority
// tool (`tools::priorityToolExecutable`, named inside the script: no argument names a program), with the
// same checks, lines and exit statuses as `checkedKillCommand`.
std::vector<std::string> checkedPriorityCommand(const std::vector<ProcessIdentity>& targets, int niceValue);

// The real one: kill(2), and setpriority(2) on each of the process's threads.
std::shared_ptr<ProcessControl> makeProcessControl();

} // namespace zorv::platform
