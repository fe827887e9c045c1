/*
 * Starts a virtual X server as a child process and points DISPLAY at it for the object's lifetime.
 * The constructor learns the display number through a pipe; when it gives up, pid_ stays -1 and
 * the destructor only restores DISPLAY.
 */
#include "Support/XvfbServer.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorv::testing {

XvfbServer::XvfbServer() {
    // Saved before any early return, because the destructor restores DISPLAY on every path.
    if (const char* display = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = display;
    }
    if (::access("/usr/bin/Xvfb", X_OK) != 0) {
        return;
    }
    int ready[2];
    if (::pipe(ready) != 0) {
        return;
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        // The pipe is made without close-on-exec, so this descriptor stays open in Xvfb.
        std::string fd = std::to_string(ready[1]);
        // Xvfb picks a free display number and writes it to the descriptor once it accepts clients. Without
        // -noreset it resets whenever its last client leaves and refuses connections meanwhile.
        ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    if (child < 0) {
        ::close(ready[0]);
        return;
    }
    pid_ = child;
    std::string number;
    pollfd descriptor{ready[0], POLLIN, 0};
    while (::poll(&descriptor, 1, 10000) > 0) {
        char c = 0;
        // The parent has closed its write end, so a child that exits early gives 0 bytes here
        // instead of a 10-second wait.
        if (::read(ready[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(ready[0]);
    if (number.empty()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Keeps the destructor from signalling a pid already reaped.
        pid_ = -1;
        return;
    }
    // Bytes 9 and 9 give ":99".
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (hadDisplay_) {
        ::setenv("DISPLAY", previousDisplay_.c_str(), 1);
    } else {
        ::unsetenv("DISPLAY");
    }
}

} // namespace zorv::testing
