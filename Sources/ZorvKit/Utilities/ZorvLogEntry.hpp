#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zorv {

// Severity of a log entry; the order of the cases is the order the minimum-level filter uses.
enum class ZorvLogLevel { debug, info, warn, error };

std::string_view rawValue(ZorvLogLevel level);
bool fromRawValue(std::string_view text, ZorvLogLevel& out);

// The stored value in upper case: DEBUG, INFO, WARN, ERROR.
std::string label(ZorvLogLevel level);

inline constexpr std::array<ZorvLogLevel, 4> allLogLevels{ZorvLogLevel::debug, ZorvLogLevel::info, ZorvLogLevel::warn,
                                                          ZorvLogLevel::error};

// One line of the app log. The message is already masked when the entry is made.
struct ZorvLogEntry {
    std::string id;
    std::string timestamp;
    ZorvLogLevel level = ZorvLogLevel::info;
    std::string category;
    std::string message;
    std::string version;
    std::string build;

    bool operator==(const ZorvLogEntry&) const = default;
};

// One JSON object of seven text members. Reading needs all seven with text values and a known level;
// other members are ignored.
void to_json(nlohmann::json& json, const ZorvLogEntry& entry);
void from_json(const nlohmann::json& json, ZorvLogEntry& entry);

} // namespace zorv
