/*
 * Reduces kernel text to single letters: the lock table becomes a list that is searched by
 * process, device and inode, and a descriptor's fdinfo gives its access mode. The list from
 * parseLocks can serve many lockLetter calls. No state is shared, and a line that does not parse
 * is passed over without failing the rest.
 */
#include "ZorvPlatform/linux/ProcLocks.hpp"

#include "ZorvPlatform/InputText.hpp"

#include <charconv>
#include <fcntl.h>

namespace zorv::platform::procfs {
namespace {

template <class Number> bool parse(std::string_view text, Number& value, int base = 10) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc{} && end == text.data() + text.size();
}

// "fe:00:10961053": major and minor in hex, then the inode in decimal.
bool parseFileID(std::string_view text, FileLock& lock) {
    // Without a first colon `second` is npos too, so one test covers both. On failure `lock` may
    // be half filled; parseLocks then drops it.
    const auto first = text.find(':');
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    return second != std::string_view::npos && parse(text.substr(0, first), lock.deviceMajor, 16) &&
           parse(text.substr(first + 1, second - first - 1), lock.deviceMinor, 16) &&
           parse(text.substr(second + 1), lock.inode);
}

} // namespace

std::vector<FileLock> parseLocks(std::string_view text) {
    std::vector<FileLock> locks;
    inputtext::forEachLine(text, [&](std::string_view line) {
        // "1: POSIX  ADVISORY  WRITE 123 fe:00:4711 0 EOF"
        const auto fields = inputtext::fields(line);
        // The "->" of a waiter shifts the later fields by one, so such a line must go before they
        // are read by position.
        if (fields.size() < 8 || fields[1] == "->") {
            return;
        }
        FileLock lock;
        if (!parse(fields[4], lock.pid) || !parseFileID(fields[5], lock)) {
            return;
        }
        lock.write = fields[3] == "WRITE";
        lock.wholeFile = fields[6] == "0" && fields[7] == "EOF";
        locks.push_back(lock);
    });
    return locks;
}

char lockLetter(const std::vector<FileLock>& locks, std::int32_t pid, std::uint32_t major, std::uint32_t minor,
                std::uint64_t inode) {
    // The first match in table order gives the letter.
    for (const auto& lock : locks) {
        if (lock.pid == pid && lock.deviceMajor == major && lock.deviceMinor == minor && lock.inode == inode) {
            return lock.write ? (lock.wholeFile ? 'W' : 'w') : (lock.wholeFile ? 'R' : 'r');
        }
    }
    return '\0';
}

char accessLetter(std::string_view fdinfo) {
    char letter = '\0';
    inputtext::forEachLine(fdinfo, [&](std::string_view line) {
        const auto fields = inputtext::fields(line);
        unsigned flags = 0;
        // The flags are octal: "0100002" masked with O_ACCMODE leaves 2 (O_RDWR), hence 'u'.
        if (fields.size() == 2 && fields[0] == "flags:" && parse(fields[1], flags, 8)) {
            const unsigned mode = flags & O_ACCMODE;
            letter = mode == O_RDONLY ? 'r' : mode == O_WRONLY ? 'w' : 'u';
        }
    });
    return letter;
}

} // namespace zorv::platform::procfs
