#pragma once

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// One app to freeze while it is in the background.
struct AutoFreezeAppRule {
    ZorvUUID id;
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::string executableName;
    bool isEnabled = true;

    // Same bundle identifier (ignoring case) when the rule names one, else the same name.
    bool matches(const std::optional<std::string>& bundleIdentifier, std::string_view name) const;

    bool operator==(const AutoFreezeAppRule&) const = default;
};

void to_json(json::Json& out, const AutoFreezeAppRule& rule);
void from_json(const json::Json& in, AutoFreezeAppRule& rule); // throws json::JsonReadError

} // namespace zorv
