#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

// What a focus profile does to its apps.
enum class FocusActionMode { freeze, quit };
inline constexpr std::array<FocusActionMode, 2> allFocusActionModes{FocusActionMode::freeze, FocusActionMode::quit};
std::string_view rawValue(FocusActionMode mode);
bool fromRawValue(std::string_view text, FocusActionMode& out);

// A named set of apps to freeze or quit together.
struct FocusProfile {
    ZorvUUID id;
    std::string name;
    FocusActionMode mode = FocusActionMode::freeze;
    std::vector<std::string> targetAppNames;

    // The two preset profiles, each with a new identifier.
    static std::vector<FocusProfile> defaultPresets();

    bool operator==(const FocusProfile&) const = default;
};

void to_json(json::Json& out, const FocusProfile& profile);
void from_json(const json::Json& in, FocusProfile& profile); // throws json::JsonReadError

// The focus profile in force: what it froze and quit, to be undone when it ends.
struct ActiveFocusSession {
    ZorvUUID profileID;
    std::string profileName;
    FocusActionMode mode = FocusActionMode::freeze;
    Date startedAt{};
    std::vector<std::int32_t> frozenPIDs;
    std::vector<std::string> quitBundlePaths;
    std::int64_t reclaimedMemoryBytes = 0;
    std::vector<std::string> affectedAppNames;

    bool operator==(const ActiveFocusSession&) const = default;
};

} // namespace zorv
