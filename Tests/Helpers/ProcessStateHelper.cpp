// A test program that puts itself into the process states the snapshot must read right:
//   zorv-state-helper vfork-wait    waits in the kernel for a vfork child that sleeps, the way a
//                                   process stuck in an uninterruptible wait shows (D) for good;
//   zorv-state-helper leader-exit   ends its main thread while another thread runs on (ps: "Zl").
// Both last until they are signalled.
#include <cstring>
#include <pthread.h>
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
    return 2;
}
