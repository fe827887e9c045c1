/*
 * Supplies the two preset focus profiles, the text form of a focus mode and the JSON form of a
 * profile. One name table serves both directions of the mode, and the writer puts that text under
 * "mode".
 */
#include "ZorvKillCore/Models/FocusRecords.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// In the order of the `FocusActionMode` cases, freeze first.
constexpr std::array<std::string_view, 2> modeNames{"freeze", "quit"};

} // namespace

std::string_view rawValue(FocusActionMode mode) {
    return rawValueIn(modeNames, mode);
}
bool fromRawValue(std::string_view text, FocusActionMode& out) {
    return fromRawValueIn(modeNames, text, out);
}

// The identifiers are drawn anew on every call, so profiles from two calls compare unequal even
// with the same contents. `presetDisplayName` finds the Turkish text by these exact names:
// changing one here alone leaves it shown in English.
std::vector<FocusProfile> FocusProfile::defaultPresets() {
    return {FocusProfile{ZorvUUID::random(),
                         "Deep Work / AI Mode",
                         FocusActionMode::freeze,
                         {"Slack", "Discord", "Microsoft Teams", "Spotify", "WhatsApp", "Telegram"}},
            FocusProfile{ZorvUUID::random(),
                         "Maximum RAM Recovery",
                         FocusActionMode::quit,
                         {"Google Chrome", "Slack", "Spotify", "Docker Desktop", "Figma"}}};
}

void to_json(json::Json& out, const FocusProfile& profile) {
    out = {{"id", profile.id.string()},
           {"name", profile.name},
           {"mode", std::string(rawValue(profile.mode))},
           {"targetAppNames", profile.targetAppNames}};
}

// Fields are filled in turn, so a throw partway leaves the earlier ones already changed.
void from_json(const json::Json& in, FocusProfile& profile) {
    profile.id = json::required<ZorvUUID>(in, "id");
    profile.name = json::required<std::string>(in, "name");
    profile.mode = json::required<FocusActionMode>(in, "mode");
    profile.targetAppNames = json::required<std::vector<std::string>>(in, "targetAppNames");
}

} // namespace zorv
