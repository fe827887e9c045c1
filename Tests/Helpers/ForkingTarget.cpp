// A lone process that keeps starting short-lived children, for the tests of what a kill of a process
// with no children leaves behind:
//   zorv-forking-target [GAP_MICROSECONDS]
// forks a child, waits for it, rests GAP_MICROSECONDS (3000 by default), and again, for ever. A child
// lives half a millisecond while its parent lives; one whose parent has ended meanwhile (it escaped the
// kill of its parent) runs on for a minute, so a test sees it. Most of the time the process has no
// child at all.
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const long gap = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 3000;
    const pid_t self = ::getpid();
    for (;;) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::usleep(500);
            if (::getppid() == self) {
                ::_exit(0);
            }
            ::sleep(60);
            ::_exit(0);
        }
        if (child > 0) {
            ::waitpid(child, nullptr, 0);
        }
        ::usleep(static_cast<useconds_t>(gap));
    }
}
