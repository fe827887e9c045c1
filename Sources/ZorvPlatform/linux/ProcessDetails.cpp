/*
 * Reads details of a process from its directory under /proc. The functions that take a pid give
 * nullopt at once for zero or a negative number, and those that read an entry here also do so when
 * the read fails, for example because the process has ended. Command line and argument list come
 * from the same cmdline bytes and differ only in the last step, joining or splitting them.
 */
#include "ZorvPlatform/ProcessDetails.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zorv::platform::process {
namespace {

std::string procEntry(std::int32_t pid, const char* name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// readlink cuts a long target without saying so, so only a length below the buffer size proves it
// whole: 4095 bytes are accepted, 4096 lead to another try with 8192.
std::optional<std::string> linkTarget(const std::string& link) {
    std::vector<char> buffer(4096);
    while (true) {
        const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::optional<std::string> executablePath(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    return procfs::executableOf(pid);
}

std::optional<std::string> commandLine(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto bytes = files::read(procEntry(pid, "cmdline"));
    if (!bytes) {
        return std::nullopt;
    }
    return joinArguments(*bytes);
}

std::optional<std::vector<std::string>> arguments(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const auto bytes = files::read(procEntry(pid, "cmdline"));
    if (!bytes) {
        return std::nullopt;
    }
    return splitArguments(*bytes);
}

std::vector<std::string> splitArguments(std::string_view nulSeparated) {
    // Each argument ends with a NUL; a process that shortened its arguments leaves more at the end.
    while (!nulSeparated.empty() && nulSeparated.back() == '\0') {
        nulSeparated.remove_suffix(1);
    }
    std::vector<std::string> arguments;
    // An empty argument in the middle is kept: "a\0\0b\0" gives "a", "" and "b". Empty ones at the
    // end are lost with the trailing NULs.
    while (!nulSeparated.empty()) {
        const auto end = nulSeparated.find('\0');
        arguments.emplace_back(nulSeparated.substr(0, end));
        // The last argument has no NUL after it any more. Going on would add 1 to npos, which
        // wraps to 0, and the loop would never end.
        if (end == std::string_view::npos) {
            break;
        }
        nulSeparated.remove_prefix(end + 1);
    }
    return arguments;
}

std::optional<std::string> workingDirectory(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    return linkTarget(procEntry(pid, "cwd"));
}

std::optional<std::int64_t> executableSize(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    // stat follows the link to the file the process runs, whatever became of its path since.
    struct stat info {};
    if (::stat(procEntry(pid, "exe").c_str(), &info) != 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(info.st_size);
}

// "ls\0-l\0" becomes "ls -l". A space inside an argument then looks like one between arguments, so
// the result cannot be split back reliably.
std::string joinArguments(std::string_view nulSeparated) {
    while (!nulSeparated.empty() && nulSeparated.back() == '\0') {
        nulSeparated.remove_suffix(1);
    }
    std::string joined(nulSeparated);
    for (char& c : joined) {
        if (c == '\0') {
            c = ' ';
        }
    }
    return joined;
}

} // namespace zorv::platform::process
