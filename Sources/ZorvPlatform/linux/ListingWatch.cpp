#include "ZorvPlatform/linux/ListingWatch.hpp"

#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"

#include <charconv>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zorv::platform::procfs {
namespace {

// Whether `procFolder` shows the namespace of process ids the caller is in: what it calls the caller
// and the caller's parent is what the kernel tells the caller (in a namespace of its own, a parent
// outside it is 0). A /proc of another namespace names the caller otherwise, or not at all.
bool showsOwnNamespace(int procFolder) {
    char target[32];
    const ssize_t length = ::readlinkat(procFolder, "self", target, sizeof target);
    int64_t self = 0;
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target ||
        std::from_chars(target, target + length, self).ptr != target + length || self != ::getpid()) {
        return false;
    }
    std::string line;
    if (!readProcFile(procFolder, "self/stat", line)) {
        return false;
    }
    const auto stat = parseStat(line);
    return stat && stat->ppid == ::getppid();
}

} // namespace

ListingWatch::ListingWatch(int procFolder)
    : loadFile_(procFolder >= 0 && showsOwnNamespace(procFolder) ? ::openat(procFolder, "loadavg", O_RDONLY | O_CLOEXEC)
                                                                 : -1) {}

bool ListingWatch::listingHolds() {
    seenNow_ = readLastIssuedId();
    if (seenNow_ && seenNow_ == seenAtListing_ && passesSinceListing_ + 1 < passesOnOneListing) {
        ++passesSinceListing_;
        return true;
    }
    return false;
}

void ListingWatch::listed(bool whole) {
    seenAtListing_ = whole ? seenNow_ : std::nullopt;
    passesSinceListing_ = 0;
}

std::optional<int64_t> ListingWatch::lastIssuedId(std::string_view loadText) {
    while (!loadText.empty() && (loadText.back() == '\n' || loadText.back() == ' ')) {
        loadText.remove_suffix(1);
    }
    const auto space = loadText.rfind(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const char* first = loadText.data() + space + 1;
    const char* last = loadText.data() + loadText.size();
    int64_t id = 0;
    const auto [end, error] = std::from_chars(first, last, id);
    if (error != std::errc{} || end != last || first == last || id < 0) {
        return std::nullopt;
    }
    return id;
}

std::optional<int64_t> ListingWatch::readLastIssuedId() const {
    if (loadFile_.fd() < 0) {
        return std::nullopt;
    }
    char text[256];
    const ssize_t length = ::pread(loadFile_.fd(), text, sizeof text, 0);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text) {
        return std::nullopt;
    }
    return lastIssuedId(std::string_view(text, static_cast<size_t>(length)));
}

} // namespace zorv::platform::procfs
