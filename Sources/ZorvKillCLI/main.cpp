#include "ZorvKillCLI/CommandLine.hpp"
#include "ZorvKillCLI/FileDescriptorSink.hpp"
#include "ZorvKillCLI/StateFileNoticeOutput.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvPlatform/InterruptHold.hpp"
#include "ZorvPlatform/StandardStreams.hpp"

#include <cstring>
#include <malloc.h>
#include <optional>
#include <unistd.h>

int main(int argc, char** argv) {
    using zorv::cli::FileDescriptorSink;
    // A command lives for moments and its large lists (the process table, the acts, the state file's
    // text) come and go: kept in the heap, the memory one frees is the next one's, where mapping each
    // anew would touch fresh pages every time; nothing is handed back before the end.
    ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
    const auto streams = zorv::platform::streams::prepare();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // An act runs to its end, and what it did is printed and logged, before Ctrl+C, Ctrl+\, SIGTERM or
    // SIGHUP ends the tool or Ctrl+Z stops it: the hold ends after the output is written, on the way out
    // of this function, so nothing the act stopped waits on a stopped tool.
    std::optional<zorv::platform::InterruptHold> hold;
    if (zorv::cli::actsOnProcesses(arguments)) {
        hold.emplace();
    }
    // Standard error is written at once, after what standard output holds, so the lines of both
    // arrive in the order they were printed.
    // A terminal never gets a control character it would act on, whatever the text holds.
    const auto display = [](int fd) {
        return ::isatty(fd) == 1 ? FileDescriptorSink::Display::terminal : FileDescriptorSink::Display::raw;
    };
    FileDescriptorSink out(STDOUT_FILENO, FileDescriptorSink::Buffering::buffered, nullptr, display(STDOUT_FILENO));
    FileDescriptorSink err(STDERR_FILENO, FileDescriptorSink::Buffering::unbuffered, &out, display(STDERR_FILENO));
    zorv::cli::Console console{out, err};
    int status = zorv::cli::ZorvKillCLI::main(arguments, console);
    zorv::cli::printStateFileNotices(console);
    // The command has done (and logged) what it did; the report of it is what did not arrive.
    if (!out.flush() || streams.outputWasClosed) {
        const char* reason = streams.outputWasClosed   ? "standard output is closed"
                             : out.failureError() != 0 ? std::strerror(out.failureError())
                                                       : "write failed";
        err << "zorvkill: could not write the output: " << reason << '\n';
        return status == 0 ? 1 : status;
    }
    return status;
}
