#pragma once

#include "ZorvKillCore/Models/CrashAutopsyReport.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QLocale>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// The fixed badge of a report kind, the same in every language.
struct CrashKindBadge {
    std::string text;
    ZorvColor colour;
    bool operator==(const CrashKindBadge&) const = default;
};
CrashKindBadge crashKindBadge(CrashReportKind kind);

// One report row of the autopsy card. Only the user's own reports offer the Trash.
struct CrashReportRow {
    std::string id;
    CrashKindBadge badge;
    std::string appName;
    std::string exceptionCode;
    std::optional<std::string> faultingThread; // "• " and the thread, when the report names one
    std::string explanation;
    std::string timestamp;
    std::string size;
    std::string fileName;
    bool offersTrash = false;
    bool operator==(const CrashReportRow&) const = default;
};

struct CrashAutopsyCardDisplay {
    std::string title; // counts every report, also those without a row
    std::string rescanText;
    bool showsSpinner = false;
    std::vector<CrashReportRow> rows;
    std::optional<std::string> emptyText;
    std::string inspectHelp;
    std::string revealHelp;
    std::string trashHelp;
};

struct CrashAutopsyCardInputs {
    std::vector<CrashAutopsyReport> reports;
    // The folders the reports are read from, as the screens show paths ("~/..."); the empty list names
    // them.
    std::vector<std::string> reportFolders;
    // Whether systemd-coredump's records are read too; without them the empty list says that crashed
    // programs leave nothing to find.
    bool readsCrashDumps = false;
    bool isLoading = false;
    ZorvLanguage language = ZorvLanguage::en;
    QLocale locale = QLocale::system();
};

// The newest reports get rows, at most this many.
inline constexpr std::size_t crashCardRowLimit = 25;

CrashAutopsyCardDisplay makeCrashAutopsyCard(const CrashAutopsyCardInputs& inputs);

// The raw report sheet: its title ("Crash Log" without one), the text shown, and Copy only while
// there is content.
struct CrashRawSheetDisplay {
    std::string title;
    std::string content;
    std::optional<std::string> copyText;
    std::string closeText;
    bool operator==(const CrashRawSheetDisplay&) const = default;
};
CrashRawSheetDisplay makeCrashRawSheet(const std::optional<std::string>& title,
                                       const std::optional<std::string>& content, ZorvLanguage language);

} // namespace zorv::app
