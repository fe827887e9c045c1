#include "ZorvPlatform/SystemFolders.hpp"

#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <linux/magic.h>
#include <mutex>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <sys/vfs.h>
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

// Whether the path lies in /dev, /proc or /sys.
bool isKernelViewPath(const std::string& path) {
    for (const char* view : {"/dev", "/proc", "/sys"}) {
        if (isWithin(path, view)) {
            return true;
        }
    }
    return false;
}

// Whether the item lies on the kernel's process or system view (wherever that is mounted: each
// process namespace mounts a /proc of its own), or on the file system of /dev where that is one of
// its own.
bool liesOnKernelView(const files::OpenedItem& item) {
    struct statfs system {};
    if (::fstatfs(item.descriptor(), &system) == 0 &&
        (system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC)) {
        return true;
    }
    const auto devices = files::identityOf("/dev");
    const auto root = files::identityOf("/");
    return devices && root && devices->device != root->device && item.identity().device == devices->device;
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

std::optional<SharedItem> sharedItemKind(const files::OpenedItem& item) {
    if (item.isDevice()) {
        return SharedItem::device;
    }
    if (item.isFolder()) {
        for (const auto& folder : sharedFolders()) {
            if (files::identityOf(folder) == item.identity()) {
                return SharedItem::sharedFolder;
            }
        }
    }
    if (isKernelViewPath(item.path()) || liesOnKernelView(item)) {
        return SharedItem::kernelView;
    }
    return std::nullopt;
}

std::optional<SharedItem> sharedItemKind(const std::string& resolvedPath) {
    if (const auto item = files::OpenedItem::open(resolvedPath)) {
        return sharedItemKind(*item);
    }
    const auto folders = sharedFolders();
    if (std::binary_search(folders.begin(), folders.end(), resolvedPath)) {
        return SharedItem::sharedFolder;
    }
    if (isKernelViewPath(resolvedPath)) {
        return SharedItem::kernelView;
    }
    return std::nullopt;
}

std::filesystem::path neutralWorkingFolder() {
    return "/";
}

} // namespace zorv::platform::host
