#include "ZorvPlatform/TrustedPaths.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorv::platform {
namespace {

constexpr mode_t othersMayWrite = S_IWGRP | S_IWOTH;

bool ownedByTrustedUser(const struct stat& status) {
    return status.st_uid == 0 || status.st_uid == ::geteuid();
}

// One folder above the last item: nobody else may change its entries.
bool isTrustedAncestor(const struct stat& status) {
    if (!ownedByTrustedUser(status)) {
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        return true; // a link's own mode bits mean nothing; where it leads is checked on its own
    }
    return S_ISDIR(status.st_mode) && ((status.st_mode & othersMayWrite) == 0 || (status.st_mode & S_ISVTX) != 0);
}

// The last item itself: owned by a trusted user and writable by nobody else.
bool isTrustedItem(const struct stat& status) {
    return ownedByTrustedUser(status) && (S_ISLNK(status.st_mode) || (status.st_mode & othersMayWrite) == 0);
}

// Every step of the absolute, lexically normal path, from "/" down, looked at without following
// links. With `lastMayBeMissing`, the walk ends at the first missing step and the last existing one
// counts as the last item.
bool isTrustedChain(const std::filesystem::path& path, bool lastMayBeMissing) {
    if (!path.is_absolute()) {
        return false;
    }
    std::vector<std::filesystem::path> steps;
    std::filesystem::path step;
    for (const auto& part : path.lexically_normal()) {
        step = step.empty() ? part : step / part;
        if (!part.empty()) {
            steps.push_back(step);
        }
    }
    struct stat previous {};
    bool havePrevious = false;
    for (const auto& item : steps) {
        struct stat status {};
        if (::lstat(item.c_str(), &status) != 0) {
            if (lastMayBeMissing && errno == ENOENT && havePrevious) {
                return isTrustedItem(previous);
            }
            return false;
        }
        if (havePrevious && !isTrustedAncestor(previous)) {
            return false;
        }
        previous = status;
        havePrevious = true;
    }
    return havePrevious && isTrustedItem(previous);
}

// The path with every link resolved; empty when it cannot be resolved.
std::filesystem::path resolved(const std::filesystem::path& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return {};
    }
    std::filesystem::path result(real);
    std::free(real);
    return result;
}

// Whether `target` (resolved) names the same path as `folder`, step for step.
bool isSameFolderPath(const std::filesystem::path& target, const std::filesystem::path& folder) {
    auto normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path(); // "/a/b/" names the folder "/a/b"
    }
    return target == normal;
}

} // namespace

bool isTrustedProgram(const std::filesystem::path& program) {
    struct stat status {};
    if (!program.is_absolute() || ::stat(program.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0) {
        return false;
    }
    const auto target = resolved(program);
    return !target.empty() && isTrustedChain(program, false) && isTrustedChain(target, false);
}

bool isTrustedFolder(const std::filesystem::path& folder) {
    if (!folder.is_absolute()) {
        return false;
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        // Not there: the chain up to the nearest existing folder decides.
        return errno == ENOENT && isTrustedChain(folder, true);
    }
    if (!S_ISDIR(status.st_mode) || !isTrustedChain(folder, false)) {
        return false;
    }
    const auto target = resolved(folder);
    if (target.empty()) {
        return false;
    }
    // A folder reached through no link at all is the chain just walked: its every step was looked at.
    return isSameFolderPath(target, folder) || isTrustedChain(target, false);
}

} // namespace zorv::platform
