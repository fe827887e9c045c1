#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/TrustedPaths.hpp"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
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

// The verdicts of platform::isTrustedFolder on the folders the environment names, each with the
// folder as it was then. The settings folder is resolved at every refresh (the language preference),
// and the whole check looks at every folder from "/" down: a verdict is taken again while the folder
// is the same one with the same owner, mode and change time. Only the administrator or the effective
// user can change a folder above a trusted one, or make a folder others own or may change trusted;
// a folder that is missing is always checked in full.
class TrustedFolderVerdicts {
public:
    static TrustedFolderVerdicts& shared() {
        static TrustedFolderVerdicts verdicts;
        return verdicts;
    }

    bool isTrusted(const std::filesystem::path& folder) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) != 0) {
            return isTrustedFolder(folder);
        }
        const Seen seen{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint32_t>(status.st_mode),
                        static_cast<std::uint32_t>(status.st_uid),
                        status.st_ctim.tv_sec,
                        status.st_ctim.tv_nsec,
                        false};
        {
            std::lock_guard guard(lock_);
            if (auto found = verdicts_.find(folder.native());
                found != verdicts_.end() && found->second.sameFolder(seen)) {
                return found->second.trusted;
            }
        }
        Seen checked = seen;
        checked.trusted = isTrustedFolder(folder);
        std::lock_guard guard(lock_);
        if (verdicts_.size() >= maximumFolders) {
            verdicts_.clear();
        }
        verdicts_.insert_or_assign(folder.native(), checked);
        return checked.trusted;
    }

private:
    struct Seen {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::uint32_t mode = 0;
        std::uint32_t owner = 0;
        std::int64_t changedSeconds = 0;
        std::int64_t changedNanoseconds = 0;
        bool trusted = false;

        bool sameFolder(const Seen& other) const {
            return device == other.device && inode == other.inode && mode == other.mode && owner == other.owner &&
                   changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds;
        }
    };

    static constexpr std::size_t maximumFolders = 32; // the environment names a handful

    std::mutex lock_; // guards verdicts_
    std::map<std::string, Seen> verdicts_;
};

// A folder the environment names for the user's files. Under the administrator's effective id the
// environment may still be the invoking user's (sudo -E), so a folder is taken from it only when it
// is the administrator's own (platform::isTrustedFolder); otherwise the password database decides.
std::filesystem::path userFolderFromEnvironment(const char* name) {
    auto path = fromEnvironment(name);
    if (!path.empty() && runsAsAdministrator() && !TrustedFolderVerdicts::shared().isTrusted(path)) {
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
