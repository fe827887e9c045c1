#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvAppLogger.hpp"
#include "ZorvKit/Utilities/ZorvLogEntry.hpp"
#include "ZorvKit/Utilities/ZorvReleaseLog.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The version and logs panel's state: the level filter, the listed log entries and release records,
// and whether the log has been copied. The lists change only through the operations below.
class ZorvVersionLogsViewState {
public:
    static constexpr int listedEntryLimit = 120;
    static constexpr int copiedEntryLimit = 250;

    ZorvLogLevel selectedMinLevel = ZorvLogLevel::debug;
    std::vector<ZorvLogEntry> entries;
    // Why the log could not be read at the latest reload (see `ZorvAppLogger::readRecentEntries`).
    std::optional<platform::files::ReadFailure> logFailure;
    std::vector<ZorvReleaseLogRecord> releases;
    bool copiedToast = false;

    // The release records of `appName` in the release log of `resources` (the program's own when
    // none), else `fallback` as given; then the entries.
    void reloadAll(const ZorvAppLogger& logger, const std::string& appName,
                   const std::vector<ZorvReleaseLogRecord>& fallback,
                   const std::optional<std::filesystem::path>& resources = std::nullopt);
    void reloadEntries(const ZorvAppLogger& logger);
    void selectLevel(ZorvLogLevel level, const ZorvAppLogger& logger);
    // The text to put on the clipboard (up to 250 entries at the level, oldest first); marks the copy.
    std::string copyText(const ZorvAppLogger& logger);
    void clear(ZorvAppLogger& logger);

    // The time column of a log row: the 8 characters after the first "T", or the first 8 without one.
    static std::string timeColumn(const std::string& timestamp);
    // What the entry list says in place of entries: that the log cannot be read and why, else that no
    // entry matches the filter.
    std::string emptyEntriesText(ZorvLanguage language) const;
    // "Build <n> · <bump>/<section>" under a release's version.
    static std::string releaseLine(const ZorvReleaseLogRecord& record);
};

} // namespace zorv
