// The studio view model's process actions: confirmation, the administrator offer, actions by id
// and in bulk. Each one ends in `performAction`, which runs the shared action service.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QPointer>
#include <algorithm>
#include <exception>
#include <unistd.h>

namespace zorv::app {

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
    const PendingProcessAction pending = *pendingConfirmation();
    pendingConfirmation.set(std::nullopt);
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
    // Whatever was asked, the offer is the administrator kill of the process tree, past the guard list.
    const ProcessEntry process = pendingAdminEscalation()->process;
    pendingAdminEscalation.set(std::nullopt);
    performAction(KillAction::adminForceKill, process, true);
}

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

void KillStudioViewModel::killByPID(std::int32_t pid, KillAction action, std::uint64_t expectedStartTime) {
    const auto& processes = snapshot().processes;
    const auto found =
        std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
    ProcessEntry target =
        found != processes.end() ? *found : placeholderEntry(pid, static_cast<std::uint32_t>(::getuid()));
    if (expectedStartTime != 0) {
        target.startTime = expectedStartTime;
    }
    performAction(action, target, false);
}

void KillStudioViewModel::killSelectedProcesses(KillAction action) {
    std::vector<ProcessEntry> targets;
    for (const auto& process : snapshot().processes) {
        if (selectedPIDs().count(process.pid) != 0) {
            targets.push_back(process);
        }
    }
    if (targets.empty()) {
        return;
    }
    for (const auto& target : targets) {
        performAction(action, target, false);
    }
    selectedPIDs.set({});
}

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
    for (const auto& target : targets) {
        performAction(KillAction::killTree, target, false);
    }
}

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
        pendingConfirmation.set(PendingProcessAction{*found, KillAction::gracefulQuit, true});
        return;
    }
    runShellRestart(*found);
}

void KillStudioViewModel::runShellRestart(const ProcessEntry& process) {
    auto job = [services = services_, store = store_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                process, allProcesses = snapshot().processes, protect = settings().protectCriticalSystemProcesses,
                guards = guardedRules()] {
        ShellProcessRestart restart;
        try {
            restart = services->restartShellProcess(process, allProcesses, protect, guards);
        } catch (const std::exception& error) {
            restart.message = error.what();
        }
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
