// The studio view model's startup-item operations over the core's startup service: autostart
// entries and systemd units, as the service lists them.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/ViewModels/ShownOrder.hpp"

#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QPointer>
#include <algorithm>
#include <system_error>

namespace zorv::app {

namespace {

// Loads, filters and changes the startup items the studio lists. Operations that may be slow run
// as jobs on the blocking pool, through a copy of the services handle, and post their result to
// the main thread, where the view model is checked for being alive before its properties or toasts
// are touched. Changes are not patched into the shown list: toggling, adding, trashing and
// launching each end in a plain reload that reads the items again. Filtering works on the loaded
// list and leaves it unchanged.
bool keepsCategory(StartupCategoryFilter filter, const StartupItem& item) {
    switch (filter) {
    case StartupCategoryFilter::all:
        return true;
    case StartupCategoryFilter::loginApps:
        return item.kind == StartupItemKind::loginApp || item.kind == StartupItemKind::smLoginHelper;
    case StartupCategoryFilter::userAgents:
        return item.kind == StartupItemKind::userAgent;
    case StartupCategoryFilter::systemServices:
        return item.kind == StartupItemKind::globalAgent || item.kind == StartupItemKind::systemDaemon;
    case StartupCategoryFilter::enabledOnly:
        return item.isEnabled;
    case StartupCategoryFilter::disabledOnly:
        return !item.isEnabled;
    case StartupCategoryFilter::brokenOnly:
        return item.isExecutableMissing;
    }
    // Reached only by a value outside the named filters, which then hides nothing.
    return true;
}

// The query must already be lowercased, as filteredStartupItems does, because only the fields are
// lowercased here: "Sync" would match nothing, "sync" finds "Sync Agent". An absent optional field
// simply does not match.
bool matchesQuery(const StartupItem& item, const std::string& query) {
    const auto has = [&query](std::string_view field) {
        return text::lowercased(field).find(query) != std::string::npos;
    };
    return has(item.displayName) || has(item.label) || (item.developerName && has(*item.developerName)) ||
           (item.executablePath && has(*item.executablePath)) || (item.plistPath && has(*item.plistPath));
}

} // namespace

// While the order is held, loads go through inShownOrder instead of taking the service's order.
// Releasing the hold sorts the list already loaded, without reading the items again.
void KillStudioViewModel::holdStartupOrder(bool held) {
    if (startupOrderHeld_ == held) {
        return;
    }
    startupOrderHeld_ = held;
    if (held) {
        return;
    }
    std::vector<StartupItem> sorted = startupItems();
    StartupItemsService::sortItems(sorted);
    // Published only if sorting moved something, so releasing the hold on a sorted list notifies
    // nobody.
    if (sorted != startupItems()) {
        startupItems.set(std::move(sorted));
    }
}

// Drops the shortfall text, so callers of this form learn only that the load has finished.
void KillStudioViewModel::refreshStartupItems(bool includeBTM, Completion completion) {
    loadStartupItems(includeBTM, [completion = std::move(completion)](const std::string&) {
        if (completion) {
            completion();
        }
    });
}

void KillStudioViewModel::loadStartupItems(bool includeBTM, std::function<void(const std::string&)> completion) {
    isLoadingStartupItems.set(true);
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), includeBTM,
                completion = std::move(completion)]() mutable {
        // Only the deep load fills this in; after a plain load the completion receives an empty
        // text.
        std::string shortfall;
        auto items = includeBTM ? services->loadStartupItemsDeep(shortfall) : services->loadStartupItems(false);
        // Read at once, so a kill from the item reaches the process the list showed and no later one.
        for (auto& item : items) {
            if (item.runningPID) {
                // A start time that cannot be read becomes 0, and killStartupItemInstance later
                // passes this value on together with the pid.
                item.runningStartTime = services->processStartTime(*item.runningPID).value_or(0);
            }
        }
        executor->onMain([self, includeBTM, items = std::move(items), shortfall = std::move(shortfall),
                          completion = std::move(completion)] {
            if (!self) {
                return;
            }
            // With the order held, the ids of the list on screen decide the placing, so a refresh
            // does not shuffle rows under the user.
            self->startupItems.set(
                self->startupOrderHeld_
                    ? inShownOrder(self->startupItems(), items, [](const StartupItem& item) { return item.id; })
                    : items);
            if (includeBTM) {
                self->didIncludeBTMScan.set(true); // a later plain load never sets it back
            }
            // The completion comes last, after the new items and the cleared loading flag, so it
            // can read the finished state; the deep scan takes its item count from there.
            self->isLoadingStartupItems.set(false);
            if (completion) {
                completion(shortfall);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::runDeepBTMStartupScan() {
    services_->log(
        ZorvLogLevel::info,
        "User initiated opt-in deep startup scan (boot units, default autostart folder, @reboot crontab lines)");
    QPointer<KillStudioViewModel> self(this);
    loadStartupItems(true, [self](const std::string& shortfall) {
        if (!self) {
            return;
        }
        const std::string count = std::to_string(self->startupItems().size());
        std::string message =
            zorvText("Completed the deep startup scan (" + count + " startup items).",
                     "Derin başlangıç taraması tamamlandı (" + count + " başlangıç öğesi).", {}, self->language());
        // What the scan could not read is said with its count, so the count never claims more than was read.
        if (!shortfall.empty()) {
            message += " " + shortfall;
        }
        self->showToast(message, false);
    });
}

// The item's id stays in togglingStartupItemIDs from here until the result is back on the main
// thread. That blocks a second change of the same item, while other items can be toggled at the
// same time.
void KillStudioViewModel::toggleStartupItem(const StartupItem& item, bool enabled) {
    if (togglingStartupItemIDs().count(item.id) != 0) {
        return; // the first change is still in flight
    }
    // The set is copied, changed and set as a whole, so that the change goes through the property.
    std::set<std::string> toggling = togglingStartupItemIDs();
    toggling.insert(item.id);
    togglingStartupItemIDs.set(std::move(toggling));
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), item,
                enabled] {
        const StartupToggleResult result = services->setStartupItemEnabled(enabled, item);
        // An item only the desktop's settings change sends the user there, and the toast says what opened.
        std::optional<KillStudioDesktop::OpenedStartupSettings> opened;
        if (result.openSystemSettingsHint) {
            opened = services->desktop().openStartupSettings();
        }
        executor->onMain([self, id = item.id, result, opened] {
            if (!self) {
                return;
            }
            // Read afresh rather than captured at the start, since other toggles may have begun or
            // ended meanwhile: with A and B in flight, A's result removes A and leaves B marked.
            std::set<std::string> remaining = self->togglingStartupItemIDs();
            remaining.erase(id);
            self->togglingStartupItemIDs.set(std::move(remaining));
            if (opened) {
                // The service's reason first, then what really opened (or that nothing could).
                const auto [report, failed] = self->startupSettingsReport(*opened);
                // Shown as an error if either part failed: the change itself, or the opening of
                // the settings.
                self->showToast(result.message + " " + report, !result.succeeded || failed);
            } else {
                self->showToast(result.message, !result.succeeded);
            }
            // The toggling mark is already gone by now; the list itself catches up with the change
            // only at this delayed reload.
            self->afterDelay(refreshAfterActionDelay, [self] {
                if (self) {
                    self->refreshStartupItems(false);
                }
            });
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::openLoginItemsSystemSettings() {
    // Learning whether the folder opener found a program for the folder takes a moment: off the GUI thread.
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this)] {
        const auto opened = services->desktop().openStartupSettings();
        executor->onMain([self, opened] {
            if (!self) {
                return;
            }
            const auto [message, failed] = self->startupSettingsReport(opened);
            self->showToast(message, failed);
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

// Returns the toast text and whether it reports a failure, ready for showToast. Only the case
// where nothing could be opened counts as a failure.
std::pair<std::string, bool>
KillStudioViewModel::startupSettingsReport(const KillStudioDesktop::OpenedStartupSettings& opened) const {
    using Kind = KillStudioDesktop::OpenedStartupSettings::Kind;
    const std::string& name = opened.name;
    switch (opened.kind) {
    case Kind::startupTool:
        return {zorvText("Opened the desktop's startup settings (" + name + ").",
                         "Masaüstünün başlangıç ayarları açıldı (" + name + ").", {}, language()),
                false};
    case Kind::settingsApplication:
        return {zorvText("Opened the desktop's settings (" + name + "); its startup page lists these items.",
                         "Masaüstünün ayarları açıldı (" + name + "); bu öğeler başlangıç sayfasında listelenir.", {},
                         language()),
                false};
    case Kind::autostartFolder:
        // With a known opener the text can say the folder was opened in it; without one it claims
        // only that the file manager was asked.
        if (!opened.opener.empty()) {
            const std::string& opener = opened.opener;
            return {zorvText("Opened your autostart folder (" + name + ") in " + opener + ".",
                             "Otomatik başlatma klasörünüz (" + name + ") " + opener + " ile açıldı.", {}, language()),
                    false};
        }
        return {zorvText("Asked the file manager to open your autostart folder (" + name + ").",
                         "Dosya yöneticisinden otomatik başlatma klasörünüzü açması istendi (" + name + ").", {},
                         language()),
                false};
    case Kind::none:
        break;
    }
    return {t("This desktop has no startup settings, settings application or file manager to open.",
              "Bu masaüstünde açılacak bir başlangıç ayarları aracı, ayarlar uygulaması veya dosya yöneticisi yok."),
            true};
}

void KillStudioViewModel::promptAddLoginApp() {
    KillStudioDesktop::FileRequest request;
    request.title = t("Choose Application to Open at Login", "Oturum Açılışında Başlatılacak Uygulamayı Seçin");
    request.confirmLabel = t("Add to Login", "Açılışa Ekle");
    request.initialFolder = "/usr/share/applications";
    const auto chosen = services_->desktop().chooseOpenLocation(request);
    // Cancelling the dialog changes nothing and shows no toast.
    if (!chosen) {
        return;
    }
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                application = *chosen] {
        const StartupToggleResult result = services->addLoginApp(application);
        executor->onMain([self, result] {
            if (self) {
                self->showToast(result.message, !result.succeeded);
                self->refreshStartupItems(false);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

// The job holds a copy of the item, so the caller's reference may end before it runs. The reload
// follows on failure too, which brings the list back in line with what is on disk.
void KillStudioViewModel::removeStartupItemToTrash(const StartupItem& item) {
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), item] {
        const StartupToggleResult result = services->moveStartupItemToTrash(item);
        executor->onMain([self, result] {
            if (self) {
                self->showToast(result.message, !result.succeeded);
                self->refreshStartupItems(false);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::inspectStartupPlist(const StartupItem& item) {
    // An item without a file leaves the title and content of the last inspected one as they are.
    if (!item.plistPath) {
        return;
    }
    // For an item "Sync" with the file /a/b/sync.desktop the title reads "Sync — sync.desktop".
    inspectedPlistTitle.set(item.displayName + " \u2014 " + std::filesystem::path(*item.plistPath).filename().string());
    inspectedPlistContent.set(services_->readStartupFilePreview(*item.plistPath));
}

void KillStudioViewModel::launchStartupAppNow(const StartupItem& item) {
    std::error_code error;
    // The error_code overload does not throw: a path that cannot be checked counts as missing and
    // ends in the same toast.
    if (!item.executablePath || !std::filesystem::exists(*item.executablePath, error)) {
        showToast(t("Executable file not found on disk.", "Çalıştırılabilir dosya diskte bulunamadı."), true);
        return;
    }
    // An autostart entry or a service unit is started the way its session or the machine starts it, and the
    // outcome is reported once known; anything else (a plain program) is shown in the file manager instead.
    if (!StartupItemsService::canLaunchNow(item)) {
        revealPathInFinder(*item.executablePath);
        return;
    }
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this), item] {
        const StartupToggleResult result = services->launchStartupItem(item);
        executor->onMain([self, result] {
            if (!self) {
                return;
            }
            self->showToast(result.message, !result.succeeded);
            // The item's running state changes with a launch.
            self->afterDelay(refreshAfterActionDelay, [self] {
                if (self) {
                    self->refreshStartupItems(false);
                }
            });
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

// Trims and lowercases the query once, as matchesQuery expects. An item must pass both the
// category and the search, and the loaded order is kept: " Sync " under disabledOnly gives the
// disabled items with "sync" in some searched field. A query of blanks only leaves the category
// alone to decide.
std::vector<StartupItem> KillStudioViewModel::filteredStartupItems() const {
    const std::string query = text::lowercased(text::trimmed(startupSearchQuery()));
    std::vector<StartupItem> result;
    for (const auto& item : startupItems()) {
        if (keepsCategory(startupCategoryFilter(), item) && (query.empty() || matchesQuery(item, query))) {
            result.push_back(item);
        }
    }
    return result;
}

// Counts over all loaded items, whatever category or search is set, so it can exceed the number of
// rows shown.
std::int64_t KillStudioViewModel::enabledStartupCount() const {
    const auto& items = startupItems();
    return std::count_if(items.begin(), items.end(), [](const StartupItem& item) { return item.isEnabled; });
}

// Since the work cannot be called off, it may run after the view model is gone; callers capture a
// QPointer and check it first.
void KillStudioViewModel::afterDelay(std::chrono::milliseconds delay, Completion work) {
    // Not kept as a cancellable timer: the work runs whatever happens in between, as the screens expect.
    executor_.after(delay, std::move(work));
}

} // namespace zorv::app
