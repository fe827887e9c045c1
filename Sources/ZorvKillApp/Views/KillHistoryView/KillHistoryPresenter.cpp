/*
 * Turns guard rules and kill-log entries into display structs whose texts are already worded, so
 * the view only lays them out. Two functions build one struct per card from their arguments alone
 * and keep nothing between calls. Log rows also pass through helpers that name the act and format
 * the time. An unset emptyText tells the view that the list has rows.
 */
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryPresenter.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <QDateTime>
#include <algorithm>
#include <chrono>

namespace zorv::app {

namespace {

// The time of day in the locale's standard style, with seconds and without the date.
std::string timeOfDay(Date timestamp, const QLocale& locale) {
    // Qt counts its date-times in milliseconds since the epoch, so finer parts of the timestamp
    // are cut off here. The result is then read as local time.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(timestamp.time_since_epoch()).count();
    // The long form is the one with seconds; its time-zone field goes.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // A format such as "HH:mm:ss t" becomes "HH:mm:ss " here, and the trim below drops the space
    // left behind.
    format.remove(QLatin1Char('t'));
    return locale.toString(QDateTime::fromMSecsSinceEpoch(milliseconds).time(), format.trimmed()).toStdString();
}

} // namespace

std::string killActionDisplayName(KillAction action, ZorvLanguage language) {
    // The words of the inspector's action buttons, so a row of the history names the act as the user
    // chose it.
    auto text = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    // There is no default label, so a compiler with switch warnings on can point out an act added
    // without its words.
    switch (action) {
    case KillAction::forceKill:
        return text("Force Kill", "Zorla Öldür");
    case KillAction::killTree:
        return text("Kill Tree", "Ağacı Öldür");
    case KillAction::gracefulQuit:
        return text("Quit", "Nazik Kapat");
    case KillAction::killAndRelaunch:
        return text("Restart", "Yeniden Başlat");
    case KillAction::suspend:
        return text("Pause", "Duraklat");
    case KillAction::resume:
        return text("Resume", "Devam Et");
    case KillAction::adminForceKill:
        return text("Admin Kill", "Yönetici Öldür");
    case KillAction::throttleLowPriority:
        return text("CPU Brake", "CPU Frenle");
    case KillAction::restoreNormalPriority:
        return text("Normal CPU", "Normal CPU");
    case KillAction::repairResetStateAndRelaunch:
        return text("Repair & Open", "Onar & Aç");
    }
    // Reached only by a value that matches no case above; the badge then shows the raw value
    // instead of staying blank.
    return std::string(rawValue(action));
}

GuardListDisplay makeGuardList(const std::vector<GuardedAppRule>& rules, ZorvLanguage language) {
    GuardListDisplay display;
    display.title =
        zorvText("Guard List (Protected Apps)", "Koruma Listesi (Yanlışlıkla Öldürme Kalkanı)", {}, language);
    // Counts the rules themselves, so an empty list shows "0" beside its hint.
    display.count = std::to_string(rules.size());
    display.removeText = zorvText("Remove", "Kaldır", {}, language);
    if (rules.empty()) {
        display.emptyText =
            zorvText("No apps guarded yet. Right-click any important app and choose 'Protect in Guard List'.",
                     "Henüz korunan uygulama yok. Önemli bir uygulamaya sağ tıklayıp 'Koruma Listesine Ekle' "
                     "seçebilirsiniz.",
                     {}, language);
    }
    // Rows keep the order of the rules, and each carries the rule's id so that its Remove button
    // can name the rule to the view model.
    for (const GuardedAppRule& rule : rules) {
        display.rows.push_back({rule.id, rule.displayName, rule.bundleIdentifier});
    }
    return display;
}

KillHistoryDisplay makeKillHistory(const std::vector<KillLogEntry>& logs, ZorvLanguage language,
                                   const QLocale& locale) {
    KillHistoryDisplay display;
    display.title = zorvText("Kill Activity History", "Öldürme İşlem Geçmişi", {}, language);
    display.exportText = zorvText("Export CSV", "CSV Dışa Aktar", {}, language);
    display.clearText = zorvText("Clear", "Temizle", {}, language);
    // Follows the whole log, not the rows shown, because the export and the clearing act on the
    // log.
    display.buttonsEnabled = !logs.empty();
    if (logs.empty()) {
        display.emptyText =
            zorvText("No kill actions logged yet.", "Henüz kayıtlı bir öldürme işlemi yok.", {}, language);
    }
    // Taken from the front, which gives the newest entries only while the log is ordered newest
    // first. With a limit of 60, a log of 200 entries gives 60 rows and a log of 10 gives 10.
    const std::size_t shown = std::min(logs.size(), killHistoryRowLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        const KillLogEntry& entry = logs[i];
        KillHistoryRow row;
        row.id = entry.id;
        // Symbol and colour are both chosen from the same flag, so they have to change together.
        row.statusSymbol = entry.succeeded ? "checkmark.circle.fill" : "exclamationmark.triangle.fill";
        row.statusColour = entry.succeeded ? ZorvGlassTokens::success : ZorvGlassTokens::warning;
        row.processName = entry.processName;
        row.pidText = "PID " + std::to_string(entry.pid);
        row.actionBadge = killActionDisplayName(entry.action, language);
        row.detail = entry.detail;
        row.time = timeOfDay(entry.timestamp, locale);
        display.rows.push_back(std::move(row));
    }
    return display;
}

} // namespace zorv::app
