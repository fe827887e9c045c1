/*
 * Reads release records from a log with one JSON object per line, and picks a record's texts for a
 * language. loadBundled names the file, load reads it, and parse decodes the lines, filters them
 * by app and reverses their order. A missing or unreadable file gives an empty list, just as a log
 * without matching records does. Records carry the texts of all their languages, so the language
 * is chosen only when a text is asked for.
 */
#include "ZorvKit/Utilities/ZorvReleaseLog.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>

namespace zorv {
namespace {

// A JSON object whose values all have type T; missing or null gives an empty map.
template <class T> std::map<std::string, T> optionalMap(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return {};
    }
    if (!found->is_object()) {
        // A value of another type is an error rather than an empty map, so the record holding it
        // fails to decode and parse leaves its line out.
        throw json::JsonReadError("\"" + std::string(key) + "\": expected an object");
    }
    std::map<std::string, T> map;
    for (const auto& [name, value] : found->items()) {
        try {
            map.emplace(name, json::read<T>(value));
        } catch (const json::JsonReadError& error) {
            // Puts the path in front of the inner message, so a bad German summary is reported as
            // "summary_i18n"."de": followed by the cause.
            throw json::JsonReadError("\"" + std::string(key) + "\".\"" + name + "\": " + error.what());
        }
    }
    return map;
}

// The entry for the language, then its parent's (pt-PT, zh-Hant only), then English; none when
// none of them is usable.
template <class T, class Usable>
const T* localized(const std::map<std::string, T>& entries, ZorvLanguage language, Usable usable) {
    // Gives a pointer into the map, which must outlive the result. An entry that is present but
    // not usable counts as missing, so an empty translation falls through to the next language
    // instead of being shown.
    auto entry = [&](std::string_view code) -> const T* {
        auto found = entries.find(std::string(code));
        return found != entries.end() && usable(found->second) ? &found->second : nullptr;
    };
    if (const T* own = entry(language.code())) {
        return own;
    }
    if (auto parent = language.fallbackParent()) {
        if (const T* inherited = entry(parent->code())) {
            return inherited;
        }
    }
    return entry("en");
}

} // namespace

std::string ZorvReleaseLogRecord::id() const {
    // App "demo" going to version 1.2, build 34, gives the timestamp followed by -demo-1.2-34.
    // Records that agree in all four parts share an id; the version and build they came from play
    // no part.
    return timestamp + "-" + app + "-" + toVersion + "-" + std::to_string(toBuild);
}

std::string ZorvReleaseLogRecord::shortDate() const {
    // Counts characters, not bytes, so the cut cannot split a multi-byte character. There is one
    // boundary more than there are characters, and boundary 10 is the byte offset just after the
    // tenth. A timestamp of 20 characters keeps its first ten; one of ten or fewer is returned
    // whole.
    auto boundaries = text::characterBoundaries(timestamp);
    if (boundaries.size() - 1 <= 10) {
        return timestamp;
    }
    return timestamp.substr(0, boundaries[10]);
}

std::string ZorvReleaseLogRecord::localizedSummary(ZorvLanguage language) const {
    const std::string* text = localized(summaryI18n, language, [](const std::string& value) { return !value.empty(); });
    // The plain summary is the last resort, used when the language, its parent and English all
    // lack a non-empty text.
    return text ? *text : summary;
}

std::vector<std::string> ZorvReleaseLogRecord::localizedDetails(ZorvLanguage language) const {
    // Only a list without lines counts as missing; a list holding one empty line is still used.
    // The language is chosen apart from the summary's, so the two can come from different
    // languages.
    const auto* lines =
        localized(detailsI18n, language, [](const std::vector<std::string>& value) { return !value.empty(); });
    return lines ? *lines : details;
}

void to_json(nlohmann::json& json, const ZorvReleaseLogRecord& record) {
    json = nlohmann::json{
        {"timestamp", record.timestamp},      {"app", record.app},
        {"fromVersion", record.fromVersion},  {"toVersion", record.toVersion},
        {"fromBuild", record.fromBuild},      {"toBuild", record.toBuild},
        {"bumpKind", record.bumpKind},        {"section", record.section},
        {"summary", record.summary},          {"details", record.details},
        {"summary_i18n", record.summaryI18n}, {"details_i18n", record.detailsI18n},
        {"gitCommit", record.gitCommit},
    };
}

void from_json(const nlohmann::json& object, ZorvReleaseLogRecord& record) {
    // Fallbacks come from a fresh record, not the one passed in, so old contents do not leak into
    // members the object lacks, and the defaults stay declared in one place.
    const ZorvReleaseLogRecord defaults;
    record.timestamp = json::valueOr<std::string>(object, "timestamp", defaults.timestamp);
    record.app = json::valueOr<std::string>(object, "app", defaults.app);
    record.fromVersion = json::valueOr<std::string>(object, "fromVersion", defaults.fromVersion);
    record.toVersion = json::valueOr<std::string>(object, "toVersion", defaults.toVersion);
    record.fromBuild = json::valueOr<std::int64_t>(object, "fromBuild", defaults.fromBuild);
    record.toBuild = json::valueOr<std::int64_t>(object, "toBuild", defaults.toBuild);
    record.bumpKind = json::valueOr<std::string>(object, "bumpKind", defaults.bumpKind);
    record.section = json::valueOr<std::string>(object, "section", defaults.section);
    record.summary = json::valueOr<std::string>(object, "summary", defaults.summary);
    record.details = json::valueOr<std::vector<std::string>>(object, "details", defaults.details);
    record.summaryI18n = optionalMap<std::string>(object, "summary_i18n");
    record.detailsI18n = optionalMap<std::vector<std::string>>(object, "details_i18n");
    record.gitCommit = json::valueOr<std::string>(object, "gitCommit", defaults.gitCommit);
}

std::vector<ZorvReleaseLogRecord> ZorvReleaseLogReader::parse(std::string_view text,
                                                              const std::optional<std::string>& app) {
    // The wanted name is lower-cased once, ahead of the loop, and compared with each record's
    // lower-cased app, so "Demo" matches "demo". Without a name, records of every app are kept.
    const std::optional<std::string> wanted = app ? std::optional(text::lowercased(*app)) : std::nullopt;
    std::vector<ZorvReleaseLogRecord> records;
    inputtext::forEachLine(text, [&](std::string_view line) {
        if (line.empty()) {
            return;
        }
        // A line that is not one readable record (broken JSON, wrong types, bad UTF-8) is skipped.
        auto record = json::decode<ZorvReleaseLogRecord>(line);
        if (!record || (wanted && text::lowercased(record->app) != *wanted)) {
            return;
        }
        records.push_back(std::move(*record));
    });
    // The last line of the file comes first in the result, which is newest first for a log that
    // grows at its end.
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<ZorvReleaseLogRecord> ZorvReleaseLogReader::load(const std::filesystem::path& file,
                                                             const std::optional<std::string>& app) {
    std::error_code error;
    // Passing an error code makes a missing or inaccessible path answer false instead of throwing.
    // Folders are turned away here as well.
    if (!std::filesystem::is_regular_file(file, error)) {
        return {};
    }
    auto text = platform::files::read(file);
    return text ? parse(*text, app) : std::vector<ZorvReleaseLogRecord>{};
}

// Uses the app's own resources folder; the overload below takes the folder from the caller, so a
// log elsewhere can be read the same way.
std::vector<ZorvReleaseLogRecord> ZorvReleaseLogReader::loadBundled(const std::optional<std::string>& app) {
    return loadBundled(app, platform::paths::resources());
}

std::vector<ZorvReleaseLogRecord> ZorvReleaseLogReader::loadBundled(const std::optional<std::string>& app,
                                                                    const std::filesystem::path& resources) {
    return load(resources / "release-log.jsonl", app);
}

} // namespace zorv
