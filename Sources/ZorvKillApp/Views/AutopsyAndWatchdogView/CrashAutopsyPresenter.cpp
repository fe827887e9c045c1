#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashAutopsyPresenter.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <QDateTime>
#include <algorithm>
#include <chrono>

namespace zorv::app {

namespace {

// The two badge colours the glass tokens do not name: out-of-memory violet and diagnostic blue.
constexpr ZorvColor outOfMemoryViolet = ZorvColor::fromHex(0xA98BFF);
constexpr ZorvColor diagnosticBlue = ZorvColor::fromHex(0x7CA4FF);

std::string shortDateAndTime(Date timestamp, const QLocale& locale) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(timestamp.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
    return (locale.toString(local.date(), QLocale::ShortFormat) + " " +
            locale.toString(local.time(), QLocale::ShortFormat))
        .toStdString();
}

} // namespace

CrashKindBadge crashKindBadge(CrashReportKind kind) {
    switch (kind) {
    case CrashReportKind::crash:
        return {"CRASH", ZorvGlassTokens::danger};
    case CrashReportKind::hang:
        return {"HANG", ZorvGlassTokens::danger};
    case CrashReportKind::cpuResource:
        return {"CPU", ZorvGlassTokens::warning};
    case CrashReportKind::jetsamMemory:
        return {"OOM", outOfMemoryViolet};
    case CrashReportKind::diagnostic:
        break;
    }
    return {"DIAG", diagnosticBlue};
}

CrashAutopsyCardDisplay makeCrashAutopsyCard(const CrashAutopsyCardInputs& inputs) {
    const ZorvLanguage language = inputs.language;
    CrashAutopsyCardDisplay display;
    const std::string count = std::to_string(inputs.reports.size());
    display.title = zorvText("Crash & Hang Autopsy Center (" + count + ")",
                             "Çökme & Donma Otopsi Merkezi (" + count + ")", {}, language);
    display.rescanText = zorvText("Rescan", "Yenile", {}, language);
    display.showsSpinner = inputs.isLoading;
    display.inspectHelp = zorvText("Inspect raw report", "Ham raporu incele", {}, language);
    display.revealHelp = zorvText("Show in File Manager", "Dosya Yöneticisinde Göster", {}, language);
    display.trashHelp = zorvText("Move to Trash", "Çöp Kutusuna Taşı", {}, language);
    if (inputs.reports.empty()) {
        std::string folders;
        for (const std::string& folder : inputs.reportFolders) {
            folders += (folders.empty() ? "" : ", ") + folder;
        }
        display.emptyText =
            folders.empty()
                ? zorvText("No crash or hang diagnostic reports found in the DiagnosticReports folders.",
                           "DiagnosticReports klasörlerinde çökme veya donma raporu bulunamadı.", {}, language)
                : zorvText("No crash or hang diagnostic reports found in " + folders + ".",
                           folders + " içinde çökme veya donma raporu bulunamadı.", {}, language);
        return display;
    }
    const std::size_t shown = std::min(inputs.reports.size(), crashCardRowLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        const CrashAutopsyReport& report = inputs.reports[i];
        CrashReportRow row;
        row.id = report.id();
        row.badge = crashKindBadge(report.kind);
        row.appName = report.appName;
        row.exceptionCode = report.exceptionCode;
        if (report.faultingThread) {
            row.faultingThread = "\u2022 " + *report.faultingThread;
        }
        row.explanation = zorvText(report.humanSummaryEN, report.humanSummaryTR, {}, language);
        row.timestamp = shortDateAndTime(report.timestamp, inputs.locale);
        row.size = ZorvByteFormatter::format(report.fileSizeBytes);
        row.fileName = report.fileName;
        row.offersTrash = report.isUserOwnedFile;
        display.rows.push_back(std::move(row));
    }
    return display;
}

CrashRawSheetDisplay makeCrashRawSheet(const std::optional<std::string>& title,
                                       const std::optional<std::string>& content, ZorvLanguage language) {
    CrashRawSheetDisplay display;
    display.title = title.value_or("Crash Log");
    display.content = content.value_or(std::string());
    if (content) {
        display.copyText = zorvText("Copy", "Kopyala", {}, language);
    }
    display.closeText = zorvText("Close", "Kapat", {}, language);
    return display;
}

} // namespace zorv::app
