/*
 * Carries a signal from its handler to the event loop through a pipe: the handler writes the
 * number as one byte, and a notifier wakes the reader, which emits the quit request.
 */
#include "ZorvKillApp/Services/QuitSignals.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zorv::app {
namespace {

constexpr std::array<int, 3> handledSignals = {SIGTERM, SIGINT, SIGHUP};
volatile sig_atomic_t writeEnd = -1;

void onSignal(int number) {
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    if (writeEnd >= 0) {
        // A full pipe already holds a request; dropping this one loses nothing.
        [[maybe_unused]] auto written = ::write(writeEnd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    // Non-blocking, so a full pipe cannot hang the handler and the read loop ends once the pipe is
    // empty.
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    writeEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readPending);
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        ::sigaction(handledSignals[i], &action, &previous_[i]);
    }
}

QuitSignals::~QuitSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    // The handlers go before the pipe is closed; a late signal could otherwise write to a
    // descriptor number already in use elsewhere.
    for (std::size_t i = 0; i < handledSignals.size(); ++i) {
        ::sigaction(handledSignals[i], &previous_[i], nullptr);
    }
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void QuitSignals::readPending() {
    unsigned char byte = 0;
    int last = 0;
    // Signals read together give one request with the last number: SIGINT followed by SIGTERM
    // emits quitRequested(SIGTERM) once.
    while (::read(pipe_[0], &byte, 1) == 1) {
        last = byte;
    }
    if (last != 0) {
        emit quitRequested(last);
    }
}

} // namespace zorv::app
