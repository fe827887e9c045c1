/*
 * Turns crash reports, and the raw text of one report, into display structs whose labels are
 * already worded in the chosen language. makeCrashAutopsyCard fills the title and button texts
 * first, then either sets the empty text and returns or builds one row per report up to the row
 * limit. makeCrashRawSheet does the same kind of work for the sheet that shows one report. No
 * state is kept between calls, so a change of language or reports means building the display
 * again.
 */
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

// Goes through whole milliseconds since the epoch, the unit QDateTime takes, so finer fractions
// are dropped. The moment is shown in the system's time zone; the locale only decides how date and
// time are written.
std::string shortDateAndTime(Date timestamp, const QLocale& locale) {
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(timestamp.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(milliseconds);
    return (locale.toString(local.date(), QLocale::ShortFormat) + " " +
            locale.toString(local.time(), QLocale::ShortFormat))
        .toStdString();
}

// Names every place the scan read: systemd-coredump's records (when it is installed) and the report
// folders. Without systemd-coredump a crash leaves nothing behind, which the text says with the
// package to install.
std::string emptyCardText(const std::vector<std::string>& reportFolders, bool readsCrashDumps, ZorvLanguage language) {
    // Joins the folders as a sentence would: one stands alone, two read "a and b", three read "a,
    // b and c". The test for the first index comes before the test for the last, because a single
    // folder is both and must get no separator.
    std::string folders;
    for (std::size_t i = 0; i < reportFolders.size(); ++i) {
        folders += (i == 0                          ? ""
                    : i + 1 == reportFolders.size() ? (language == ZorvLanguage::tr ? " ve " : " and ")
                                                    : ", ") +
                   reportFolders[i];
    }
    // An empty folder list needs its own sentence here, or the text would end in "or in ." with
    // nothing named.
    if (readsCrashDumps) {
        return folders.empty()
                   ? zorvText("No crash or hang reports found in systemd-coredump's records.",
                              "systemd-coredump kayıtlarında çökme veya donma raporu bulunamadı.", {}, language)
                   : zorvText("No crash or hang reports found in systemd-coredump's records or in " + folders + ".",
                              "systemd-coredump kayıtlarında ve " + folders +
                                  " içinde çökme veya donma raporu bulunamadı.",
                              {}, language);
    }
    const std::string missing =
        zorvText("systemd-coredump is not installed, so crashed programs leave no report to find "
                 "(sudo apt install systemd-coredump).",
                 "systemd-coredump kurulu değil, bu yüzden çöken programlar bulunacak bir rapor bırakmıyor "
                 "(sudo apt install systemd-coredump).",
                 {}, language);
    if (folders.empty()) {
        return missing;
    }
    // Both languages end this sentence with a space because the text about the missing package is
    // appended directly.
    return zorvText("No crash or hang reports found in " + folders + ". ",
                    folders + " içinde çökme veya donma raporu bulunamadı. ", {}, language) +
           missing;
}

} // namespace

CrashKindBadge crashKindBadge(CrashReportKind kind) {
    // There is no default label, so a compiler that checks enum switches can point out a newly
    // added kind. The diagnostic case leaves the switch and shares the final return, which also
    // gives any unlisted value a badge.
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
    // Counted before the row limit applies: with 40 reports the title says (40) while 25 rows are
    // built.
    const std::string count = std::to_string(inputs.reports.size());
    display.title = zorvText("Crash & Hang Autopsy Center (" + count + ")",
                             "Çökme & Donma Otopsi Merkezi (" + count + ")", {}, language);
    display.rescanText = zorvText("Rescan", "Yenile", {}, language);
    display.showsSpinner = inputs.isLoading;
    display.inspectHelp = zorvText("Inspect raw report", "Ham raporu incele", {}, language);
    display.revealHelp = zorvText("Show in File Manager", "Dosya Yöneticisinde Göster", {}, language);
    display.trashHelp = zorvText("Move to Trash", "Çöp Kutusuna Taşı", {}, language);
    // The labels above are set before this return, so a card without reports still has its title
    // and button texts. emptyText stays unset whenever there are rows.
    if (inputs.reports.empty()) {
        display.emptyText = emptyCardText(inputs.reportFolders, inputs.readsCrashDumps, language);
        return display;
    }
    // Takes the reports from the front in the order given and does not sort, so the caller must
    // pass the newest first for those to be the ones shown. With 40 reports 25 get rows, with 3
    // all 3 do.
    const std::size_t shown = std::min(inputs.reports.size(), crashCardRowLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        const CrashAutopsyReport& report = inputs.reports[i];
        CrashReportRow row;
        row.id = report.id();
        row.badge = crashKindBadge(report.kind);
        row.appName = report.appName;
        row.exceptionCode = report.exceptionCode;
        // A report that names no thread leaves the field unset, so no lone bullet appears.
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

// Missing title and missing content are handled separately: the title falls back to a fixed text
// that is the same in both languages, the content to an empty string.
CrashRawSheetDisplay makeCrashRawSheet(const std::optional<std::string>& title,
                                       const std::optional<std::string>& content, ZorvLanguage language) {
    CrashRawSheetDisplay display;
    display.title = title.value_or("Crash Log");
    display.content = content.value_or(std::string());
    // Tests whether content is present, not whether it has any length: an empty report still gets
    // the Copy label, and only absent content leaves it unset.
    if (content) {
        display.copyText = zorvText("Copy", "Kopyala", {}, language);
    }
    display.closeText = zorvText("Close", "Kapat", {}, language);
    return display;
}

} // namespace zorv::app
