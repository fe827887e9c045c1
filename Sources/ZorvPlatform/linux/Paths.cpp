#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/TrustedPaths.hpp"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zorv::platform::paths {
namespace {

bool runsAsAdministrator() {
    return ::geteuid() == 0;
}

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return {};
    }
    std::filesystem::path path(value);
    // The base-directory rules ignore relative paths.
    return path.is_absolute() ? path : std::filesystem::path{};
}

// A folder the environment names for the user's files. Under the administrator's effective id the
// environment may still be the invoking user's (sudo -E), so a folder is taken from it only when it
// is the administrator's own (platform::isTrustedFolder); otherwise the password database decides.
std::filesystem::path userFolderFromEnvironment(const char* name) {
    auto path = fromEnvironment(name);
    if (!path.empty() && runsAsAdministrator() && !isTrustedFolder(path)) {
        return {};
    }
    return path;
}

std::filesystem::path xdg(const char* variable, const char* fallbackBelowHome) {
    auto path = userFolderFromEnvironment(variable);
    return path.empty() ? home() / fallbackBelowHome : path;
}

} // namespace

std::filesystem::path home() {
    if (auto path = userFolderFromEnvironment("HOME"); !path.empty()) {
        return path;
    }
    const uid_t user = runsAsAdministrator() ? ::geteuid() : ::getuid();
    if (const passwd* entry = getpwuid(user); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::filesystem::path applicationSupport() {
    return xdg("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path caches() {
    return xdg("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path configuration() {
    return xdg("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path state() {
    return xdg("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path runtime() {
    auto path = userFolderFromEnvironment("XDG_RUNTIME_DIR");
    return path.empty() ? caches() : path;
}

std::filesystem::path temporary() {
    auto path = fromEnvironment("TMPDIR");
    return path.empty() ? std::filesystem::path("/tmp") : path;
}

std::filesystem::path resources() {
    if (auto path = fromEnvironment("ZORV_RESOURCE_DIR"); !path.empty()) {
        return path;
    }
    return ZORV_RESOURCE_DIR;
}

} // namespace zorv::platform::paths
