// A test program that puts itself into the process states the snapshot must read right:
//   zorv-state-helper vfork-wait    waits in the kernel for a vfork child that sleeps, the way a
//                                   process stuck in an uninterruptible wait shows (D) for good;
//   zorv-state-helper leader-exit   ends its main thread while another thread runs on (ps: "Zl");
//   zorv-state-helper swallow-stops PID
//                                   traces the process as a debugger would and swallows every SIGSTOP
//                                   sent to it, so it never stops; other signals reach it as usual.
// The first two last until they are signalled, the third until its process has ended.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void* sleepForever(void*) {
    for (;;) {
        ::pause();
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "vfork-wait") == 0) {
        const pid_t child = ::vfork();
        if (child == 0) {
            // The parent stays in its wait until this child execs or exits: it does neither for now.
            ::sleep(3600);
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "leader-exit") == 0) {
        pthread_t thread;
        ::pthread_create(&thread, nullptr, sleepForever, nullptr);
        ::pthread_exit(nullptr);
    }
    if (argc > 2 && std::strcmp(argv[1], "swallow-stops") == 0) {
        const pid_t traced = static_cast<pid_t>(std::atoi(argv[2]));
        if (::ptrace(PTRACE_SEIZE, traced, nullptr, nullptr) != 0) {
            return 1;
        }
        // Ready: the caller may send its signals from now on.
        if (::write(STDOUT_FILENO, "traced\n", 7) != 7) {
            return 1;
        }
        while (true) {
            int status = 0;
            if (::waitpid(traced, &status, __WALL) < 0) {
                return errno == ECHILD ? 0 : 1;
            }
            if (WIFEXITED(status) || WIFSIGNALED(status)) {
                return 0;
            }
            if (!WIFSTOPPED(status)) {
                continue;
            }
            const int signal = WSTOPSIG(status);
            // A stop about to be delivered is dropped; anything else (including the trace's own
            // stops, which carry no signal to deliver) goes on.
            const bool passOn = signal != SIGSTOP && signal != SIGTRAP && (status >> 16) == 0;
            ::ptrace(PTRACE_CONT, traced, nullptr, reinterpret_cast<void*>(static_cast<long>(passOn ? signal : 0)));
        }
    }
    return 2;
}
