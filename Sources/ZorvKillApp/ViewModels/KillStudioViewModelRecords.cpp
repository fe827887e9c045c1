// The studio view model's guard list, settings, kill log, crash reports, and the copy, reveal and
// terminal actions on processes and paths.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <QPointer>
#include <QStandardPaths>
#include <algorithm>
#include <system_error>

namespace zorv::app {

namespace {

// False for an empty path, and also when the lookup itself fails: the error code overload reports
// that instead of throwing.
bool existsOnDisk(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

} // namespace

// MARK: guard list and settings

std::optional<std::string> KillStudioViewModel::protectionNotice() const {
    // Works from the last published problem and doesn't look at the file itself, so the answer is
    // as fresh as the last time stateFileProblem was set.
    const auto& problem = stateFileProblem();
    if (!problem) {
        return std::nullopt;
    }
    const std::string file = store_->storageURL().string();
    return zorvText(
        "The Guard List and Settings cannot be changed: the state file " + file + " cannot be read (it " + *problem +
            "). Until it can, no process it might protect is acted on. Fix the file, or remove it to start "
            "again with an empty guard list.",
        "Koruma listesi ve ayarlar değiştirilemiyor: " + file + " durum dosyası okunamıyor (" + *problem +
            "). Okunabilene dek koruyabileceği hiçbir sürece işlem yapılmaz. Dosyayı düzeltin ya da boş bir "
            "koruma listesiyle yeniden başlamak için silin.",
        {}, language());
}

// The gate that toggleGuard, removeGuardRule and saveSettings pass before they write. True means
// the caller must stop; the user has already been told why by the toast.
bool KillStudioViewModel::refusesProtectionChange() {
    // What the file says now: a file fixed or removed meanwhile takes changes again.
    store_->reload();
    // Has to come before protectionNotice, which reads this value and would otherwise judge by the
    // problem found earlier.
    stateFileProblem.set(store_->protectionProblem());
    if (const auto notice = protectionNotice()) {
        showToast(*notice, true);
        return true;
    }
    return false;
}

bool KillStudioViewModel::isGuarded(const ProcessEntry& process) const {
    const auto& rules = guardedRules();
    return std::any_of(rules.begin(), rules.end(), [&](const GuardedAppRule& rule) { return rule.matches(process); });
}

// Removes a rule if one in the published list matches the process, and adds one if none does.
void KillStudioViewModel::toggleGuard(const ProcessEntry& process) {
    if (refusesProtectionChange()) {
        return;
    }
    for (const auto& rule : guardedRules()) {
        if (rule.matches(process)) {
            // Only the first matching rule goes; another that matches too stays.
            store_->removeGuardRule(rule.id);
            reloadPersistedState();
            showToast(zorvText("Removed " + process.name + " from Guard List",
                               process.name + " koruma listesinden çıkarıldı", {}, language()),
                      false);
            // Without this return the code would run on past the loop and add a new rule for the
            // process just taken off the list.
            return;
        }
    }
    // The executable goes with the names shown: the rule then holds wherever the program runs, also
    // where no display gives it those names (a console, ssh, a timer). For a script that is the
    // interpreter with the script, so one script guarded leaves the interpreter's other scripts alone.
    const bool known = process.executableKnown;
    // With an unknown executable both the path and the script stay empty, and the rule matches
    // without them until recordGuardRuleExecutables can fill them in.
    store_->addGuardRule(GuardedAppRule{ZorvUUID::random(), process.name, process.bundleIdentifier, process.name,
                                        known ? std::optional(process.executablePath) : std::nullopt,
                                        known ? process.scriptPath : std::nullopt});
    reloadPersistedState();
    showToast(zorvText("Protected " + process.name + " in Guard List", process.name + " koruma listesine eklendi", {},
                       language()),
              false);
}

void KillStudioViewModel::removeGuardRule(const ZorvUUID& id) {
    if (refusesProtectionChange()) {
        return;
    }
    store_->removeGuardRule(id);
    reloadPersistedState();
}

// Completes rules that carry no executable path, using the processes in the current snapshot. If
// two processes match a rule and both run /usr/bin/foo with the same script, that path is
// recorded. If one of them runs /opt/foo instead, the rule stays as it is, and a later call can
// try again.
void KillStudioViewModel::recordGuardRuleExecutables() {
    const auto& processes = snapshot().processes;
    bool recorded = false;
    for (const auto& rule : guardedRules()) {
        if (rule.executablePath && !rule.executablePath->empty()) {
            continue;
        }
        // Only a program named beyond doubt: a name another program also carries leaves the rule as it is.
        const ProcessEntry* seen = nullptr;
        bool agree = true;
        for (const auto& process : processes) {
            // Processes skipped here neither supply a path nor count as a disagreement, so another
            // user's program of the same name can't block the recording or be recorded itself.
            if (!process.executableKnown || process.isOwnProcess || !process.isOwnedByCurrentUser ||
                !rule.matches(process)) {
                continue;
            }
            if (seen == nullptr) {
                // Points into the snapshot's list, so that list must stay unchanged until the path
                // and script have been handed to the store below.
                seen = &process;
            } else if (seen->executablePath != process.executablePath || seen->scriptPath != process.scriptPath) {
                agree = false;
                break;
            }
        }
        if (seen != nullptr && agree) {
            store_->recordGuardRuleExecutable(rule.id, seen->executablePath, seen->scriptPath);
            recorded = true;
        }
    }
    // One reload after the loop covers all the recorded rules and keeps the rule list from being
    // refreshed while it is walked. A pass that recorded nothing skips it.
    if (recorded) {
        reloadPersistedState();
    }
}

// Publishes and stores the new settings, then applies those that need action: notifications,
// auto-freeze and polling.
void KillStudioViewModel::saveSettings(const ZorvKillSettings& newSettings) {
    if (refusesProtectionChange()) {
        // The screen shows the settings the file holds, not the refused change.
        reloadPersistedState();
        return;
    }
    // Must be read before settings.set below, or the old value is gone and a switch from off to on
    // can't be told from one that was on already.
    const bool notificationsWereOn = settings().enableDesktopNotifications;
    settings.set(newSettings);
    store_->updateSettings(newSettings);
    if (!notificationsWereOn && newSettings.enableDesktopNotifications) {
        notificationDispatcher_->configureIfPossible(language(), true);
    }
    reconfigureAutoFreeze();
    startPolling(); // a new refresh interval takes effect at once
}

// MARK: kill log

void KillStudioViewModel::clearLogs() {
    // Doesn't pass refusesProtectionChange, which guards changes to the guard list and the
    // settings, not the log.
    store_->clearLogs();
    reloadPersistedState();
    showToast(t("Kill history cleared", "Öldürme geçmişi temizlendi"), false);
}

void KillStudioViewModel::exportLogsCSV() {
    // The CSV text is built before the save panel opens, so the file holds the log as it stood
    // when the export was asked for. The two trailing spaces matter, since the file name is
    // appended directly.
    exportCSV("zorvkill-history.csv", store_->exportLogsCSV(), "Exported CSV to ", "CSV kaydedildi: ");
}

std::filesystem::path KillStudioViewModel::exportFolder() {
    // The user's documents folder when the desktop has one, else the home folder: never wherever a panel
    // was last left (a system folder the user cannot write to).
    std::error_code error;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt can name a documents folder that doesn't exist, hence the check on disk. A failed check
    // counts as no folder and leads to the home folder.
    if (!documents.isEmpty() && std::filesystem::is_directory(documents.toStdString(), error)) {
        return documents.toStdString();
    }
    return platform::paths::home();
}

// Asks for a place, writes the text there and reports the outcome. The two "done" texts are
// prefixes for the English and Turkish toasts. Closing the panel without a choice ends quietly,
// while a failed write shows the system's own error text.
void KillStudioViewModel::exportCSV(const std::string& proposedName, const std::string& text, std::string_view doneEN,
                                    std::string_view doneTR) {
    KillStudioDesktop::FileRequest request;
    request.proposedName = proposedName;
    request.contentType = "text/csv";
    request.initialFolder = exportFolder();
    const auto location = services_->desktop().chooseSaveLocation(request);
    if (!location) {
        return;
    }
    // The condition holds when the returned code is an error; a default code, meaning success,
    // converts to false.
    if (const std::error_code error = platform::files::writeAtomically(*location, text)) {
        showToast(error.message(), true);
        return;
    }
    const std::string fileName = location->filename().string();
    showToast(zorvText(std::string(doneEN) + fileName, std::string(doneTR) + fileName, {}, language()), false);
}

// MARK: crash reports

void KillStudioViewModel::refreshCrashReports(Completion completion) {
    // Set before the job is queued, so the loading state covers the wait for a worker as well as
    // the scan.
    isLoadingCrashReports.set(true);
    // The scan runs on a blocking worker with its own hold on the services, and the view model is
    // touched only back on the main thread, after the null check. If it is gone by then, the
    // reports are dropped and the completion isn't called.
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                completion = std::move(completion)]() mutable {
        auto reports = services->scanCrashReports(crashScanLimit);
        executor->onMain([self, reports = std::move(reports), completion = std::move(completion)] {
            if (!self) {
                return;
            }
            self->crashReports.set(reports);
            self->isLoadingCrashReports.set(false);
            // Called last, so a caller already finds the new reports published and the loading
            // state cleared.
            if (completion) {
                completion();
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

void KillStudioViewModel::inspectCrashReport(const CrashAutopsyReport& report) {
    inspectedCrashTitle.set(report.appName + " \u2014 " + report.fileName);
    // The preview is read during this call, not on a worker; the byte limit handed over is what
    // bounds the work.
    inspectedCrashContent.set(services_->readCrashReportPreview(report.filePath, crashPreviewMaxBytes));
}

void KillStudioViewModel::trashCrashReport(const CrashAutopsyReport& report) {
    // The list is changed only after the move succeeded, so a refused report stays visible.
    if (!services_->trashCrashReport(report.filePath)) {
        showToast(t("System-owned diagnostic reports require the file manager or an administrator to delete.",
                    "Sistem klasöründeki raporlar sadece dosya yöneticisi veya yönetici ile silinebilir."),
                  true);
        return;
    }
    // Edits a copy and publishes it whole, which updates the list without another scan. Entries
    // are compared by id, and a report that is no longer listed simply removes nothing.
    std::vector<CrashAutopsyReport> remaining = crashReports();
    std::erase_if(remaining, [&report](const CrashAutopsyReport& r) { return r.id() == report.id(); });
    crashReports.set(std::move(remaining));
    showToast(t("Moved crash report to Trash.", "Çökme raporu Çöp Kutusuna taşındı."), false);
}

// MARK: reveal, copy and terminal

void KillStudioViewModel::revealInFinder(const ProcessEntry& process) {
    // A process with a bundle path is shown there, and one without it at its executable.
    const std::string path = process.bundlePath.value_or(process.executablePath);
    if (!existsOnDisk(path)) {
        showToast(t("Executable path not found on disk", "Uygulama yolu diskte bulunamadı"), true);
        return;
    }
    revealOrSay(path);
}

// Expects a path its caller has already found on disk. Success is silent; only a failure to show
// the path is reported, by file name alone.
void KillStudioViewModel::revealOrSay(const std::string& path) {
    if (services_->desktop().revealInFileManager(path)) {
        return;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    showToast(zorvText("No file manager could show " + name +
                           ": none answers on the session bus and the desktop opens folders with no application.",
                       name + " hiçbir dosya yöneticisinde gösterilemedi: oturum veri yolunda yanıt veren bir dosya "
                              "yöneticisi yok ve masaüstünde klasörleri açan bir uygulama tanımlı değil.",
                       {}, language()),
              true);
}

void KillStudioViewModel::revealPathInFinder(const std::string& path) {
    if (!existsOnDisk(path)) {
        showToast(t("File not found on disk", "Dosya diskte bulunamadı"), true);
        return;
    }
    revealOrSay(path);
}

void KillStudioViewModel::copyPID(const ProcessEntry& process) {
    services_->desktop().copyText(std::to_string(process.pid));
    const std::string pid = std::to_string(process.pid);
    showToast(zorvText("Copied PID " + pid, "PID " + pid + " kopyalandı", {}, language()), false);
}

void KillStudioViewModel::copyPath(const std::string& text) {
    services_->desktop().copyText(text);
    showToast(t("Path copied to clipboard", "Dosya yolu panoya kopyalandı"), false);
}

void KillStudioViewModel::copyCommandLine(const ProcessEntry& process) {
    const auto& detail = selectedDetail();
    // The inspector's command line is used only if it belongs to this very process and isn't
    // empty. With PID 412 inspected, copying from the row of PID 950 yields that row's executable
    // path instead.
    const bool fromInspector = detail && detail->pid == process.pid && !detail->commandLine.empty();
    services_->desktop().copyText(fromInspector ? detail->commandLine : process.executablePath);
    showToast(t("Command line copied", "Komut satırı kopyalandı"), false);
}

void KillStudioViewModel::openFolderInTerminal(const std::string& path) {
    if (path.empty()) {
        return;
    }
    const std::filesystem::path given(path);
    std::error_code error;
    // A folder opens as itself, anything else through its parent: "/srv/data/a.txt" opens
    // "/srv/data". A path that can't be checked is treated like a file, since the error code
    // overload returns false rather than throwing.
    services_->desktop().openTerminal(std::filesystem::is_directory(given, error) ? given : given.parent_path());
}

} // namespace zorv::app
