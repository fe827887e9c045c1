// The studio view model's listening ports, file locks and the file-manager services. Killing goes
// through `killByPID` and `performAction`, so protection, the kill log and the toasts come from there.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"

#include <QPointer>
#include <algorithm>

namespace zorv::app {

namespace {

bool contains(std::string_view text, std::string_view query) {
    return text.find(query) != std::string_view::npos;
}

// What a file-manager selection names, worked out once per selected item.
struct SelectedItem {
    std::string standardizedPath;
    std::optional<std::string> bundleIdentifier;
    std::string baseName;
    bool isApplication = false; // a desktop entry, this system's form of an application bundle
};

bool matchesSelection(const ProcessEntry& process, const SelectedItem& selected) {
    if (process.bundlePath &&
        platform::files::standardizedPath(*process.bundlePath).string() == selected.standardizedPath) {
        return true;
    }
    if (selected.bundleIdentifier && process.bundleIdentifier &&
        *selected.bundleIdentifier == *process.bundleIdentifier) {
        return true;
    }
    if (selected.isApplication && text::equalsIgnoringCase(selected.baseName, process.name)) {
        return true;
    }
    return process.executablePath == selected.standardizedPath;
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
        auto ports = services->scanListeningPorts(processes);
        // Read at once, so an act on a row reaches the process the scan found and no later one.
        for (auto& port : ports) {
            port.startTime = port.pid > 0 ? services->processStartTime(port.pid).value_or(0) : 0;
        }
        executor->onMain([self, ports = std::move(ports), showsProgress, completion = std::move(completion)] {
            if (!self) {
                return;
            }
            --self->portScansUnderWay_;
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

void KillStudioViewModel::scanLocks(const std::string& path) {
    const std::string trimmedPath = text::trimmed(path);
    if (trimmedPath.empty()) {
        return;
    }
    inspectedLockPath.set(trimmedPath);
    isScanningFileLocks.set(true); // the previous owners stay visible meanwhile
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), trimmedPath,
                processes = snapshot().processes] {
        auto owners = services->scanFileLocks(trimmedPath, processes);
        for (auto& owner : owners) {
            owner.startTime = services->processStartTime(owner.pid).value_or(0);
        }
        executor->onMain([self, owners = std::move(owners)] {
            if (!self) {
                return;
            }
            self->fileLockOwners.set(owners);
            self->isScanningFileLocks.set(false);
            if (owners.empty()) {
                self->showToast(self->t("No running process is holding a lock on this path.",
                                        "Bu dosya/klasörü şu anda kilitleyen bir süreç bulunamadı."),
                                false);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::killPortOwner(const ListeningPortEntry& entry, KillAction action) {
    killByPID({entry.pid, entry.startTime, entry.processName}, action);
    QPointer<KillStudioViewModel> self(this);
    afterDelay(rescanAfterKillDelay, [self] {
        if (self) {
            self->refreshListeningPorts();
        }
    });
}

void KillStudioViewModel::killFileLockOwner(const FileLockOwnerEntry& entry, KillAction action) {
    killByPID({entry.pid, entry.startTime, entry.processName}, action);
    // The inspected path, not the entry's own: for a folder scan they differ.
    QPointer<KillStudioViewModel> self(this);
    afterDelay(rescanAfterKillDelay, [self, path = inspectedLockPath()] {
        if (self) {
            self->scanLocks(path);
        }
    });
}

void KillStudioViewModel::handleFinderForceKillService(const std::vector<std::filesystem::path>& paths) {
    QPointer<KillStudioViewModel> self(this);
    // Matching needs a fresh snapshot.
    refreshNow([self, paths] {
        if (!self) {
            return;
        }
        bool actedOnAny = false;
        for (const auto& path : paths) {
            SelectedItem selected;
            selected.standardizedPath = platform::files::standardizedPath(path).string();
            selected.bundleIdentifier = self->services_->desktop().bundleIdentifierAt(path);
            selected.baseName = path.stem().string();
            selected.isApplication = text::asciiLowercased(path.extension().string()) == ".desktop";
            std::vector<ProcessEntry> matched;
            for (const auto& process : self->snapshot().processes) {
                if (matchesSelection(process, selected)) {
                    matched.push_back(process);
                }
            }
            for (const auto& process : matched) {
                if (!process.isOwnProcess) {
                    self->performAction(KillAction::killTree, process, false);
                    actedOnAny = true;
                }
            }
        }
        if (!actedOnAny) {
            self->showToast(self->t("Selected app is not currently running.", "Seçili uygulama şu anda çalışmıyor."),
                            false);
        }
    });
}

void KillStudioViewModel::handleFinderUnlockFileService(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> given;
    for (const auto& path : paths) {
        given.push_back(path.string());
    }
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                given = std::move(given)] {
        std::set<std::int32_t> holderIDs;
        // Every process holds /dev/null and works in the system's folders: ending them all would end the
        // system or the session, so such a path is refused and nothing that holds it is looked for.
        std::optional<std::pair<std::string, platform::host::SharedItem>> refused;
        for (const auto& path : given) {
            if (const auto shared = services->sharedItemAt(path)) {
                refused = refused.value_or(std::pair(path, *shared));
                continue;
            }
            const auto found = services->processesLockingPath(path);
            holderIDs.insert(found.begin(), found.end());
        }
        // Each holder as it is now, so the kill reaches that process and no later one under its id.
        std::vector<ProcessIdentity> holders;
        for (const std::int32_t pid : holderIDs) {
            if (const auto live = pid > 1 ? services->readProcess(pid) : std::nullopt) {
                holders.push_back(ProcessIdentity::of(*live));
            }
        }
        executor->onMain([self, holders = std::move(holders), refused = std::move(refused)] {
            if (!self) {
                return;
            }
            const std::int32_t own = self->services_->ownPID();
            bool actedOnAny = false;
            for (const ProcessIdentity& holder : holders) {
                if (holder.pid != own) {
                    self->killByPID(holder, KillAction::forceKill);
                    actedOnAny = true;
                }
            }
            if (refused) {
                self->showToast(self->sharedItemRefusal(refused->first, refused->second), true);
            } else if (!actedOnAny) {
                self->showToast(self->t("No process is currently locking the selected file(s).",
                                        "Seçili dosyaları şu anda kilitleyen bir süreç bulunamadı."),
                                false);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

std::string KillStudioViewModel::sharedItemRefusal(const std::string& path, platform::host::SharedItem kind) const {
    const std::string why = sharedItemReason(kind, language());
    return t("Refusing to unlock '" + path + "': " + why + ". Nothing was signalled.",
             "'" + path + "' kilidi açılmadı: " + why + ". Hiçbir sürece sinyal gönderilmedi.");
}

} // namespace zorv::app
