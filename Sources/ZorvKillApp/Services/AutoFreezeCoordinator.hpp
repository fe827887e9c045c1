#pragma once

#include "ZorvKillApp/Services/AutoFreezeDesktop.hpp"
#include "ZorvKillApp/Services/Executor.hpp"
#include "ZorvKillCore/Models/AutoFreezeAppRule.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zorv::app {

class PausedProcessLedger;

// Pauses the apps the auto-freeze rules name while they are in the background, and lets them run
// again as soon as one comes to the front. A background app that matches a rule is stopped one delay
// after the moment it was seen in the background (an activation of another app, or a
// reconfiguration); coming back to the front in time cancels that.
//
// An app is the process that owns its windows, and only that process is paused: helper processes
// of a multi-process app keep running. A rule matches an app with the same desktop-file id, or with
// its name (ignoring case) equal to the app's desktop-entry name (the name the process list shows)
// or to its executable's file name.
// The stop and continue signals go through the ledger, so every process paused here is on record
// until it is continued, and the app's quit or next start continues what is left.
//
// GUI thread only; the frontmost-app watch, the delays and the callback all run there.
class AutoFreezeCoordinator {
public:
    using FrozenPIDsHandler = std::function<void(const std::set<std::int32_t>& frozenPIDs)>;

    static constexpr double defaultDelaySeconds = 8.0;
    static constexpr double minimumDelaySeconds = 2.0;
    static constexpr double maximumDelaySeconds = 60.0;

    AutoFreezeCoordinator(std::shared_ptr<AutoFreezeDesktop> desktop, PausedProcessLedger& ledger, Executor& executor,
                          std::int32_t ownPID);
    ~AutoFreezeCoordinator();
    AutoFreezeCoordinator(const AutoFreezeCoordinator&) = delete;
    AutoFreezeCoordinator& operator=(const AutoFreezeCoordinator&) = delete;

    // Keeps the enabled rules and the delay (limited to 2...60 s), continues frozen apps that no
    // longer match (and forgets those that are gone), then schedules every matching background app.
    void updateConfiguration(const std::vector<AutoFreezeAppRule>& rules, double delaySeconds);
    // Cancels every pending freeze and continues every frozen process.
    void resumeAllFrozenProcesses();
    // Cancels the process's pending freeze and continues it.
    void wakeProcess(std::int32_t pid);

    const std::set<std::int32_t>& currentlyFrozenPIDs() const { return frozenPIDs_; }
    bool isPending(std::int32_t pid) const { return pendingFreezeTasks_.count(pid) != 0; }
    double delaySeconds() const { return delaySeconds_; }

    // Told the whole new set after every change.
    FrozenPIDsHandler onFrozenPIDsChanged;

    // The first rule of `rules` that matches the application, by the rules above.
    static const AutoFreezeAppRule* firstMatchingRule(const std::vector<AutoFreezeAppRule>& rules,
                                                      const AutoFreezeApplication& application);

private:
    void handleFrontmostChange(std::optional<std::int32_t> activePID);
    void freezeWhenDue(std::int32_t pid);
    void cancelPending(std::int32_t pid);
    void announce();

    const std::shared_ptr<AutoFreezeDesktop> desktop_;
    PausedProcessLedger& ledger_;
    Executor& executor_;
    const std::int32_t ownPID_;

    std::vector<AutoFreezeAppRule> rules_; // the enabled rules only, in the order given
    double delaySeconds_ = defaultDelaySeconds;
    std::map<std::int32_t, ScheduledWork> pendingFreezeTasks_;
    std::set<std::int32_t> frozenPIDs_;
    std::unique_ptr<AutoFreezeDesktop::Observation> workspaceObserver_;
    // Work queued for later holds this weakly, so it ends quietly once the coordinator is gone.
    std::shared_ptr<AutoFreezeCoordinator*> self_;
};

} // namespace zorv::app
