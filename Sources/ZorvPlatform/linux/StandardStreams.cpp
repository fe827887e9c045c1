#include "ZorvPlatform/StandardStreams.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zorv::platform::streams {
namespace {

// A handler rather than SIG_IGN: an ignored signal stays ignored in the programs we start, a handled
// one goes back to its default there.
void ignoreBrokenPipe(int) {}

bool isClosed(int fd) {
    return ::fcntl(fd, F_GETFD) < 0 && errno == EBADF;
}

} // namespace

StartState prepare() {
    struct sigaction action {};
    action.sa_handler = ignoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);

    StartState state;
    for (int fd = 0; fd <= 2; ++fd) {
        if (!isClosed(fd)) {
            continue;
        }
        if (fd == 1) {
            state.outputWasClosed = true;
        }
        const int opened = ::open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        } else if (opened == fd) {
            // The standard streams are inherited by the programs we start, like any other open stream.
            ::fcntl(fd, F_SETFD, 0);
        }
    }
    return state;
}

} // namespace zorv::platform::streams
