// The studio view model's process actions: confirmation, the administrator offer, actions by id
// and in bulk. Each one ends in `performAction`, which runs the shared action service.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QPointer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <unistd.h>

namespace zorv::app {

// Parks the action in `pendingConfirmation` while the setting asks for confirmation and the caller
// has not skipped it; nothing is done to the process until `confirmPendingAction` runs. Suspend
// and resume are exempt and go ahead at once.
void KillStudioViewModel::requestAction(KillAction action, const ProcessEntry& process, bool skipConfirmation) {
    if (settings().confirmBeforeKill && !skipConfirmation && action != KillAction::suspend &&
        action != KillAction::resume) {
        pendingConfirmation.set(PendingProcessAction{process, action});
        return;
    }
    performAction(action, process, false);
}

void KillStudioViewModel::confirmPendingAction() {
    if (!pendingConfirmation()) {
        return;
    }
    // Copied before the property is cleared: the process and the action are still needed below,
    // and a reference into the property would not survive the clearing.
    const PendingProcessAction pending = *pendingConfirmation();
    pendingConfirmation.set(std::nullopt);
    // Set by `restartSystemShellProcess`. Such a request needs the whole restart sequence, so its
    // action is not sent through `performAction` like the others.
    if (pending.restartsShellProcess) {
        runShellRestart(pending.process);
        return;
    }
    performAction(pending.action, pending.process, false);
}

void KillStudioViewModel::confirmAdminEscalation() {
    if (!pendingAdminEscalation()) {
        return;
    }
    const PendingProcessAction pending = *pendingAdminEscalation();
    pendingAdminEscalation.set(std::nullopt);
    // A priority the user may not raise again is raised by the administrator: the offer is exactly that.
    if (pending.action == KillAction::restoreNormalPriority) {
        // The fourth argument is true here, where `killByPIDReporting` passes false; the action
        // stays the one the user asked for instead of becoming a kill.
        performActionThrough(KillAction::restoreNormalPriority, pending.process, false, true, {});
        return;
    }
    // Any other act the system refused: the offer is the administrator kill of the process tree, past the
    // guard list.
    performAction(KillAction::adminForceKill, pending.process, true);
}

// Builds an entry from a pid and a uid alone, for a process the snapshot does not list. The other
// fields are assumed, not read: it leads its own group, has parent 1 and counts as the user's own
// whatever uid is given. No start time is set, so a caller that must hold on to one particular
// process has to add it, as `killByPIDReporting` does.
ProcessEntry KillStudioViewModel::placeholderEntry(std::int32_t pid, std::uint32_t uid) {
    ProcessEntry fields;
    fields.pid = pid;
    fields.pgid = pid;
    fields.ppid = 1;
    fields.uid = uid;
    fields.name = "PID " + std::to_string(pid);
    fields.kind = ProcessKind::backgroundDaemon;
    fields.bsdState = "S";
    fields.threadCount = 1;
    fields.elapsedText = "-";
    fields.isOwnedByCurrentUser = true;
    return ProcessEntry::make(std::move(fields));
}

void KillStudioViewModel::killByPID(const ProcessIdentity& process, KillAction action) {
    killByPIDReporting(process, action, {});
}

// Prefers the full entry from the snapshot and otherwise builds one from the identity. Both
// branches hand the report on to `performActionThrough`, so it is moved once whichever is taken.
void KillStudioViewModel::killByPIDReporting(const ProcessIdentity& process, KillAction action, ActionReport report) {
    const auto& processes = snapshot().processes;
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [&process](const ProcessEntry& p) { return process.names(p); });
    if (found != processes.end()) {
        performActionThrough(action, *found, false, false, {}, std::move(report));
        return;
    }
    // Not listed (newer than the snapshot, or gone): `performAction` reads it afresh before acting.
    ProcessEntry target = placeholderEntry(process.pid, static_cast<std::uint32_t>(::getuid()));
    // Ties the target to this one process; with the pid alone, a later process that got the same
    // number could not be told apart.
    target.startTime = process.startTime;
    target.name = process.shownName();
    performActionThrough(action, target, false, false, {}, std::move(report));
}

// Checks the process on a worker and comes back to the main thread to act or to say that it is
// gone. A process that cannot be read, is too young or has another name is left alone.
void KillStudioViewModel::killForSuiteRequest(std::int32_t pid, const std::optional<std::string>& name, Date writtenAt,
                                              KillAction action) {
    // A request carries no start time: the process it means is the one that already ran when it was
    // written and, when it names one, goes by that name. The time is in whole seconds and the start
    // in clock ticks, hence the slack.
    constexpr double slackSeconds = 2.0;
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), pid, name,
                writtenAt, action] {
        std::optional<ProcessEntry> live = services->readProcess(pid);
        const auto age = services->processAgeSeconds(pid);
        const double secondsSinceWritten = std::chrono::duration<double>(services->now() - writtenAt).count();
        // With a request written 10 seconds ago, a process aged 9 seconds passes (9 + 2 >= 10),
        // while one aged 7 is refused (7 + 2 < 10) because it started after the request. An
        // unknown age is refused too.
        const bool startedBefore = age && *age + slackSeconds >= secondsSinceWritten;
        // Without a name in the request the age alone decides. With one, a match on any of the
        // three names is enough, ignoring case.
        const bool named = !name || (live && (text::equalsIgnoringCase(live->name, *name) ||
                                              text::equalsIgnoringCase(live->taskName, *name) ||
                                              text::equalsIgnoringCase(live->logicalAppName(), *name)));
        if (!live || !startedBefore || !named) {
            live.reset();
        }
        // `self` is tested here, on the main thread, because the view model may have gone while
        // the worker was reading; the worker itself uses the captured services and executor.
        executor->onMain([self, pid, name, live, action] {
            if (!self) {
                return;
            }
            if (live) {
                // The identity comes from the entry just checked, start time included, so the
                // action is aimed at that process and not merely at its number.
                self->killByPID(ProcessIdentity::of(*live), action);
                return;
            }
            const std::string shown = name.value_or("PID " + std::to_string(pid));
            self->showToast(zorvText(shown + " has exited.", shown + " artık çalışmıyor.", {}, self->language()), true);
            self->services_->log(ZorvLogLevel::warn, "Suite request for PID " + std::to_string(pid) + " (" + shown +
                                                         ") left alone: no such process ran when it was written");
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

// A pid counts as running only if the process that holds it now has the same start time. A reused
// pid is therefore reported as gone, as is one whose start time cannot be read.
bool KillStudioViewModel::isStillRunning(const ProcessIdentity& process) const {
    return process.pid > 0 && services_->processStartTime(process.pid) == std::optional(process.startTime);
}

std::vector<ProcessEntry> KillStudioViewModel::stillRunning(std::vector<ProcessEntry> processes) const {
    std::erase_if(processes,
                  [this](const ProcessEntry& process) { return !isStillRunning(ProcessIdentity::of(process)); });
    return processes;
}

// Brings `tickedStartTimes_` in line with the ticks: times of unticked pids go, and newly ticked
// pids get the start time the snapshot shows.
void KillStudioViewModel::noteTickedStartTimes() {
    const auto& ticked = selectedPIDs();
    std::erase_if(tickedStartTimes_, [&ticked](const auto& item) { return ticked.count(item.first) == 0; });
    for (const std::int32_t pid : ticked) {
        // A recorded time is not refreshed. If pid 500 was ticked with start time 1000 and now
        // belongs to a process started at 2000, the 1000 must stay, or `pruneTicksLeftBehind`
        // could not see the difference.
        if (tickedStartTimes_.count(pid) != 0) {
            continue;
        }
        const auto& processes = snapshot().processes;
        const auto found =
            std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
        // A ticked pid the snapshot does not list gets no time, and without one
        // `killSelectedProcesses` passes over it.
        if (found != processes.end()) {
            tickedStartTimes_[pid] = found->startTime;
        }
    }
}

// Drops the ticks whose process has ended or whose pid has passed to another process. It starts
// from `tickedStartTimes_`, so `noteTickedStartTimes` must have run since the ticks last changed;
// a leftover time would bring its tick back.
void KillStudioViewModel::pruneTicksLeftBehind() {
    if (selectedPIDs().empty()) {
        return;
    }
    std::set<std::int32_t> kept;
    for (const auto& process : snapshot().processes) {
        const auto ticked = tickedStartTimes_.find(process.pid);
        if (ticked != tickedStartTimes_.end() && ticked->second == process.startTime) {
            kept.insert(process.pid);
        }
    }
    if (kept != selectedPIDs()) {
        selectedPIDs.set(std::move(kept));
    }
}

// Acts on a tick only if the pid still has the start time noted when it was ticked. With no such
// process left it returns early and the ticks stay.
void KillStudioViewModel::killSelectedProcesses(KillAction action) {
    std::vector<ProcessEntry> targets;
    for (const auto& process : snapshot().processes) {
        const auto ticked = tickedStartTimes_.find(process.pid);
        if (selectedPIDs().count(process.pid) != 0 && ticked != tickedStartTimes_.end() &&
            ticked->second == process.startTime) {
            targets.push_back(process);
        }
    }
    if (targets.empty()) {
        return;
    }
    performActions(action, std::move(targets));
    selectedPIDs.set({});
}

// Critical and guarded processes are taken out before the batch is built, so the toast also
// appears when they are the only troubled ones.
void KillStudioViewModel::killAllProblematic() {
    std::vector<ProcessEntry> targets;
    const auto rules = guardedRules();
    for (const auto& process : problematicProcesses()) {
        const bool guarded =
            std::any_of(rules.begin(), rules.end(), [&](const GuardedAppRule& rule) { return rule.matches(process); });
        if (!process.isCriticalSystemProcess && !guarded) {
            targets.push_back(process);
        }
    }
    if (targets.empty()) {
        showToast(t("No killable frozen or troubled apps right now.",
                    "Şu anda öldürülebilecek donmuş veya sorunlu uygulama yok."),
                  false);
        return;
    }
    performActions(KillAction::killTree, std::move(targets));
}

// Takes the first process in the snapshot with this name, ignoring case; further ones of the same
// name are not touched.
void KillStudioViewModel::restartSystemShellProcess(const std::string& name) {
    const auto& processes = snapshot().processes;
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [&name](const ProcessEntry& p) { return text::equalsIgnoringCase(p.name, name); });
    if (found == processes.end()) {
        showToast(zorvText(name + " process not found.", name + " süreci bulunamadı.", {}, language()), true);
        return;
    }
    // Ending a file manager can lose a copy in progress: the confirmation setting holds here too.
    if (settings().confirmBeforeKill) {
        // The third field makes `confirmPendingAction` call `runShellRestart` instead of sending
        // the plain quit.
        pendingConfirmation.set(PendingProcessAction{*found, KillAction::gracefulQuit, true});
        return;
    }
    runShellRestart(*found);
}

// Runs the restart on a worker with copies of the process list and the setting, so the worker
// reads no view model property. The outcome travels back in `restart`, which feeds both the toast
// and the log.
void KillStudioViewModel::runShellRestart(const ProcessEntry& process) {
    auto job = [services = services_, store = store_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                process, allProcesses = snapshot().processes, protect = settings().protectCriticalSystemProcesses] {
        ShellProcessRestart restart;
        try {
            store->reload(); // the guard list as the file holds it now
            const auto guards = store->snapshot().guardedRules;
            // While the guard list cannot be read, nothing it might protect is acted on.
            if (auto refusal = ProcessActionBatch::guardListRefusal(*store, KillAction::gracefulQuit)) {
                restart.message = *refusal;
            } else {
                restart = services->restartShellProcess(process, allProcesses, protect, guards);
            }
        } catch (const std::exception& error) {
            // The error text becomes the toast's message instead of leaving the job as an
            // exception.
            restart.message = error.what();
        }
        // Logged before the hop to the main thread, so the entries are in the store when
        // `reloadPersistedState` runs there.
        for (const auto& act : restart.acts) {
            store->appendLog(ProcessActionBatch::logEntryFor(process, act.action, act));
        }
        executor->onMain([self, process, restart] {
            if (!self) {
                return;
            }
            self->reloadPersistedState();
            self->showToast(restart.message, !restart.succeeded);
            self->services_->log(restart.succeeded ? ZorvLogLevel::info : ZorvLogLevel::warn,
                                 "Restart of " + process.name + " (PID " + std::to_string(process.pid) +
                                     "): " + restart.message);
            // `self` is tested again because the view model may go away during the delay.
            self->executor_.after(refreshAfterActionDelay, [self] {
                if (self) {
                    self->refreshNow();
                }
            });
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

} // namespace zorv::app
