#pragma once

#include <memory>

namespace zorv::platform {

// Holds off the signals that ask a program to end or to stop (SIGINT from Ctrl+C, SIGQUIT from Ctrl+\,
// SIGTERM, SIGHUP, and the job-control stops SIGTSTP from Ctrl+Z, SIGTTIN and SIGTTOU) while it lives,
// on the thread that made it: one that arrives meanwhile waits, and takes its usual effect when the
// hold ends. For a command that must finish what it has begun and report it, so that an interruption
// never leaves done what is neither shown nor logged, nor a process it stopped stopped with it. The
// programs it starts meanwhile are not held.
class InterruptHold {
public:
    InterruptHold();
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

} // namespace zorv::platform
