// The studio view model's usage-analytics operations over the core's usage history.
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include "ZorvKillCore/Services/ResourceUsageHistoryStore.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QPointer>

namespace zorv::app {

// The range, focus and process list are copied here, on the calling thread, so changes made while
// the worker builds do not reach this report.
void KillStudioViewModel::rebuildAnalyticsReport() {
    // Builds are neither merged nor cancelled: the last to finish is the one shown.
    auto job = [services = services_, executor = &executor_, self = QPointer<KillStudioViewModel>(this),
                range = analyticsRange(), focus = analyticsFocus(), processes = snapshot().processes] {
        ResourceUsageReport report = services->buildUsageReport(range, focus, processes, services->now());
        executor->onMain([self, report = std::move(report)] {
            if (self) {
                self->analyticsReport.set(report);
            }
        });
    };
    executor_.background(WorkPool::blocking, std::move(job));
}

// Keeps the apps whose name, bundle identifier or path contains the query, ignoring case. A blank
// query, or one of spaces only, returns every app.
std::vector<AppUsageSummary> KillStudioViewModel::filteredAnalyticsApps() const {
    const std::string query = text::lowercased(text::trimmed(analyticsSearchQuery()));
    if (query.empty()) {
        return analyticsReport().apps;
    }
    // Only the field needs lowering here, since the query was lowered and trimmed once above.
    const auto has = [&query](std::string_view field) {
        return text::lowercased(field).find(query) != std::string::npos;
    };
    std::vector<AppUsageSummary> result;
    for (const auto& app : analyticsReport().apps) {
        if (has(app.displayName) || (app.bundleIdentifier && has(*app.bundleIdentifier)) || has(app.primaryPath)) {
            result.push_back(app);
        }
    }
    return result;
}

// Matches by the logical app key, so all listed processes of one app are hit together. The app's
// own processes are passed over even if the key is theirs.
void KillStudioViewModel::killAllProcessesForAnalyticsApp(const AppUsageSummary& app, KillAction action) {
    std::vector<ProcessEntry> targets;
    for (const auto& process : snapshot().processes) {
        if (!process.isOwnProcess && process.logicalAppKey() == app.appKey) {
            targets.push_back(process);
        }
    }
    if (targets.empty()) {
        showToast(zorvText(app.displayName + " is not currently running.", app.displayName + " şu anda çalışmıyor.", {},
                           language()),
                  false);
        return;
    }
    // Goes directly to `performActions`, without the confirmation step in `requestAction`.
    performActions(action, std::move(targets));
}

void KillStudioViewModel::clearAnalyticsHistory() {
    services_->clearUsageHistory();
    // Must follow the clearing: a report built earlier would still hold the old history and stay
    // on screen.
    rebuildAnalyticsReport();
    showToast(t("24-hour resource usage history cleared.", "24 saatlik kullanım geçmişi sıfırlandı."), false);
}

void KillStudioViewModel::exportAnalyticsCSV() {
    // The report as shown, every app and no search filter.
    exportCSV("zorvkill-usage-" + std::string(rawValue(analyticsRange())) + ".csv",
              ResourceUsageHistoryStore::exportReportCSV(analyticsReport()), "Exported usage CSV to ",
              "Kullanım CSV kaydedildi: ");
}

} // namespace zorv::app
