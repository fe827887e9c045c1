#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// One version transition of one of the maker's apps, with its summary and detail lines in English
// and optionally in other interface languages (keyed by language code).
struct ZorvReleaseLogRecord {
    std::string timestamp;
    std::string app;
    std::string fromVersion = "0.0.0";
    std::string toVersion = "1.0.0";
    std::int64_t fromBuild = 0;
    std::int64_t toBuild = 100;
    std::string bumpKind = "patch";
    std::string section = "Changed";
    std::string summary;
    std::vector<std::string> details;
    std::map<std::string, std::string> summaryI18n;
    std::map<std::string, std::vector<std::string>> detailsI18n;
    std::string gitCommit;

    bool operator==(const ZorvReleaseLogRecord&) const = default;

    // timestamp-app-toVersion-toBuild: the record's identity in lists.
    std::string id() const;
    // The date part of the timestamp: its first 10 characters, or all of a shorter one.
    std::string shortDate() const;

    // The language's own text, then for pt-PT and zh-Hant their parent's, then English, then `summary`.
    std::string localizedSummary(ZorvLanguage language) const;
    // The same order over the detail lists, where only a list with lines counts.
    std::vector<std::string> localizedDetails(ZorvLanguage language) const;
};

// Missing and null keys take the defaults above; a key of the wrong type makes the record unreadable.
// All thirteen keys are written.
void to_json(nlohmann::json& json, const ZorvReleaseLogRecord& record);
void from_json(const nlohmann::json& json, ZorvReleaseLogRecord& record);

// Reads a release log: JSON Lines, oldest transition first. Reading never fails; unreadable lines
// are skipped and a missing file gives an empty list.
class ZorvReleaseLogReader {
public:
    // The records of `app` (any letter case; every record when none), newest first.
    static std::vector<ZorvReleaseLogRecord> load(const std::filesystem::path& file,
                                                  const std::optional<std::string>& app = std::nullopt);

    // The same over "release-log.jsonl" in a resources folder (the program's own by default).
    static std::vector<ZorvReleaseLogRecord> loadBundled(const std::optional<std::string>& app = std::nullopt);
    static std::vector<ZorvReleaseLogRecord> loadBundled(const std::optional<std::string>& app,
                                                         const std::filesystem::path& resources);

    // The records of a log's text, newest first.
    static std::vector<ZorvReleaseLogRecord> parse(std::string_view text,
                                                   const std::optional<std::string>& app = std::nullopt);
};

} // namespace zorv
