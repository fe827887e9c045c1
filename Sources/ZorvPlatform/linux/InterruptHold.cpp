#include "ZorvPlatform/InterruptHold.hpp"

#include <csignal>
#include <pthread.h>

namespace zorv::platform {

struct InterruptHold::Saved {
    sigset_t previous;
    bool held = false;
};

InterruptHold::InterruptHold() : saved_(std::make_unique<Saved>()) {
    sigset_t ending;
    ::sigemptyset(&ending);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU}) {
        ::sigaddset(&ending, signal);
    }
    saved_->held = ::pthread_sigmask(SIG_BLOCK, &ending, &saved_->previous) == 0;
}

InterruptHold::~InterruptHold() {
    if (saved_->held) {
        // What arrived meanwhile is delivered here, as it would have been at once.
        ::pthread_sigmask(SIG_SETMASK, &saved_->previous, nullptr);
    }
}

} // namespace zorv::platform
