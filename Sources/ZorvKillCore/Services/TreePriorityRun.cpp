#include "ZorvKillCore/Services/TreePriorityRun.hpp"

#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/StartedMeanwhile.hpp"

#include <algorithm>
#include <cerrno>

namespace zorv {

namespace {

// Rounds of "what started since the last look" before the act gives up on a tree that keeps starting
// processes that lack the value: each round gives the value to what the last one found, so a tree
// that only starts processes from ones that have it is done after one round.
constexpr int startedRoundsAtMost = 8;

} // namespace

TreePriorityRun::TreePriorityRun(platform::ProcessControl& control, int niceValue, bool throttle,
                                 const ProcessEntry& target, const ProcessTreeIndex& tree, const TreeSparing* sparing,
                                 ProcessDescriber describe)
    : control_(control), value_(niceValue), throttle_(throttle), tree_(tree), sparing_(sparing),
      describe_(std::move(describe)), targetPID_(target.pid) {
    listedStart_[target.pid] = target.startTime;
    for (std::int32_t pid : tree.descendantsLeafFirst(target.pid)) {
        if (const auto* entry = tree.entry(pid)) {
            listedStart_.emplace(pid, entry->startTime);
        }
    }
    // Everything the caller saw below the target was judged by the caller, spared subtrees included.
    known_ = listedStart_;
}

TreePriorityRun::Tally TreePriorityRun::run(const std::vector<std::int32_t>& order, bool followTree) {
    // Read before anything is changed: compared with the id given out after the last change, it tells
    // whether anything started meanwhile that the look at the children could have missed.
    const auto lastBefore = followTree ? control_.lastIssuedProcessID() : std::nullopt;
    for (std::int32_t pid : order) {
        if (pid < 2) {
            continue;
        }
        // Throttling only ever lowers a priority: a process already nicer than the value keeps its own.
        const auto started = listedStart_.count(pid) != 0 ? listedStart_[pid] : 0;
        if (throttle_ && hasValue(pid) && process_actions::isSameProcess(control_, pid, started)) {
            tally_.kept.push_back(pid);
            members_.insert(pid);
            continue;
        }
        apply({pid, started});
    }
    if (followTree) {
        followChildren(0);
        if (lastBefore) {
            followStarted(*lastBefore);
        }
    }
    return std::move(tally_);
}

bool TreePriorityRun::hasValue(std::int32_t pid) const {
    const auto current = control_.niceValue(pid);
    return current && (throttle_ ? *current >= value_ : *current == value_);
}

void TreePriorityRun::apply(const platform::SeenProcess& process) {
    const auto outcome = control_.setPriority(process.pid, value_, process.startTime);
    if (outcome.succeeded()) {
        tally_.changed.push_back(process.pid);
        members_.insert(process.pid);
        reached_.push_back(process);
    } else if (outcome.errorNumber == EPERM || outcome.errorNumber == EACCES) {
        tally_.permissionDenied = true;
    }
}

void TreePriorityRun::followChildren(std::size_t from) {
    // `reached_` grows as children are taken in; theirs are read in turn.
    for (std::size_t index = from; index < reached_.size(); ++index) {
        const auto member = reached_[index];
        const auto children = control_.currentChildren(member.pid, member.startTime);
        if (!children) {
            tally_.unchecked = true;
            continue;
        }
        adopt(*children);
    }
}

void TreePriorityRun::adopt(const std::vector<platform::SeenProcess>& found) {
    std::vector<platform::SeenProcess> fresh;
    for (const auto& process : found) {
        const auto [at, inserted] = known_.try_emplace(process.pid, process.startTime);
        if (!inserted && at->second == process.startTime) {
            continue;
        }
        at->second = process.startTime;
        fresh.push_back(process);
    }
    if (fresh.empty()) {
        return;
    }
    std::vector<ProcessEntry> named;
    if (sparing_ != nullptr && describe_) {
        std::vector<std::int32_t> pids;
        for (const auto& process : fresh) {
            pids.push_back(process.pid);
        }
        named = describe_(pids);
    }
    for (const auto& process : fresh) {
        if (sparing_ != nullptr) {
            const auto entry = std::find_if(named.begin(), named.end(), [&](const ProcessEntry& item) {
                return item.pid == process.pid && (item.startTime == 0 || item.startTime == process.startTime);
            });
            if (entry == named.end()) {
                // Not judged, so not reached: it is told only when it still runs.
                tally_.unchecked = tally_.unchecked || control_.isAlive(process.pid);
                continue;
            }
            if (sparing_->isUnreachable(*entry)) {
                continue;
            }
            if (const auto reason = sparing_->reasonToSpare(*entry)) {
                tally_.spared.push_back({entry->pid, entry->name, *reason, 0});
                continue;
            }
        }
        if (hasValue(process.pid) && process_actions::isSameProcess(control_, process.pid, process.startTime)) {
            members_.insert(process.pid);
        } else {
            apply(process);
        }
    }
}

void TreePriorityRun::followStarted(std::int64_t lastBefore) {
    auto last = lastBefore;
    for (int round = 0; round < startedRoundsAtMost; ++round) {
        const auto now = control_.lastIssuedProcessID();
        if (!now) {
            tally_.unchecked = true;
            return;
        }
        if (*now == last) {
            return; // nothing started since the last look
        }
        const auto started = control_.processesIssuedBetween(last, *now);
        if (!started) {
            tally_.unchecked = true;
            return;
        }
        last = *now;
        const auto changedBefore = tally_.changed.size();
        const auto reachedBefore = reached_.size();
        adoptStarted(*started);
        followChildren(reachedBefore);
        if (tally_.changed.size() == changedBefore) {
            return; // what starts from here on starts from processes that have the value, and inherits it
        }
    }
    tally_.unchecked = true;
}

void TreePriorityRun::adoptStarted(const std::vector<platform::StartedProcess>& started) {
    // A parent id read as a tree process's is that process's, unless the id itself was given out anew.
    std::unordered_set<std::int32_t> reissued;
    for (const auto& process : started) {
        if (members_.count(process.pid) != 0) {
            reissued.insert(process.pid);
        }
    }
    std::vector<bool> adopted(started.size(), false);
    // A process's parent may be among the started ones too, taken in on an earlier turn.
    for (bool grew = true; grew;) {
        grew = false;
        std::vector<platform::SeenProcess> children;
        for (std::size_t index = 0; index < started.size(); ++index) {
            const auto& process = started[index];
            if (!adopted[index] && members_.count(process.ppid) != 0 && reissued.count(process.ppid) == 0 &&
                known_.count(process.pid) == 0) {
                adopted[index] = true;
                children.push_back({process.pid, process.startTime});
            }
        }
        const auto membersBefore = members_.size();
        adopt(children);
        grew = members_.size() != membersBefore;
    }
    nameIfPossiblyOurs(started, adopted);
}

void TreePriorityRun::nameIfPossiblyOurs(const std::vector<platform::StartedProcess>& started,
                                         const std::vector<bool>& adopted) {
    std::vector<platform::StartedProcess> candidates;
    for (std::size_t index = 0; index < started.size(); ++index) {
        if (!adopted[index] && known_.count(started[index].pid) == 0) {
            candidates.push_back(started[index]);
        }
    }
    std::vector<std::int32_t> orphans;
    for (const auto& process : started_meanwhile::leftBehind(candidates, tree_, targetPID_)) {
        if (!hasValue(process.pid)) {
            known_.emplace(process.pid, process.startTime);
            orphans.push_back(process.pid);
        }
    }
    if (orphans.empty()) {
        return;
    }
    const auto named = describe_ ? describe_(orphans) : std::vector<ProcessEntry>{};
    for (std::int32_t pid : orphans) {
        const auto entry =
            std::find_if(named.begin(), named.end(), [&](const ProcessEntry& item) { return item.pid == pid; });
        if (entry != named.end()) {
            tally_.startedMeanwhile.emplace_back(pid, entry->name);
        } else if (control_.isAlive(pid)) {
            tally_.startedMeanwhile.emplace_back(pid, "PID " + std::to_string(pid));
        }
    }
}

} // namespace zorv
