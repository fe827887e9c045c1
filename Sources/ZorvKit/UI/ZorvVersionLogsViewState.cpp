#include "ZorvKit/UI/ZorvVersionLogsViewState.hpp"

namespace zorv {

void ZorvVersionLogsViewState::reloadAll(const ZorvAppLogger& logger, const std::string& appName,
                                         const std::vector<ZorvReleaseLogRecord>& fallback,
                                         const std::optional<std::filesystem::path>& resources) {
    auto bundled =
        resources ? ZorvReleaseLogReader::loadBundled(appName, *resources) : ZorvReleaseLogReader::loadBundled(appName);
    releases = bundled.empty() ? fallback : std::move(bundled);
    reloadEntries(logger);
}

void ZorvVersionLogsViewState::reloadEntries(const ZorvAppLogger& logger) {
    entries = logger.recentEntries(listedEntryLimit, selectedMinLevel);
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

void ZorvVersionLogsViewState::clear(ZorvAppLogger& logger) {
    logger.clear();
    reloadEntries(logger);
}

std::string ZorvVersionLogsViewState::timeColumn(const std::string& timestamp) {
    const auto t = timestamp.find('T');
    return t == std::string::npos ? timestamp.substr(0, 8) : timestamp.substr(t + 1, 8);
}

std::string ZorvVersionLogsViewState::releaseLine(const ZorvReleaseLogRecord& record) {
    return "Build " + std::to_string(record.toBuild) + " · " + record.bumpKind + "/" + record.section;
}

} // namespace zorv
