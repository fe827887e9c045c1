/*
 * Runs the descriptor-backed sink against real descriptors: a pipe drained by a thread, and
 * `/dev/full` for a write that fails. The tests pin down when held text goes out, how two sinks on
 * one descriptor keep their order, that short writes are completed, and that a failure sticks.
 * Where a pipe is used, the sinks must be gone before `finish` closes its write end, and only then
 * is the received text compared.
 */
#include "ZorvKillCLI/FileDescriptorSink.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using zorv::cli::FileDescriptorSink;
using zorv::cli::StringSink;

namespace {

// A pipe whose read end is drained on a thread into `received`.
struct DrainedPipe {
    int readEnd = -1;
    int writeEnd = -1;
    std::string received;
    std::thread reader;

    // The thread keeps a pointer to this object, so the object must stay where it is, and `finish`
    // has to run once: a `std::thread` destroyed while still joinable ends the program.
    DrainedPipe() {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        readEnd = ends[0];
        writeEnd = ends[1];
        reader = std::thread([this] {
            char chunk[4096];
            ssize_t got = 0;
            while ((got = ::read(readEnd, chunk, sizeof chunk)) != 0) {
                if (got > 0) {
                    received.append(chunk, static_cast<size_t>(got));
                } else if (errno != EINTR) {
                    break;
                }
            }
        });
    }
    // Closes the write end and waits for the reader to see the end.
    const std::string& finish() {
        ::close(writeEnd);
        // Only after the join may `received` be read, since the reader appends to it without a
        // lock. The join returns because the write end just closed was the last one, which makes
        // `read` give 0.
        reader.join();
        ::close(readEnd);
        return received;
    }
};

std::atomic<int> interruptions{0};
void countInterruption(int) {
    interruptions.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

TEST(TextSink, PrintsNumbersInPlainDigits) {
    StringSink sink;
    sink << std::numeric_limits<std::int64_t>::min() << ' ' << std::numeric_limits<std::uint64_t>::max() << ' '
         << std::int32_t{-7} << ' ' << std::uint16_t{65535} << ' ' << short{-1} << ' ' << size_t{0} << ' '
         << std::string("text") << ' ' << std::string_view("view") << ' ' << "literal";
    EXPECT_EQ(sink.text(), "-9223372036854775808 18446744073709551615 -7 65535 -1 0 text view literal");
}

TEST(FileDescriptorSink, HoldsOutputUntilFlushedAndWritesErrorsAfterIt) {
    DrainedPipe pipe;
    {
        FileDescriptorSink out(pipe.writeEnd, FileDescriptorSink::Buffering::buffered);
        // Both sinks share one descriptor, and the link to `out` makes `err` push out the held
        // text first; otherwise the warning would come before `PID\t42`.
        FileDescriptorSink err(pipe.writeEnd, FileDescriptorSink::Buffering::unbuffered, &out);
        out << "PID\t" << 42 << '\n';
        err << "warning: " << 7 << " left\n";
        out << "last line\n";
        EXPECT_TRUE(out.flush());
        EXPECT_FALSE(out.failed());
    }
    EXPECT_EQ(pipe.finish(), "PID\t42\nwarning: 7 left\nlast line\n");
}

TEST(FileDescriptorSink, WritesEverythingWhenSignalsCutWritesShort) {
    // Without SA_RESTART a signal ends a blocked pipe write early: short, or with EINTR when nothing
    // went out yet.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countInterruption;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    std::string large;
    // 4 MiB a round is far more than a pipe holds by default, so writes block and signals can cut
    // them. Numbered lines make a lost or repeated piece show.
    for (size_t i = 0; large.size() < (4u << 20); ++i) {
        large += std::to_string(i) + '\n';
    }
    DrainedPipe pipe;
    std::atomic<bool> done{false};
    pthread_t writerThread{};
    std::atomic<bool> started{false};
    std::thread writer([&] {
        writerThread = ::pthread_self();
        started = true;
        FileDescriptorSink out(pipe.writeEnd, FileDescriptorSink::Buffering::buffered);
        for (int round = 0; round < 4; ++round) {
            out << "head " << round << '\n';
            out << large;
            out << "tail\n";
        }
        EXPECT_TRUE(out.flush());
        done = true;
    });
    while (!started) {
        std::this_thread::yield();
    }
    interruptions = 0;
    while (!done) {
        ::pthread_kill(writerThread, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    writer.join();
    ::sigaction(SIGUSR1, &previous, nullptr);

    std::string expected;
    for (int round = 0; round < 4; ++round) {
        expected += "head " + std::to_string(round) + "\n" + large + "tail\n";
    }
    const auto& received = pipe.finish();
    // Without one signal delivered the test would prove nothing.
    EXPECT_GT(interruptions.load(), 0);
    EXPECT_EQ(received.size(), expected.size());
    // Compared as a plain condition so that a mismatch does not print two texts of some 16 MiB.
    EXPECT_TRUE(received == expected);
}

TEST(FileDescriptorSink, AFailedWriteIsKeptWithItsReasonAndLaterTextDropped) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    FileDescriptorSink out(full, FileDescriptorSink::Buffering::buffered);
    out << "some output\n";
    EXPECT_FALSE(out.failed()); // still held
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.failureError(), ENOSPC);
    out << std::string(10000, 'x');
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.failureError(), ENOSPC);
    ::close(full);
}

TEST(FileDescriptorSink, ATerminalGetsNoControlCharacterWhateverIsWritten) {
    DrainedPipe pipe;
    {
        FileDescriptorSink out(pipe.writeEnd, FileDescriptorSink::Buffering::buffered, nullptr,
                               FileDescriptorSink::Display::terminal);
        // The two sequences lose ESC, BEL and ESC, three `?` in all, while the tab and newline
        // around the columns remain. JSON text gets the same treatment.
        out << "NAME\tPID\n"
            << std::string("x\x1b]0;T\a\x1b[2J") << '\t' << 7 << '\n'
            << "{\"name\":\"\xC2\x9B"
               "1m\"}\n";
    }
    EXPECT_EQ(pipe.finish(), "NAME\tPID\nx?]0;T??[2J\t7\n{\"name\":\"?1m\"}\n");
}
