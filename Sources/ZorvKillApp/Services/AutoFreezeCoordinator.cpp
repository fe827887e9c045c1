/*
 * Moves a matching background app through two containers: it waits in pendingFreezeTasks_ under a
 * timer, and when that fires it enters frozenPIDs_ if the ledger paused it. Activations and
 * configuration changes both lead to handleFrontmostChange, which first frees the app now in front
 * and then schedules the others. wakeProcess undoes either stage, and the handler hears of changes
 * to the frozen set.
 */
#include "ZorvKillApp/Services/AutoFreezeCoordinator.hpp"

#include "ZorvKillApp/Services/PausedProcessLedger.hpp"

#include <algorithm>
#include <cmath>

namespace zorv::app {

AutoFreezeCoordinator::AutoFreezeCoordinator(std::shared_ptr<AutoFreezeDesktop> desktop, PausedProcessLedger& ledger,
                                             Executor& executor, std::int32_t ownPID)
    : desktop_(std::move(desktop)), ledger_(ledger), executor_(executor), ownPID_(ownPID),
      self_(std::make_shared<AutoFreezeCoordinator*>(this)) {
    // The weak pointer is to the shared cell that holds this, so an activation still queued at
    // destruction finds the cell expired and does nothing. The executor is captured by reference
    // and must outlive the watch.
    std::weak_ptr<AutoFreezeCoordinator*> weak = self_;
    workspaceObserver_ = desktop_->observeActivations([weak, &executor](std::optional<std::int32_t> activePID) {
        // Handled as a task of its own, never inside the watch's delivery.
        executor.onMain([weak, activePID] {
            if (auto self = weak.lock()) {
                (*self)->handleFrontmostChange(activePID);
            }
        });
    });
}

AutoFreezeCoordinator::~AutoFreezeCoordinator() {
    // Ending the watch first keeps new activations from being queued while the timers are
    // cancelled.
    workspaceObserver_.reset();
    for (auto& [pid, task] : pendingFreezeTasks_) {
        task.cancel();
    }
}

const AutoFreezeAppRule* AutoFreezeCoordinator::firstMatchingRule(const std::vector<AutoFreezeAppRule>& rules,
                                                                  const AutoFreezeApplication& application) {
    for (const auto& rule : rules) {
        // Both names are tried on one rule before the next rule, so list order decides. The result
        // points into rules and is valid only as long as that vector is unchanged.
        if (rule.matches(application.bundleIdentifier, application.localizedName.value_or("")) ||
            (application.processName && rule.matches(application.bundleIdentifier, *application.processName))) {
            return &rule;
        }
    }
    return nullptr;
}

// A delay of 1 becomes 2 and 90 becomes 60. NaN has its own branch because comparisons with it are
// false, so min and max would pass it on to llround.
void AutoFreezeCoordinator::updateConfiguration(const std::vector<AutoFreezeAppRule>& rules, double delaySeconds) {
    rules_.clear();
    std::copy_if(rules.begin(), rules.end(), std::back_inserter(rules_),
                 [](const AutoFreezeAppRule& rule) { return rule.isEnabled; });
    // Not a number counts as the shortest delay.
    delaySeconds_ = std::isnan(delaySeconds)
                        ? minimumDelaySeconds
                        : std::max(std::min(delaySeconds, maximumDelaySeconds), minimumDelaySeconds);

    std::map<std::int32_t, AutoFreezeApplication> running;
    for (auto& application : desktop_->runningApplications()) {
        running.emplace(application.pid, std::move(application));
    }
    // A copy, because the loop erases from frozenPIDs_, directly and through wakeProcess.
    const std::set<std::int32_t> frozen = frozenPIDs_;
    for (std::int32_t pid : frozen) {
        auto application = running.find(pid);
        if (application == running.end()) {
            // No longer a running app. The continue signal goes through the ledger's start-time check,
            // so an app that quit gets none and one that only lost its windows is not left stopped.
            ledger_.resume(pid);
            frozenPIDs_.erase(pid);
            continue;
        }
        if (firstMatchingRule(rules_, application->second) == nullptr) {
            wakeProcess(pid);
        }
    }
    handleFrontmostChange(desktop_->frontmostApplicationPID());
    announce();
}

void AutoFreezeCoordinator::resumeAllFrozenProcesses() {
    for (auto& [pid, task] : pendingFreezeTasks_) {
        task.cancel();
    }
    pendingFreezeTasks_.clear();
    const std::set<std::int32_t> frozen = frozenPIDs_;
    // Each wake announces the shrinking set: with two frozen, the handler hears one pid, then
    // none, then none again from the final call.
    for (std::int32_t pid : frozen) {
        wakeProcess(pid);
    }
    frozenPIDs_.clear();
    announce();
}

void AutoFreezeCoordinator::wakeProcess(std::int32_t pid) {
    cancelPending(pid);
    ledger_.resume(pid);
    frozenPIDs_.erase(pid);
    announce();
}

void AutoFreezeCoordinator::handleFrontmostChange(std::optional<std::int32_t> activePID) {
    if (activePID) {
        cancelPending(*activePID);
        if (frozenPIDs_.count(*activePID) != 0) {
            ledger_.resume(*activePID);
            frozenPIDs_.erase(*activePID);
            announce();
        }
    }
    if (rules_.empty()) {
        return;
    }
    for (const auto& application : desktop_->runningApplications()) {
        const std::int32_t pid = application.pid;
        // A pid already pending keeps its first deadline, so switching among other apps does not
        // postpone its freeze. Without an activePID that comparison excludes nothing, but
        // freezeWhenDue still checks the front.
        if (pid < 2 || pid == ownPID_ || pid == activePID || frozenPIDs_.count(pid) != 0 ||
            pendingFreezeTasks_.count(pid) != 0) {
            continue;
        }
        if (firstMatchingRule(rules_, application) == nullptr) {
            continue;
        }
        std::weak_ptr<AutoFreezeCoordinator*> weak = self_;
        // Rounded to whole milliseconds: 2.5 seconds gives 2500.
        const auto delay = std::chrono::milliseconds(std::llround(delaySeconds_ * 1000.0));
        pendingFreezeTasks_.emplace(pid, executor_.after(delay, [weak, pid] {
            if (auto self = weak.lock()) {
                (*self)->freezeWhenDue(pid);
            }
        }));
    }
}

void AutoFreezeCoordinator::freezeWhenDue(std::int32_t pid) {
    auto pending = pendingFreezeTasks_.find(pid);
    if (pending == pendingFreezeTasks_.end() || pending->second.isCancelled()) {
        return;
    }
    // Removed before the checks, so if the app is in front or the pause fails, a later activation
    // can schedule it again.
    pendingFreezeTasks_.erase(pending);
    if (desktop_->frontmostApplicationPID() == pid) {
        return; // back at the front in time
    }
    if (ledger_.pause(pid)) {
        frozenPIDs_.insert(pid);
        announce();
    }
}

void AutoFreezeCoordinator::cancelPending(std::int32_t pid) {
    auto pending = pendingFreezeTasks_.find(pid);
    if (pending != pendingFreezeTasks_.end()) {
        pending->second.cancel();
        pendingFreezeTasks_.erase(pending);
    }
}

void AutoFreezeCoordinator::announce() {
    if (onFrozenPIDsChanged) {
        onFrozenPIDsChanged(frozenPIDs_);
    }
}

} // namespace zorv::app
