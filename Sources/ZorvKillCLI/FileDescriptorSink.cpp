/*
 * Takes text from callers to a file descriptor. For a terminal it first passes the layout-keeping
 * cleaner; then the sink that must appear earlier is flushed, and the text is either held or sent
 * at once. The first failed write sets a flag shared by the later calls, so text that follows is
 * dropped.
 */
#include "ZorvKillCLI/FileDescriptorSink.hpp"

#include "ZorvKillCLI/TerminalText.hpp"

#include <cerrno>
#include <unistd.h>

namespace zorv::cli {

FileDescriptorSink::FileDescriptorSink(int fd, Buffering buffering, FileDescriptorSink* writtenBefore, Display display)
    : fd_(fd), buffering_(buffering), display_(display), writtenBefore_(writtenBefore) {
    if (buffering_ == Buffering::buffered) {
        held_.reserve(capacity);
    }
}

FileDescriptorSink::~FileDescriptorSink() {
    flush();
}

void FileDescriptorSink::write(std::string_view text) {
    if (failed_) {
        return;
    }
    if (display_ == Display::terminal) {
        writeShown(terminalSafeKeepingLayout(std::string(text)));
    } else {
        writeShown(text);
    }
}

void FileDescriptorSink::writeShown(std::string_view text) {
    if (writtenBefore_ != nullptr) {
        writtenBefore_->flush();
    }
    if (buffering_ == Buffering::unbuffered) {
        writeOut(text);
        return;
    }
    // With 4000 bytes held, a 200-byte piece would pass 4096, so the held text goes out first and
    // the piece starts the next batch.
    if (held_.size() + text.size() > capacity) {
        flush();
        if (text.size() >= capacity) {
            writeOut(text);
            return;
        }
    }
    held_ += text;
}

bool FileDescriptorSink::flush() {
    if (!held_.empty()) {
        writeOut(held_);
        held_.clear();
    }
    return !failed_;
}

void FileDescriptorSink::writeOut(std::string_view text) {
    // A signal may interrupt a write before or after part of the text went out; the rest is retried.
    while (!failed_ && !text.empty()) {
        const auto written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A zero return also ends the loop, since retrying without progress could spin forever.
        if (written <= 0) {
            failed_ = true;
            failureError_ = written < 0 ? errno : 0;
            return;
        }
        text.remove_prefix(static_cast<size_t>(written));
    }
}

} // namespace zorv::cli
