#pragma once

#include <cstdint>
#include <sys/wait.h>
#include <unistd.h>

namespace zorv::testing {

// The identifier of a child this test started and reaped: a process that no longer exists (until
// the system hands the number out again, which takes a full turn of the identifier space).
inline std::int32_t exitedProcessID() {
    pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<std::int32_t>(child);
}

} // namespace zorv::testing
