/*
 * Answers questions about the machine, this process and user accounts from procfs and libc. Both
 * memory readings share one parser and one conversion to figures, and differ only in how the text
 * is fetched. When a source cannot be read, the functions fall back to a default, another source
 * or none instead of reporting an error.
 */
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"

#include <algorithm>
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zorv::platform::host {

MemoryFigures memory() {
    procfs::MemInfoFields info;
    // When the read fails, the figures are computed from default-initialized fields.
    if (auto text = files::read("/proc/meminfo")) {
        info = procfs::parseMemInfo(*text);
    }
    return procfs::memoryFigures(info);
}

MemoryReader::MemoryReader() : file_("/proc/meminfo") {}

MemoryFigures MemoryReader::read() {
    procfs::MemInfoFields info;
    if (auto text = file_.read()) {
        info = procfs::parseMemInfo(*text);
    }
    return procfs::memoryFigures(info);
}

int32_t ownProcessID() {
    // Compared with the ids the process table lists: /proc/self names this program as that /proc
    // numbers it, which differs from getpid() in a process namespace of its own under the /proc of
    // the namespace above.
    char target[32];
    const ssize_t length = ::readlink("/proc/self", target, sizeof target);
    // readlink adds no terminator and cuts a long target silently, so a result that fills the
    // whole buffer is rejected as possibly cut.
    if (length > 0 && static_cast<size_t>(length) < sizeof target) {
        if (auto pid = procfs::number<int32_t>(std::string_view(target, static_cast<size_t>(length)));
            pid && *pid > 0) {
            return *pid;
        }
    }
    return static_cast<int32_t>(::getpid());
}

int32_t parentProcessID() {
    return static_cast<int32_t>(::getppid());
}

uint32_t ownUserID() {
    return static_cast<uint32_t>(::getuid());
}

std::optional<std::string> accountName(uint32_t uid) {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
    passwd entry{};
    passwd* found = nullptr;
    while (true) {
        int error = ::getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the entry did not fit: the buffer doubles, 1024 to 2048 and so on, and once
        // it holds 1 MiB or more the lookup gives up.
        if (error == ERANGE && buffer.size() < (1u << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // An unknown uid is not an error to getpwuid_r: it returns 0 and leaves `found` null.
        if (error != 0 || found == nullptr || found->pw_name == nullptr) {
            return std::nullopt;
        }
        return std::string(found->pw_name);
    }
}

std::string ownProcessName() {
    // The kernel ends comm with a newline, which is stripped below.
    auto name = files::read("/proc/self/comm").value_or(std::string());
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) {
        name.pop_back();
    }
    return name;
}

} // namespace zorv::platform::host
