#include "ZorvPlatform/SystemFolders.hpp"

#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zorv::platform::host {
namespace {

// The home folder the password database gives the user; none when it has no entry.
std::optional<std::string> accountHome(uid_t user) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

// The home folders of whoever runs this program: as the environment names it, and of the real and
// effective users and, under sudo, of the user who called it.
std::set<std::string> ownHomeFolders() {
    std::set<std::string> homes = {paths::home().string()};
    for (uid_t user : {::getuid(), ::geteuid()}) {
        if (auto home = accountHome(user)) {
            homes.insert(*home);
        }
    }
    if (const char* invoking = std::getenv("SUDO_UID"); invoking != nullptr) {
        if (auto user = procfs::number<uid_t>(invoking)) {
            if (auto home = accountHome(*user)) {
                homes.insert(*home);
            }
        }
    }
    return homes;
}

// The home folder of every account in the password database (local files and whatever else the system
// looks accounts up in) that is a real folder; "/" and the placeholders of accounts without a home
// ("/nonexistent" and the like, which do not exist) are left out.
std::set<std::string> accountHomeFolders() {
    // The database is walked through one cursor for the whole process: one walk at a time.
    static std::mutex walking;
    std::lock_guard lock(walking);
    std::set<std::string> homes;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    ::setpwent();
    while (true) {
        const int error = ::getpwent_r(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (1U << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr) {
            break;
        }
        const std::string home = found->pw_dir != nullptr ? found->pw_dir : "";
        std::error_code notFolder;
        if (home.starts_with('/') && home != "/" && std::filesystem::is_directory(home, notFolder)) {
            homes.insert(home);
        }
    }
    ::endpwent();
    return homes;
}

// The folders the system's services and the machine's users share below the system folders: logs,
// state, caches, spools and mail, add-on software, served data, mount points, the scratch folders,
// the folder of the users' homes and of their runtime folders, and each user's runtime folder in it.
std::set<std::string> sharedDataFolders() {
    std::set<std::string> folders = {
        "/home",      "/media",     "/mnt",       "/opt",       "/root",     "/run/lock",  "/run/media",
        "/run/shm",   "/run/user",  "/snap",      "/srv",       "/tmp",      "/usr/local", "/var/backups",
        "/var/cache", "/var/crash", "/var/lib",   "/var/local", "/var/lock", "/var/log",   "/var/mail",
        "/var/opt",   "/var/run",   "/var/spool", "/var/tmp",   "/var/www",  "/dev/shm",
    };
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/run/user", error), end; !error && entry != end;
         entry.increment(error)) {
        folders.insert(entry->path().string());
    }
    return folders;
}

// Whether `path` is `folder` or lies inside it.
bool isWithin(const std::string& path, const std::string& folder) {
    return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

} // namespace

std::vector<std::string> systemFolders() {
    std::set<std::string> named = {"/",       "/bin",  "/boot", "/dev",  "/etc", "/lib", "/lib32", "/lib64",
                                   "/libx32", "/proc", "/run",  "/sbin", "/sys", "/usr", "/var"};
    // Every /lib* folder the system has, whatever its architecture calls it.
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/", error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code notFolder;
        if (name.starts_with("lib") && entry->is_directory(notFolder)) {
            named.insert("/" + name);
        }
    }
    std::set<std::string> folders = named;
    for (const auto& folder : named) {
        if (auto resolved = files::resolvedPath(folder)) {
            folders.insert(*resolved);
        }
    }
    return {folders.begin(), folders.end()};
}

bool isSystemFolder(const std::string& resolvedPath) {
    const auto folders = systemFolders();
    return std::binary_search(folders.begin(), folders.end(), resolvedPath);
}

std::vector<std::string> sharedFolders() {
    const auto system = systemFolders();
    std::set<std::string> named(system.begin(), system.end());
    named.merge(sharedDataFolders());
    named.merge(ownHomeFolders());
    named.merge(accountHomeFolders());
    std::set<std::string> folders;
    for (const auto& folder : named) {
        if (folder.empty()) {
            continue;
        }
        folders.insert(folder);
        if (auto resolved = files::resolvedPath(folder)) {
            folders.insert(*resolved);
        }
    }
    return {folders.begin(), folders.end()};
}

std::optional<SharedItem> sharedItemKind(const std::string& resolvedPath) {
    struct stat info {};
    if (::stat(resolvedPath.c_str(), &info) == 0 && (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))) {
        return SharedItem::device;
    }
    const auto folders = sharedFolders();
    if (std::binary_search(folders.begin(), folders.end(), resolvedPath)) {
        return SharedItem::sharedFolder;
    }
    for (const char* view : {"/dev", "/proc", "/sys"}) {
        if (isWithin(resolvedPath, view)) {
            return SharedItem::kernelView;
        }
    }
    return std::nullopt;
}

std::filesystem::path neutralWorkingFolder() {
    return "/";
}

} // namespace zorv::platform::host
