/*
 * Maps log levels to and from their stored names, and log entries to and from JSON objects. One
 * table of names serves both directions, and the upper-case label is derived from it too.
 */
#include "ZorvKit/Utilities/ZorvLogEntry.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// Each name's position must equal the numeric value of its case in ZorvLogLevel, because the
// lookup uses that value as an index. Reordering one without the other would silently rename
// levels.
constexpr std::array<std::string_view, 4> levelNames{"debug", "info", "warn", "error"};

} // namespace

std::string_view rawValue(ZorvLogLevel level) {
    return rawValueIn(levelNames, level);
}

bool fromRawValue(std::string_view text, ZorvLogLevel& out) {
    return fromRawValueIn(levelNames, text, out);
}

std::string label(ZorvLogLevel level) {
    std::string text(rawValue(level));
    for (auto& character : text) {
        // Shifts the letter by the distance between the cases, 'd' to 'D' for example. This holds
        // only for lower-case ASCII letters, so a level name with a digit or hyphen would come out
        // garbled.
        character = static_cast<char>(character - 'a' + 'A');
    }
    return text;
}

void to_json(nlohmann::json& json, const ZorvLogEntry& entry) {
    json = nlohmann::json{{"build", entry.build},     {"category", entry.category},
                          {"id", entry.id},           {"level", std::string(rawValue(entry.level))},
                          {"message", entry.message}, {"timestamp", entry.timestamp},
                          {"version", entry.version}};
}

// Members are filled in one at a time, so a failure at a later one leaves the earlier ones already
// overwritten.
void from_json(const nlohmann::json& json, ZorvLogEntry& entry) {
    entry.id = json::required<std::string>(json, "id");
    entry.timestamp = json::required<std::string>(json, "timestamp");
    entry.level = json::required<ZorvLogLevel>(json, "level");
    entry.category = json::required<std::string>(json, "category");
    entry.message = json::required<std::string>(json, "message");
    entry.version = json::required<std::string>(json, "version");
    entry.build = json::required<std::string>(json, "build");
}

} // namespace zorv
