#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

// Open file descriptors kept by their owners, and whole buffers read and written through them,
// retried over signals.
namespace zorv::platform::descriptors {

// An open descriptor that closes with its owner (-1: none).
class KeptDescriptor {
public:
    explicit KeptDescriptor(int fd) : fd_(fd) {}
    ~KeptDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    KeptDescriptor(KeptDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    KeptDescriptor& operator=(KeptDescriptor&&) = delete;
    KeptDescriptor(const KeptDescriptor&) = delete;
    KeptDescriptor& operator=(const KeptDescriptor&) = delete;
    int fd() const { return fd_; }
    // Hands the descriptor over to the caller, who closes it.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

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

// Appends to `contents` what `fd` gives until its end or until `contents` holds `limit` bytes. The
// text is read straight into the string, which grows by doubling from a page: no large buffer on the
// stack, whose pages a short-lived program would otherwise fault in only for this.
inline std::error_code readUpTo(int fd, std::string& contents,
                                std::size_t limit = std::numeric_limits<std::size_t>::max()) {
    constexpr std::size_t firstRead = 4096;
    std::size_t used = contents.size();
    std::error_code error;
    while (used < limit) {
        if (contents.size() == used) {
            contents.resize(std::min(limit, used + std::max(used, firstRead)));
        }
        const ssize_t got = ::read(fd, contents.data() + used, contents.size() - used);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = lastError();
            break;
        }
        if (got == 0) {
            break;
        }
        used += static_cast<std::size_t>(got);
    }
    contents.resize(used);
    return error;
}

} // namespace zorv::platform::descriptors
