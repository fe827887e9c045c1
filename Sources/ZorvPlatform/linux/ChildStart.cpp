#include "ZorvPlatform/ChildStart.hpp"

#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

namespace zorv::platform::childstart {

namespace {

// Set before `main` runs; 0 until then (or where it could not be read), which the functions below take
// as "leave the limit as it is".
const rlim_t startedWithLimit = [] {
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : rlim_t{0};
}();

} // namespace

std::uint64_t usualDescriptorLimit() noexcept {
    return static_cast<std::uint64_t>(startedWithLimit);
}

void restoreUsualDescriptorLimit() noexcept {
    rlimit limit{};
    if (startedWithLimit == 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == startedWithLimit) {
        return;
    }
    limit.rlim_cur = startedWithLimit < limit.rlim_max ? startedWithLimit : limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

void closeOnExecFrom(int lowest) noexcept {
    if (lowest < 0) {
        lowest = 0;
    }
    if (::close_range(static_cast<unsigned>(lowest), ~0U, CLOSE_RANGE_CLOEXEC) == 0) {
        return;
    }
    // Before Linux 5.11: every descriptor the limit allows, one at a time. Run before the limit is set
    // back, so that those a hold opened above the usual limit are reached too.
    rlimit limit{};
    constexpr rlim_t mostAKernelAllows = rlim_t{1} << 20;
    const rlim_t highest = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < static_cast<rlim_t>(INT_MAX)
                               ? limit.rlim_cur
                               : mostAKernelAllows;
    for (int fd = lowest; static_cast<rlim_t>(fd) < highest; ++fd) {
        const int flags = ::fcntl(fd, F_GETFD);
        if (flags >= 0 && (flags & FD_CLOEXEC) == 0) {
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

void prepareChild() noexcept {
    closeOnExecFrom(STDERR_FILENO + 1);
    restoreUsualDescriptorLimit();
}

} // namespace zorv::platform::childstart
