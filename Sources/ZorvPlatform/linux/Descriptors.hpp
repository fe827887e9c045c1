#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

// Reading and writing whole buffers through open file descriptors, retried over signals.
namespace zorv::platform::descriptors {

inline std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Writes all of `data`; the first failure's error, else none.
inline std::error_code writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastError();
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Appends to `contents` what `fd` gives until its end or until `contents` holds `limit` bytes.
inline std::error_code readUpTo(int fd, std::string& contents,
                                std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    char buffer[65536];
    while (contents.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - contents.size());
        const ssize_t got = ::read(fd, buffer, want);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return lastError();
        }
        if (got == 0) {
            break;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return {};
}

} // namespace zorv::platform::descriptors
