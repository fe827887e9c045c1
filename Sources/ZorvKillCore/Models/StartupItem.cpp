/*
 * Converts startup item kinds to and from their raw names and picks the path shown for an item.
 */
#include "ZorvKillCore/Models/StartupItem.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

constexpr std::array<std::string_view, 5> names{"loginApp", "smLoginHelper", "userAgent", "globalAgent",
                                                "systemDaemon"};

} // namespace

std::string_view rawValue(StartupItemKind kind) {
    return rawValueIn(names, kind);
}

bool fromRawValue(std::string_view text, StartupItemKind& out) {
    return fromRawValueIn(names, text, out);
}

std::string StartupItem::primaryDisplayPath() const {
    // An empty executable path counts as absent, so the plist path is used instead; with neither,
    // the result is an empty string.
    if (executablePath && !executablePath->empty()) {
        return *executablePath;
    }
    return plistPath.value_or(std::string{});
}

} // namespace zorv
