#pragma once

#include "ZorvKillCLI/TextSink.hpp"

#include <cstddef>
#include <string>

namespace zorv::cli {

// Writes to an open file descriptor (the program's standard output and error). A buffered sink holds
// its text until it has a few kilobytes or is flushed; an unbuffered one writes each piece at once.
// After a write has failed the sink drops what follows, and the caller reports the failure once.
class FileDescriptorSink final : public TextSink {
public:
    enum class Buffering { buffered, unbuffered };
    // terminal: the descriptor is a terminal, so every piece passes `terminalSafeKeepingLayout` on its
    // way, whatever a command forgot to clean; raw: bytes go out as written (a file or a pipe).
    enum class Display { raw, terminal };

    // `writtenBefore` is flushed before this sink writes, so that an error line appears after the
    // output printed ahead of it (standard output, for standard error).
    FileDescriptorSink(int fd, Buffering buffering, FileDescriptorSink* writtenBefore = nullptr,
                       Display display = Display::raw);
    ~FileDescriptorSink() override;
    FileDescriptorSink(const FileDescriptorSink&) = delete;
    FileDescriptorSink& operator=(const FileDescriptorSink&) = delete;

    void write(std::string_view text) override;

    // Writes out what is held; false once any write of this sink has failed.
    bool flush();

    bool failed() const { return failed_; }
    // The errno of the write that failed; 0 when none did, or when the system gave no reason.
    int failureError() const { return failureError_; }

private:
    void writeShown(std::string_view text);
    void writeOut(std::string_view text);

    static constexpr std::size_t capacity = 4096;

    int fd_;
    Buffering buffering_;
    Display display_;
    FileDescriptorSink* writtenBefore_;
    // On the heap rather than in the object: the program's sinks sit in main's frame, where a buffer
    // would push every deeper frame onto stack pages of their own.
    std::string held_;
    bool failed_ = false;
    int failureError_ = 0;
};

} // namespace zorv::cli
