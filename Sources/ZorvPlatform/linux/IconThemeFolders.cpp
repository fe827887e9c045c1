/*
 * Builds the ordered list of folders for icon themes: two under the user's own paths first, then
 * an "icons" folder for each absolute entry of XDG_DATA_DIRS.
 */
#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <cstdlib>
#include <string_view>

namespace zorv::platform::desktop {

std::vector<std::filesystem::path> iconThemeFolders() {
    std::vector<std::filesystem::path> folders{paths::home() / ".icons", paths::applicationSupport() / "icons"};
    const char* variable = std::getenv("XDG_DATA_DIRS");
    // An unset and an empty variable both fall back to the two standard folders.
    std::string_view dirs = variable != nullptr && *variable != '\0' ? variable : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // Relative entries are invalid in the base-directory rules and are skipped.
        if (!dir.empty() && dir.front() == '/') {
            folders.push_back(std::filesystem::path(dir) / "icons");
        }
        // Without another colon the rest becomes empty, which ends the loop.
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    }
    return folders;
}

} // namespace zorv::platform::desktop
