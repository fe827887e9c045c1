#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"
#include "ZorvKillCore/Services/TreeSparing.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zorv {

// Names the processes with these ids that still run, as a snapshot would (name, app details,
// critical mark, start time); one that cannot be read is left out.
using ProcessDescriber = std::function<std::vector<ProcessEntry>(const std::vector<std::int32_t>&)>;

// The watch over what the tree kills of one act stop (see `platform::StopWatch`): started at the
// first stop, so an act that stops nothing starts no watcher, and ended when the last run holding it
// is done with it. Not for sharing between threads.
class SharedStopWatch {
public:
    explicit SharedStopWatch(std::shared_ptr<platform::ProcessControl> control) : control_(std::move(control)) {}

    void willStop(const platform::SeenProcess& process);

private:
    std::shared_ptr<platform::ProcessControl> control_;
    std::shared_ptr<platform::StopWatch> watch_;
    bool started_ = false;
};

// One tree kill as it goes. The tree is stopped from the top down first (SIGSTOP), each process's
// children read again once it has stopped, until every process of the tree has stopped and no new one
// appears, so that nothing the tree starts while it is being ended escapes it; then every stopped
// process is killed. Processes below the target that `TreeSparing` spares are never signalled, nor is
// anything below them. What could not be done for a reason that may pass (descriptors or memory short
// for a moment) is done by a second pass; until then nothing is killed, and afterwards every process
// this run stopped is either killed or let run again; should this program end meanwhile, the
// `SharedStopWatch` lets it run again. A target the listing showed with no children is not stopped at
// all: one look tells whether it has started any since, and if not it is killed at once. A process
// that never came to a stop (one a debugger holds, say) has its children read again just before it is
// killed, and what they are is stopped and killed too. A process already stopped before the act (paused
// by hand) is not handed to the watch: should this program end meanwhile, it stays stopped as it was.
// A lone target is killed at once only where the caller can tell afterwards whether any process started
// since its children were looked at (`lastIssuedProcessID`); where one did, `endStarted` ends what the
// target started and names what may be its own but is no longer below it. Not for sharing between
// threads.
class TreeKillRun {
public:
    // The processes left running that the tree kill meant to end, and why.
    struct LeftRunning {
        enum class Why {
            permissionDenied,
            unreadable, // it appeared below the tree and could not be named, so it was not judged
            refused,    // the system refused the signal: `errorText` says why
            // It started while a lone target was killed at once, below one of that target's ancestors:
            // the target may have started it just before its end, which left it to that ancestor.
            startedMeanwhile,
        };
        std::int32_t pid = 0;
        std::string name;
        Why why = Why::refused;
        std::string errorText;
    };

    // What the run did, for its result.
    struct Tally {
        std::vector<std::int32_t> killed; // in the order killed: leaves first, the target last
        bool permissionDenied = false;
        platform::ProcessCallResult rootOutcome; // of the target's SIGKILL, or of the signal that kept it from one
        std::vector<SparedDescendant> spared;
        std::vector<LeftRunning> left;
        // Killed, but never seen to stop: what each started at the last moment may still run.
        std::vector<std::pair<std::int32_t, std::string>> unsettled;
    };

    // A lone target killed at once, as little as a batch keeps of it until it knows whether any process
    // started meanwhile: a run is made again from it only where one did (see `endStarted`).
    struct KilledAtOnce {
        std::int32_t pid = 0;
        std::uint64_t startTime = 0;
        std::string name;
        std::shared_ptr<const TreeSparing> sparing;
    };

    // `tree` gives the target's descendants as the caller saw them; `describe` names a process that
    // appeared below the tree since.
    // `mayKillAtOnce`: the caller read the last process id given out before the first look at the
    // target's children (see `ProcessControl::lastIssuedProcessID`), and reads it again after the
    // signals to call `endStarted`; otherwise a lone target is stopped first like any tree.
    TreeKillRun(std::shared_ptr<platform::ProcessControl> control, const ProcessEntry& target,
                std::shared_ptr<const ProcessTreeIndex> tree, std::shared_ptr<const TreeSparing> sparing,
                ProcessDescriber describe, std::shared_ptr<SharedStopWatch> stops = nullptr,
                bool mayKillAtOnce = false);
    // The run of a target killed at once, as it stood after its kill.
    TreeKillRun(std::shared_ptr<platform::ProcessControl> control, const KilledAtOnce& killed,
                std::shared_ptr<const ProcessTreeIndex> tree, ProcessDescriber describe,
                std::shared_ptr<SharedStopWatch> stops = nullptr);

    // Stops the tree the caller saw. With `finish`, it then reads the tree as it stops and kills it,
    // unless something must wait for the second pass; without, all of that is the second pass's (so
    // that a batch stops every tree before it waits for any to come to a stop).
    void firstPass(bool finish);
    bool needsSecondPass() const { return needsSecondPass_; }
    // Whether the second pass is owed to a failure that may pass, so that it should come after a pause.
    bool needsPause() const { return needsPause_; }
    // Tries again what could not be done, reads the tree as it stops, kills it, and lets run again
    // whatever it stopped but could not kill.
    void secondPass();
    // Whether the target was killed at once, without a stop (see `endStarted`).
    bool killedAtOnce() const { return killedAtOnce_; }
    // What a batch keeps of a target killed at once.
    KilledAtOnce killedAtOnceRecord() const {
        return {members_.front().pid, members_.front().startTime, members_.front().name, sparing_};
    }
    // After a lone target was killed at once: of the processes that started since its children were
    // looked at, stops and kills those it started (and what they started), and names those of its
    // process group below one of its ancestors, where what it started goes once it has ended. Takes what it ended or
    // named out of `started`, so that no other run names it again. True when that changed the tally.
    bool endStarted(std::vector<platform::StartedProcess>& started);

    // The target's id and name, kept in its member: a batch holds a run for each of thousands of
    // targets until their second pass, so a run keeps no whole entry of its own.
    std::int32_t targetPID() const { return members_.front().pid; }
    const std::string& targetName() const { return members_.front().name; }
    const Tally& tally() const { return tally_; }

private:
    enum class Stage {
        toStop,  // not signalled yet, or its stop failed for a reason that may pass
        stopped, // took the SIGSTOP; not yet seen to stop with its children read
        halted,  // stopped (or ended), its children read
        killed,
        gone,   // ended, or its id names another process now
        denied, // not ours to signal
        failed, // refused for good (EINVAL), or still failing after the second pass
    };
    struct Member {
        Member(std::int32_t id, std::uint64_t started, std::string shownName)
            : pid(id), startTime(started), name(std::move(shownName)) {}

        std::int32_t pid = 0;
        std::uint64_t startTime = 0;
        std::string name;
        Stage stage = Stage::toStop;
        bool stopSent = false;
        bool stoppedBefore = false; // it was stopped before this run sent it SIGSTOP: it stays so
        bool unreadable = false;    // its state could not be read on the last try
        platform::ProcessCallResult outcome;
    };

    void knowTreeOf(std::int32_t target);
    bool killAtOnceIfChildless();
    void stopMember(std::size_t index);
    void stopPending();
    void settle(std::chrono::steady_clock::duration within);
    void readChildrenOfUnhalted();
    bool readRound();
    void adoptChildren(const std::vector<platform::SeenProcess>& children);
    void killStopped();

    std::shared_ptr<platform::ProcessControl> control_;
    std::shared_ptr<const ProcessTreeIndex> tree_;
    std::shared_ptr<const TreeSparing> sparing_;
    ProcessDescriber describe_;
    std::shared_ptr<SharedStopWatch> stops_;
    std::vector<Member> members_;            // the target first, then from the top down
    std::unordered_set<std::int32_t> known_; // members, spared and skipped processes
    bool needsSecondPass_ = false;
    bool needsPause_ = false;
    bool rootGone_ = false;
    bool mayKillAtOnce_ = false;
    bool killedAtOnce_ = false;
    Tally tally_;
};

} // namespace zorv
