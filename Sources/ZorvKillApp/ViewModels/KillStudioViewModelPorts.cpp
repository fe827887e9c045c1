// The studio view model's listening ports, file locks and the file-manager services. A port's owner and
// an app named in the file manager are ended through `killByPID` and `performAction`; the holders of a
// file through the tool's own unlock (`ProcessActionBatch::unlock`), so both programs refuse, spare and
// log alike. Protection and the kill log come from there, the toasts from here.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"

#include <QPointer>
#include <algorithm>
#include <exception>

namespace zorv::app {

namespace {

bool contains(std::string_view text, std::string_view query) {
    return text.find(query) != std::string_view::npos;
}

// What a chosen item stands for: a desktop entry the program it starts (and the processes the desktop
// matched to that very entry file), a program file itself.
struct SelectedItem {
    std::string standardizedPath;
    std::string executable;
    std::optional<std::string> script; // for an entry that starts a script through its interpreter
};

bool matchesSelection(const ProcessEntry& process, const SelectedItem& selected) {
    if (process.bundlePath &&
        platform::files::standardizedPath(*process.bundlePath).string() == selected.standardizedPath) {
        return true;
    }
    if (!runsExecutableFile(process, selected.executable)) {
        return false;
    }
    return !selected.script || process.scriptPath == selected.script;
}

} // namespace

void KillStudioViewModel::refreshListeningPorts(Completion completion) {
    scanListeningPorts(true, std::move(completion));
}

void KillStudioViewModel::followPortsWithPolling() {
    if (selectedTab() == KillSidebarTab::portsAndLocks && isStudioWindowVisible() && portScansUnderWay_ == 0) {
        scanListeningPorts(false, {});
    }
}

void KillStudioViewModel::scanListeningPorts(bool showsProgress, Completion completion) {
    if (showsProgress) {
        isLoadingPorts.set(true);
    }
    ++portScansUnderWay_;
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                processes = snapshot().processes, showsProgress, completion = std::move(completion)]() mutable {
        auto scan = services->scanListeningPorts(processes);
        auto& ports = scan.ports;
        // Read at once, so an act on a row reaches the process the scan found and no later one.
        for (auto& port : ports) {
            port.startTime = port.pid > 0 ? services->processStartTime(port.pid).value_or(0) : 0;
        }
        executor->onMain([self, ports = std::move(ports), readError = scan.readError, showsProgress,
                          completion = std::move(completion)] {
            if (!self) {
                return;
            }
            --self->portScansUnderWay_;
            self->listeningPortsReadError.set(readError);
            // A quiet scan that found what is shown publishes nothing, so the list is left alone.
            if (showsProgress || ports != self->listeningPorts()) {
                self->listeningPorts.set(ports);
            }
            if (showsProgress) {
                self->isLoadingPorts.set(false);
            }
            if (completion) {
                completion();
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

std::vector<ListeningPortEntry> KillStudioViewModel::filteredListeningPorts() const {
    const std::string query = text::lowercased(text::trimmed(portSearchQuery()));
    if (query.empty()) {
        return listeningPorts();
    }
    std::vector<ListeningPortEntry> result;
    for (const auto& entry : listeningPorts()) {
        if (contains(std::to_string(entry.portNumber), query) || contains(text::lowercased(entry.processName), query) ||
            contains(text::lowercased(entry.endpoint), query) ||
            contains(text::lowercased(entry.executablePath), query) || contains(std::to_string(entry.pid), query)) {
            result.push_back(entry);
        }
    }
    return result;
}

void KillStudioViewModel::chooseFileToUnlock() {
    KillStudioDesktop::FileRequest request;
    request.title = t("Select Locked File or Folder", "Kilitli Dosya veya Klasörü Seçin");
    request.allowsFolders = true;
    if (const auto chosen = services_->desktop().chooseOpenLocation(request)) {
        scanLocks(chosen->string());
    }
}

void KillStudioViewModel::scanLocks(const std::string& path, bool saysWhenNone) {
    const std::string trimmedPath = text::trimmed(path);
    if (trimmedPath.empty()) {
        return;
    }
    inspectedLockPath.set(trimmedPath);
    isScanningFileLocks.set(true); // the previous owners stay visible meanwhile
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), trimmedPath,
                processes = snapshot().processes, saysWhenNone] {
        // A path that leads nowhere is said to, with the reason the tool's `locks` gives, rather than
        // read as a path nothing holds.
        const std::error_code unresolved = services->whyUnresolved(trimmedPath);
        auto owners = unresolved ? std::vector<FileLockOwnerEntry>{} : services->scanFileLocks(trimmedPath, processes);
        for (auto& owner : owners) {
            owner.startTime = services->processStartTime(owner.pid).value_or(0);
        }
        executor->onMain([self, owners = std::move(owners), saysWhenNone, unresolved, trimmedPath] {
            if (!self) {
                return;
            }
            self->fileLockOwners.set(owners);
            self->isScanningFileLocks.set(false);
            if (unresolved && saysWhenNone) {
                const std::string why = unresolvedPathReason(unresolved, self->language());
                self->showToast(self->t("Cannot list the holders of '" + trimmedPath + "': " + why + ".",
                                        "'" + trimmedPath + "' yolunu tutan süreçler listelenemedi: " + why + "."),
                                true);
            } else if (owners.empty() && saysWhenNone) {
                self->showToast(self->t("No running process is holding a lock on this path.",
                                        "Bu dosya/klasörü şu anda kilitleyen bir süreç bulunamadı."),
                                false);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

std::string KillStudioViewModel::hiddenPortOwnerAdvice(std::int64_t port, ZorvLanguage language) {
    const std::string number = std::to_string(port);
    return zorvText("Port :" + number +
                        " is held by another user's process, which this user can neither see nor end. Run 'sudo "
                        "zorvkill free-port " +
                        number + "' to free it.",
                    ":" + number +
                        " portunu başka bir kullanıcının süreci tutuyor; bu kullanıcı onu ne görebilir ne de "
                        "sonlandırabilir. Boşaltmak için 'sudo zorvkill free-port " +
                        number + "' komutunu çalıştırın.",
                    {}, language);
}

void KillStudioViewModel::killPortOwner(const ListeningPortEntry& entry, KillAction action) {
    if (entry.ownerHidden || entry.pid < 1) {
        showToast(hiddenPortOwnerAdvice(entry.portNumber, language()), true);
        return;
    }
    killByPID({entry.pid, entry.startTime, entry.processName}, action);
    QPointer<KillStudioViewModel> self(this);
    afterDelay(rescanAfterKillDelay, [self] {
        if (self) {
            self->refreshListeningPorts();
        }
    });
}

void KillStudioViewModel::killFileLockOwner(const FileLockOwnerEntry& entry, KillAction action) {
    // The inspected path, not the entry's own: for a folder scan they differ. The rescan updates the
    // list and leaves the toast that says what the unlock did.
    QPointer<KillStudioViewModel> self(this);
    const std::string path = inspectedLockPath().empty() ? entry.lockedPath : inspectedLockPath();
    auto rescan = [self, path] {
        if (self) {
            self->afterDelay(rescanAfterKillDelay, [self, path] {
                if (self) {
                    self->scanLocks(path, false);
                }
            });
        }
    };
    if (action != KillAction::forceKill) {
        killByPID({entry.pid, entry.startTime, entry.processName}, action);
        rescan();
        return;
    }
    UnlockRequest request;
    request.paths = {path};
    request.only = std::vector<platform::SeenProcess>{{entry.pid, entry.startTime}};
    unlock(std::move(request), ProcessIdentity{entry.pid, entry.startTime, entry.processName}, std::move(rescan));
}

void KillStudioViewModel::handleFinderForceKillService(const std::vector<std::filesystem::path>& paths) {
    // Only what exists names an app: a made-up entry or program would otherwise pass its name, and with
    // it every process of that name, to the matching below.
    std::vector<std::filesystem::path> existing;
    std::optional<std::string> missing;
    for (const auto& path : paths) {
        if (auto found = services_->existingPath(path.string())) {
            existing.emplace_back(*found);
        } else if (!missing) {
            missing = path.string();
        }
    }
    if (missing) {
        showToast(t("Refusing to force-kill the app '" + *missing + "': it does not exist. Nothing was signalled.",
                    "'" + *missing + "' uygulaması zorla kapatılmadı: böyle bir dosya yok. Hiçbir sürece sinyal " +
                        "gönderilmedi."),
                  true);
        if (existing.empty()) {
            return;
        }
    }
    QPointer<KillStudioViewModel> self(this);
    // Matching needs a fresh snapshot.
    refreshNow([self, paths = std::move(existing), toldWhy = missing.has_value()]() mutable {
        if (!self) {
            return;
        }
        // Every process the paths name is one request: what one path names and another names too is
        // acted on once, and a process of a tree the request ends goes with that tree.
        std::vector<ProcessEntry> targets;
        std::set<std::int32_t> named;
        for (const auto& path : paths) {
            SelectedItem selected;
            selected.standardizedPath = platform::files::standardizedPath(path).string();
            selected.executable = selected.standardizedPath;
            if (text::asciiLowercased(path.extension().string()) == ".desktop") {
                // An entry is matched by what it says, never by its file name: an empty or made-up one
                // names nothing.
                const auto program = self->services_->desktop().programOfEntry(path);
                if (!program) {
                    self->showToast(
                        self->t("Refusing to force-kill the app '" + path.string() +
                                    "': it names no program (no readable [Desktop Entry] with Exec or TryExec). "
                                    "Nothing was signalled.",
                                "'" + path.string() +
                                    "' uygulaması zorla kapatılmadı: hiçbir program belirtmiyor (Exec ya da TryExec "
                                    "içeren okunabilir bir [Desktop Entry] yok). Hiçbir sürece sinyal gönderilmedi."),
                        true);
                    toldWhy = true;
                    continue;
                }
                selected.executable = program->executable;
                selected.script = program->script;
            }
            for (const auto& process : self->snapshot().processes) {
                if (matchesSelection(process, selected) && !process.isOwnProcess && named.insert(process.pid).second) {
                    targets.push_back(process);
                }
            }
        }
        if (!targets.empty()) {
            self->performActions(KillAction::killTree, std::move(targets));
        } else if (!toldWhy) {
            self->showToast(self->t("Selected app is not currently running.", "Seçili uygulama şu anda çalışmıyor."),
                            false);
        }
    });
}

void KillStudioViewModel::handleFinderUnlockFileService(const std::vector<std::filesystem::path>& paths,
                                                        const std::vector<platform::SeenProcess>& requester) {
    UnlockRequest request;
    for (const auto& path : paths) {
        request.paths.push_back(path.string());
    }
    // What asked for the unlock (the shell a second start was typed in, the file manager) may well
    // hold the folder as its working folder: it is left running, as what started this app is.
    request.spare = requester;
    unlock(std::move(request), std::nullopt, {});
}

void KillStudioViewModel::unlock(UnlockRequest request, std::optional<ProcessIdentity> row, Completion done) {
    request.useGuardList = true;
    request.protectCritical = settings().protectCriticalSystemProcesses;
    auto job = [services = services_, store = store_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                request = std::move(request), row = std::move(row), done = std::move(done)]() mutable {
        UnlockResult outcome;
        try {
            // The guard list as the file holds it now, as the tool reads it.
            store->reload();
            outcome = services->unlock(request, store);
        } catch (const std::exception& error) {
            outcome = {};
            outcome.batch.refusal = error.what();
        }
        executor->onMain([self, request = std::move(request), outcome = std::move(outcome), row = std::move(row),
                          done = std::move(done)] {
            if (!self) {
                return;
            }
            self->tellUnlock(request, outcome, row);
            if (done) {
                done();
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::tellUnlock(const UnlockRequest& request, const UnlockResult& outcome,
                                     const std::optional<ProcessIdentity>& row) {
    const auto& attempts = outcome.batch.attempts;
    // A row's holder tried is told as any act on a process is: its own toast, or the administrator's
    // offer when the system refused it for want of rights.
    if (row && attempts.size() == 1) {
        handleActionResult({attempts.front().process, KillAction::forceKill}, attempts.front().result);
        return;
    }
    std::vector<std::string> ended;
    std::vector<std::string> failures;
    for (const auto& attempt : attempts) {
        const std::string pid = "PID " + std::to_string(attempt.process.pid);
        const std::string who = attempt.process.name == pid ? pid : attempt.process.name + " (" + pid + ")";
        handleActionResult({attempt.process, KillAction::forceKill}, attempt.result,
                           [&](const KillOperationResult& result) {
                               if (result.succeeded) {
                                   ended.push_back(who);
                               } else {
                                   failures.push_back(result.message);
                               }
                           });
    }
    for (const auto& attempt : outcome.batch.ended) {
        failures.push_back(attempt.result.message);
    }
    const std::optional<std::string> refusal = unlockRefusals(request, outcome);
    if (row && ended.empty() && failures.empty() && outcome.spared.empty() && !refusal) {
        const std::string pid = "PID " + std::to_string(row->pid);
        const std::string who = row->name.empty() ? pid : row->name + " (" + pid + ")";
        const std::string& path = request.paths.front();
        showToast(t(who + " no longer holds '" + path + "'. Nothing was signalled.",
                    who + " artık '" + path + "' yolunu tutmuyor. Hiçbir sürece sinyal gönderilmedi."),
                  true);
        return;
    }
    const auto [message, isError] = unlockSummary(ended, failures, outcome.spared, refusal, language());
    showToast(message, isError);
}

std::optional<std::string> KillStudioViewModel::unlockRefusals(const UnlockRequest& request,
                                                               const UnlockResult& outcome) const {
    // The first path refused, the first whose look was cut short, and a guard list that cannot be read.
    std::optional<std::string> refused;
    std::optional<std::string> unread;
    for (std::size_t index = 0; index < std::min(outcome.looks.size(), request.paths.size()); ++index) {
        const auto& look = outcome.looks[index];
        const std::string& path = request.paths[index];
        if (const auto why = look.refusal(); why && !refused) {
            refused = unlockRefusal(path, *why);
        } else if (look.readError != 0 && !unread) {
            unread = t("Refusing to unlock '" + path +
                           "': the system ran short of open files or memory while looking for what holds it. "
                           "Nothing was signalled for it.",
                       "'" + path + "' kilidi açılmadı: onu neyin tuttuğuna bakılırken sistemde açık " +
                           "dosya ya da bellek tükendi. Onun için hiçbir sürece sinyal gönderilmedi.");
        }
    }
    std::optional<std::string> joined;
    for (const auto& text : {refused, unread, outcome.batch.refusal}) {
        if (text) {
            joined = joined ? *joined + " " + *text : *text;
        }
    }
    return joined;
}

std::pair<std::string, bool> KillStudioViewModel::unlockSummary(const std::vector<std::string>& ended,
                                                                const std::vector<std::string>& failures,
                                                                const std::vector<SparedHolder>& spared,
                                                                const std::optional<std::string>& refusal,
                                                                ZorvLanguage language) {
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const auto& name : names) {
            text += (text.empty() ? "" : ", ") + name;
        }
        return text;
    };
    std::vector<std::string> parts;
    if (!ended.empty()) {
        const std::string names = joined(ended);
        parts.push_back(zorvText("Ended the processes holding the selected file(s): " + names + ".",
                                 "Seçili dosyaları tutan süreçler sonlandırıldı: " + names + ".", {}, language));
    }
    parts.insert(parts.end(), failures.begin(), failures.end());
    if (!spared.empty()) {
        // Said whether or not other holders were ended: a holder left running still holds the file.
        std::vector<std::string> names;
        for (const auto& holder : spared) {
            names.push_back(holder.processName + " (PID " + std::to_string(holder.pid) + ")");
        }
        const std::string who = joined(names);
        parts.push_back(spared.size() == 1
                            ? zorvText("Left " + who + " running: it started ZorvKill. It still holds the file.",
                                       who + " çalışır bırakıldı: ZorvKill'i o başlattı. Dosyayı hâlâ tutuyor.", {},
                                       language)
                            : zorvText("Left " + who + " running: they started ZorvKill. They still hold the file.",
                                       who + " çalışır bırakıldı: ZorvKill'i onlar başlattı. Dosyayı hâlâ tutuyorlar.",
                                       {}, language));
    }
    if (refusal) {
        parts.push_back(*refusal);
    }
    if (parts.empty()) {
        return {zorvText("No process is currently locking the selected file(s).",
                         "Seçili dosyaları şu anda kilitleyen bir süreç bulunamadı.", {}, language),
                false};
    }
    std::string message;
    for (const auto& part : parts) {
        message += (message.empty() ? "" : " ") + part;
    }
    return {message, !failures.empty() || !spared.empty() || refusal.has_value()};
}

std::string KillStudioViewModel::unlockRefusal(const std::string& path, const UnlockRefusal& refusal) const {
    const std::string why = refusal.reason(language());
    return t("Refusing to unlock '" + path + "': " + why + ". Nothing was signalled.",
             "'" + path + "' kilidi açılmadı: " + why + ". Hiçbir sürece sinyal gönderilmedi.");
}

} // namespace zorv::app
