#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/KillLogEntry.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QLocale>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// An act's short name as the history shows it.
std::string killActionDisplayName(KillAction action, ZorvLanguage language);

struct GuardRuleRow {
    ZorvUUID id;
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    bool operator==(const GuardRuleRow&) const = default;
};

struct GuardListDisplay {
    std::string title;
    std::string count;
    std::optional<std::string> emptyText;
    std::vector<GuardRuleRow> rows;
    std::string removeText;
};
GuardListDisplay makeGuardList(const std::vector<GuardedAppRule>& rules, ZorvLanguage language);

struct KillHistoryRow {
    ZorvUUID id;
    std::string statusSymbol;
    ZorvColor statusColour;
    std::string processName;
    std::string pidText;
    std::string actionBadge; // the act's name in the interface language (the log keeps its raw value)
    std::string detail;
    std::string time;
    bool operator==(const KillHistoryRow&) const = default;
};

struct KillHistoryDisplay {
    std::string title;
    std::string exportText;
    std::string clearText;
    bool buttonsEnabled = false; // Export and Clear, while the log holds anything
    std::optional<std::string> emptyText;
    std::vector<KillHistoryRow> rows; // the newest entries, newest first
};

// The history shows this many of the newest entries; the export carries every entry.
inline constexpr std::size_t killHistoryRowLimit = 60;

KillHistoryDisplay makeKillHistory(const std::vector<KillLogEntry>& logs, ZorvLanguage language,
                                   const QLocale& locale = QLocale::system());

} // namespace zorv::app
