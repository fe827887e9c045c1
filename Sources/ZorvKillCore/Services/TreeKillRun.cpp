#include "ZorvKillCore/Services/TreeKillRun.hpp"

#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/StartedMeanwhile.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace zorv {

using platform::ProcessSignal;

namespace {

// How long a tree is given to come to a stop, every process of it with its children read. A process
// stops within microseconds of its SIGSTOP unless it waits in the kernel; one that has not stopped by
// then is killed all the same, and named.
constexpr auto settleTime = std::chrono::milliseconds(1000);
// How long the children found below a process that never stopped are given to stop in their turn.
constexpr auto unhaltedSettleTime = std::chrono::milliseconds(100);

// Whether a signal that did not reach its process may reach it a moment later: not when the process is
// gone or is another one now (ESRCH), may not be signalled by this program (EPERM, EACCES) or never by
// anyone (EINVAL); a shortage of descriptors or memory, say, may pass.
bool mayReachLater(int errorNumber) {
    return errorNumber != 0 && errorNumber != ESRCH && errorNumber != EPERM && errorNumber != EACCES &&
           errorNumber != EINVAL;
}

bool isPermissionError(int errorNumber) {
    return errorNumber == EPERM || errorNumber == EACCES;
}

} // namespace

void SharedStopWatch::willStop(const platform::SeenProcess& process) {
    if (!started_) {
        started_ = true;
        watch_ = control_->watchStops();
    }
    if (watch_) {
        watch_->willStop(process);
    }
}

TreeKillRun::TreeKillRun(std::shared_ptr<platform::ProcessControl> control, const ProcessEntry& target,
                         std::shared_ptr<const ProcessTreeIndex> tree, std::shared_ptr<const TreeSparing> sparing,
                         ProcessDescriber describe, std::shared_ptr<SharedStopWatch> stops, bool mayKillAtOnce)
    : control_(std::move(control)), tree_(std::move(tree)), sparing_(std::move(sparing)),
      describe_(std::move(describe)), stops_(std::move(stops)), mayKillAtOnce_(mayKillAtOnce) {
    members_.emplace_back(target.pid, target.startTime, target.name);
    auto plan = sparing_->plan(*tree_, target.pid);
    for (auto pid = plan.reachable.rbegin(); pid != plan.reachable.rend(); ++pid) {
        const auto* entry = tree_->entry(*pid);
        members_.emplace_back(*pid, entry != nullptr ? entry->startTime : 0,
                              entry != nullptr ? entry->name : "PID " + std::to_string(*pid));
    }
    knowTreeOf(target.pid);
    tally_.spared = std::move(plan.spared);
}

TreeKillRun::TreeKillRun(std::shared_ptr<platform::ProcessControl> control, const KilledAtOnce& killed,
                         std::shared_ptr<const ProcessTreeIndex> tree, ProcessDescriber describe,
                         std::shared_ptr<SharedStopWatch> stops)
    : control_(std::move(control)), tree_(std::move(tree)), sparing_(killed.sparing), describe_(std::move(describe)),
      stops_(std::move(stops)), mayKillAtOnce_(true), killedAtOnce_(true) {
    members_.emplace_back(killed.pid, killed.startTime, killed.name);
    members_.front().stage = Stage::killed;
    knowTreeOf(killed.pid);
    tally_.killed.push_back(killed.pid);
}

void TreeKillRun::knowTreeOf(std::int32_t target) {
    known_.insert(target);
    for (std::int32_t pid : tree_->descendantsLeafFirst(target)) {
        known_.insert(pid);
    }
}

bool TreeKillRun::killAtOnceIfChildless() {
    if (!mayKillAtOnce_ || members_.size() != 1 || !tally_.spared.empty()) {
        return false;
    }
    auto& target = members_.front();
    // One look at its children as they are now; a process that has started none since the listing
    // has no tree to stop, and is killed as it is.
    const auto children = control_->currentChildren(target.pid, target.startTime);
    if (!children || !children->empty()) {
        return false;
    }
    target.outcome = process_actions::signalProcess(*control_, target.pid, target.startTime, ProcessSignal::kill);
    const int error = target.outcome.errorNumber;
    if (mayReachLater(error)) {
        return false; // the usual way, with its second pass
    }
    if (target.outcome.succeeded()) {
        target.stage = Stage::killed;
        tally_.killed.push_back(target.pid);
        killedAtOnce_ = true;
    } else if (error == ESRCH) {
        target.stage = Stage::gone;
    } else if (isPermissionError(error)) {
        target.stage = Stage::denied;
        tally_.permissionDenied = true;
        tally_.left.push_back({target.pid, target.name, LeftRunning::Why::permissionDenied, std::string()});
    } else {
        target.stage = Stage::failed;
        tally_.left.push_back({target.pid, target.name, LeftRunning::Why::refused, target.outcome.errorText});
    }
    tally_.rootOutcome = target.outcome;
    return true;
}

void TreeKillRun::firstPass(bool finish) {
    if (killAtOnceIfChildless()) {
        return;
    }
    stopPending();
    if (rootGone_) {
        // The target had ended before anything was stopped: the processes listed below it belong to
        // no tree the caller chose any more.
        for (auto& member : members_) {
            member.stage = Stage::gone;
        }
        tally_.rootOutcome = members_.front().outcome;
        return;
    }
    needsPause_ = std::any_of(members_.begin(), members_.end(),
                              [](const Member& member) { return member.stage == Stage::toStop; });
    if (!finish) {
        needsSecondPass_ = true;
        return;
    }
    settle(settleTime);
    needsSecondPass_ = std::any_of(members_.begin(), members_.end(), [](const Member& member) {
        return member.stage == Stage::toStop || (member.stage == Stage::stopped && member.unreadable);
    });
    needsPause_ = needsSecondPass_;
    if (!needsSecondPass_) {
        killStopped();
    }
}

void TreeKillRun::secondPass() {
    if (!needsSecondPass_) {
        return;
    }
    needsSecondPass_ = false;
    needsPause_ = false;
    stopPending();
    settle(settleTime);
    killStopped();
}

bool TreeKillRun::endStarted(std::vector<platform::StartedProcess>& started) {
    if (!killedAtOnce_ || started.empty()) {
        return false;
    }
    const auto target = members_.front();
    // What the target started is its child while it has not ended yet; once it has, its children go to
    // the nearest ancestor that collects orphans (see `started_meanwhile::leftBehind`).
    std::vector<platform::SeenProcess> children;
    std::vector<std::int32_t> orphans;
    // A parent id read as the target's is the target's, unless that id itself was given out anew meanwhile.
    const bool targetsID = std::none_of(started.begin(), started.end(), [&](const platform::StartedProcess& process) {
        return process.pid == target.pid;
    });
    for (const auto& process : started) {
        if (known_.count(process.pid) == 0 && process.ppid == target.pid && targetsID) {
            children.push_back({process.pid, process.startTime});
        }
    }
    for (const auto& process : started_meanwhile::leftBehind(started, *tree_, target.pid)) {
        if (known_.count(process.pid) == 0) {
            orphans.push_back(process.pid);
        }
    }
    if (children.empty() && orphans.empty()) {
        return false;
    }
    std::erase_if(started, [&](const platform::StartedProcess& process) {
        return std::any_of(children.begin(), children.end(),
                           [&](const platform::SeenProcess& child) { return child.pid == process.pid; }) ||
               std::find(orphans.begin(), orphans.end(), process.pid) != orphans.end();
    });
    if (!children.empty()) {
        adoptChildren(children);
        settle(settleTime);
        killStopped();
    }
    if (!orphans.empty()) {
        const auto named = describe_ ? describe_(orphans) : std::vector<ProcessEntry>{};
        for (std::int32_t pid : orphans) {
            known_.insert(pid);
            const auto entry =
                std::find_if(named.begin(), named.end(), [&](const ProcessEntry& item) { return item.pid == pid; });
            if (entry != named.end()) {
                tally_.left.push_back({pid, entry->name, LeftRunning::Why::startedMeanwhile, std::string()});
            } else if (control_->isAlive(pid)) {
                tally_.left.push_back(
                    {pid, "PID " + std::to_string(pid), LeftRunning::Why::startedMeanwhile, std::string()});
            }
        }
    }
    return true;
}

void TreeKillRun::stopMember(std::size_t index) {
    auto& member = members_[index];
    // A process paused before the act is no stop of this run's: it is not the watch's to let run again.
    member.stoppedBefore = control_->isStopped(member.pid, member.startTime);
    if (stops_ && !member.stoppedBefore) {
        stops_->willStop({member.pid, member.startTime});
    }
    member.outcome = process_actions::signalProcess(*control_, member.pid, member.startTime, ProcessSignal::stop);
    const int error = member.outcome.errorNumber;
    if (member.outcome.succeeded()) {
        member.stage = Stage::stopped;
        member.stopSent = true;
    } else if (error == ESRCH) {
        member.stage = Stage::gone;
        rootGone_ = rootGone_ || (index == 0 && !std::any_of(members_.begin(), members_.end(),
                                                             [](const Member& m) { return m.stopSent; }));
    } else if (isPermissionError(error)) {
        member.stage = Stage::denied;
    } else if (!mayReachLater(error)) {
        member.stage = Stage::failed;
    }
}

void TreeKillRun::stopPending() {
    // From the top down: a process stopped before its children can start no more of them.
    for (std::size_t index = 0; index < members_.size() && !rootGone_; ++index) {
        if (members_[index].stage == Stage::toStop) {
            stopMember(index);
        }
    }
}

void TreeKillRun::settle(std::chrono::steady_clock::duration within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (int round = 0;; ++round) {
        const bool grew = readRound();
        const bool waiting = std::any_of(members_.begin(), members_.end(), [](const Member& member) {
            return member.stage == Stage::stopped && !member.unreadable;
        });
        if ((!grew && !waiting) || std::chrono::steady_clock::now() >= deadline) {
            return;
        }
        if (grew) {
            continue; // the new ones were stopped as they were found; read them at once
        }
        // A stop lands as soon as the process is next scheduled: give it that moment rather than read
        // again at once, and a little longer each time.
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(1000, 20 << std::min(round, 6))));
    }
}

bool TreeKillRun::readRound() {
    bool grew = false;
    const std::size_t count = members_.size();
    for (std::size_t index = 0; index < count; ++index) {
        if (members_[index].stage != Stage::stopped) {
            continue;
        }
        const auto state = control_->haltedState(members_[index].pid, members_[index].startTime);
        members_[index].unreadable = !state.has_value();
        if (!state) {
            continue;
        }
        const std::size_t before = members_.size();
        adoptChildren(state->children);
        grew = grew || members_.size() != before;
        if (state->halted) {
            members_[index].stage = Stage::halted;
        }
    }
    return grew;
}

void TreeKillRun::adoptChildren(const std::vector<platform::SeenProcess>& children) {
    std::vector<platform::SeenProcess> unnamed;
    auto judge = [&](const ProcessEntry& entry, std::uint64_t startTime) {
        if (sparing_->isUnreachable(entry)) {
            return;
        }
        if (const auto reason = sparing_->reasonToSpare(entry)) {
            tally_.spared.push_back({entry.pid, entry.name, *reason, 0});
            return;
        }
        members_.emplace_back(entry.pid, startTime, entry.name);
        stopMember(members_.size() - 1);
    };
    for (const auto& child : children) {
        if (!known_.insert(child.pid).second) {
            continue;
        }
        const auto* listed = tree_->entry(child.pid);
        if (listed != nullptr && listed->startTime == child.startTime) {
            judge(*listed, child.startTime);
        } else {
            unnamed.push_back(child);
        }
    }
    if (unnamed.empty()) {
        return;
    }
    std::vector<std::int32_t> pids;
    for (const auto& child : unnamed) {
        pids.push_back(child.pid);
    }
    const auto named = describe_ ? describe_(pids) : std::vector<ProcessEntry>{};
    for (const auto& child : unnamed) {
        const auto entry = std::find_if(named.begin(), named.end(), [&](const ProcessEntry& item) {
            return item.pid == child.pid && (item.startTime == 0 || item.startTime == child.startTime);
        });
        if (entry != named.end()) {
            judge(*entry, child.startTime);
        } else if (process_actions::isSameProcess(*control_, child.pid, child.startTime) &&
                   control_->isAlive(child.pid)) {
            // Still there, but nothing could be read to tell whether it may be ended.
            tally_.left.push_back(
                {child.pid, "PID " + std::to_string(child.pid), LeftRunning::Why::unreadable, std::string()});
        }
    }
}

void TreeKillRun::readChildrenOfUnhalted() {
    // A process that took its SIGSTOP but never stopped (a debugger swallowed it, say) may have started
    // more since its children were last read: they are read once more and it is killed at once, before
    // it can start another; what it had started is stopped as it is found and killed with the rest.
    for (int round = 0; round < 3; ++round) {
        bool grew = false;
        const std::size_t count = members_.size(); // those found now are given a moment to stop first
        for (std::size_t index = 0; index < count; ++index) {
            if (members_[index].stage != Stage::stopped) {
                continue;
            }
            const auto state = control_->haltedState(members_[index].pid, members_[index].startTime);
            auto& member = members_[index];
            member.outcome =
                process_actions::signalProcess(*control_, member.pid, member.startTime, ProcessSignal::kill);
            if (member.outcome.succeeded()) {
                member.stage = Stage::killed;
                tally_.killed.push_back(member.pid);
                tally_.unsettled.emplace_back(member.pid, member.name);
            } else if (member.outcome.errorNumber == ESRCH) {
                member.stage = Stage::gone;
            } else {
                continue; // left to the kill below, which names it
            }
            if (state) {
                const std::size_t before = members_.size();
                adoptChildren(state->children);
                grew = grew || members_.size() != before;
            }
        }
        if (!grew) {
            return;
        }
        settle(unhaltedSettleTime);
    }
}

void TreeKillRun::killStopped() {
    readChildrenOfUnhalted();
    // Leaves first, the target last. Every process here has stopped, so the order no longer decides
    // what escapes; it is the order the kill is reported in.
    for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
        if (member->stage != Stage::toStop && member->stage != Stage::stopped && member->stage != Stage::halted) {
            continue;
        }
        const bool seenToStop = member->stage == Stage::halted;
        member->outcome =
            process_actions::signalProcess(*control_, member->pid, member->startTime, ProcessSignal::kill);
        const int error = member->outcome.errorNumber;
        if (member->outcome.succeeded()) {
            member->stage = Stage::killed;
            tally_.killed.push_back(member->pid);
            if (!seenToStop) {
                tally_.unsettled.emplace_back(member->pid, member->name);
            }
        } else if (error == ESRCH) {
            member->stage = Stage::gone;
        } else if (isPermissionError(error)) {
            member->stage = Stage::denied;
        } else {
            member->stage = Stage::failed;
        }
    }
    for (auto& member : members_) {
        // Never left stopped: what was stopped and is not ended runs again, unless it was stopped before.
        if (member.stopSent && !member.stoppedBefore && member.stage != Stage::killed && member.stage != Stage::gone) {
            process_actions::signalProcess(*control_, member.pid, member.startTime, ProcessSignal::continueRunning);
        }
        if (member.stage == Stage::denied) {
            tally_.permissionDenied = true;
            tally_.left.push_back({member.pid, member.name, LeftRunning::Why::permissionDenied, std::string()});
        } else if (member.stage == Stage::failed) {
            tally_.left.push_back({member.pid, member.name, LeftRunning::Why::refused, member.outcome.errorText});
        }
    }
    tally_.rootOutcome = members_.front().outcome;
}

} // namespace zorv
