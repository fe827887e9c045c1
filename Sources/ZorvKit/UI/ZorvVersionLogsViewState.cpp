/*
 * Holds what the version and logs panel shows, apart from any widget. Each operation reads through
 * the logger it is given and replaces the stored lists whole, so the panel must redraw after
 * calling one.
 */
#include "ZorvKit/UI/ZorvVersionLogsViewState.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv {

void ZorvVersionLogsViewState::reloadAll(const ZorvAppLogger& logger, const std::string& appName,
                                         const std::vector<ZorvReleaseLogRecord>& fallback,
                                         const std::optional<std::filesystem::path>& resources) {
    // An unset folder selects the overload that finds the program's own resources.
    auto bundled =
        resources ? ZorvReleaseLogReader::loadBundled(appName, *resources) : ZorvReleaseLogReader::loadBundled(appName);
    // Bundled and fallback records are not merged: one bundled record is enough to leave the
    // fallback out. The fallback is copied, so the caller can pass it again at the next reload.
    releases = bundled.empty() ? fallback : std::move(bundled);
    reloadEntries(logger);
}

// Entries and failure come from the same reading and are replaced together, so an earlier failure
// does not linger beside newer entries.
void ZorvVersionLogsViewState::reloadEntries(const ZorvAppLogger& logger) {
    auto reading = logger.readRecentEntries(listedEntryLimit, selectedMinLevel);
    entries = std::move(reading.entries);
    logFailure = std::move(reading.failure);
}

std::string ZorvVersionLogsViewState::emptyEntriesText(ZorvLanguage language) const {
    if (!logFailure) {
        return zorvText("No runtime log entries match the filter yet.", "Filtreye uyan çalışma logu henüz yok.", {},
                        language);
    }
    if (logFailure->notRegularFile) {
        return zorvText("The runtime log cannot be read: it is not a regular file (a pipe, socket, device or folder).",
                        "Çalışma logu okunamıyor: normal bir dosya değil (bir boru, soket, aygıt ya da klasör).", {},
                        language);
    }
    // The error's own message is inserted as it comes in either language, as in "The runtime log
    // cannot be read: Permission denied."
    const std::string why = logFailure->error.message();
    return zorvText("The runtime log cannot be read: " + why + ".", "Çalışma logu okunamıyor: " + why + ".", {},
                    language);
}

void ZorvVersionLogsViewState::selectLevel(ZorvLogLevel level, const ZorvAppLogger& logger) {
    selectedMinLevel = level;
    reloadEntries(logger);
}

std::string ZorvVersionLogsViewState::copyText(const ZorvAppLogger& logger) {
    std::string text = logger.exportPlainText(copiedEntryLimit, selectedMinLevel);
    copiedToast = true;
    return text;
}

// Rereads the log instead of just emptying the list, so a failure to read it shows up too.
void ZorvVersionLogsViewState::clear(ZorvAppLogger& logger) {
    logger.clear();
    reloadEntries(logger);
}

// "dayT14:07:33Z" has its T at index 3, so 8 characters from index 4 give "14:07:33". A shorter
// text yields what there is, and a T at the very end yields an empty string.
std::string ZorvVersionLogsViewState::timeColumn(const std::string& timestamp) {
    const auto t = timestamp.find('T');
    return t == std::string::npos ? timestamp.substr(0, 8) : timestamp.substr(t + 1, 8);
}

// Build 42 with bump "minor" and section "Added" gives "Build 42 · minor/Added", the same in both
// languages.
std::string ZorvVersionLogsViewState::releaseLine(const ZorvReleaseLogRecord& record) {
    return "Build " + std::to_string(record.toBuild) + " · " + record.bumpKind + "/" + record.section;
}

} // namespace zorv
