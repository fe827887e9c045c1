/*
 * Checks the parsers for the text of Linux /proc files, the formatting of elapsed time, state
 * letters and CPU shares, and the reading of whole files relative to an open folder. The parsers
 * take plain text, so stored samples and damaged lines can be tested without a live process.
 * Missing data is treated in two ways: parseStat and parseIo reject the text as a whole, while
 * parseStatus and parseMemInfo leave just the field concerned empty.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/linux/ProcFiles.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace zorv::platform::procfs;
using zorv::testing::fixture;

TEST(ProcFiles, StatKeepsATaskNameWithSpacesAndParentheses) {
    auto stat = parseStat(fixture("proc/stat-odd-name.txt"));
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->pid, 4242);
    // The name stands in parentheses and may hold some itself, so only the last ")" ends it.
    // Stopping at the first would give the name "my (odd" and read ")" as the state.
    EXPECT_EQ(stat->comm, "my (odd) ) name");
    EXPECT_EQ(stat->state, 'D');
    EXPECT_EQ(stat->ppid, 1);
    EXPECT_EQ(stat->pgrp, 4242);
    EXPECT_EQ(stat->session, 4242);
    EXPECT_EQ(stat->tpgid, 4250);
    EXPECT_EQ(stat->flags, 4194560u);
    EXPECT_EQ(stat->flags & kernelThreadFlag, 0u);
    // The values stay in the kernel's units: clock ticks for the times and the start, pages for
    // the resident memory.
    EXPECT_EQ(stat->utime, 250u);
    EXPECT_EQ(stat->stime, 130u);
    EXPECT_EQ(stat->numThreads, 7);
    EXPECT_EQ(stat->startTime, 987654u);
    EXPECT_EQ(stat->rssPages, 321);
}

TEST(ProcFiles, TruncatedOrDamagedStatIsRejected) {
    const std::string whole = fixture("proc/stat-odd-name.txt");
    // The last two texts have every field up to the resident pages, so each fails for one reason
    // alone: no parentheses around the name, or a word where the parent's id belongs.
    for (const std::string& text : {std::string(), whole.substr(0, 60), std::string("x (sh) S 1 1 1"),
                                    std::string("12 sh S 1 1 1 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 5 0 9"),
                                    std::string("12 (sh) S one 1 1 0 -1 0 0 0 0 0 1 1 0 0 20 0 1 0 5 0 9")}) {
        EXPECT_FALSE(parseStat(text)) << text;
    }
}

TEST(ProcFiles, StatusGivesTheEffectiveUserAndMemoryParts) {
    auto status = parseStatus(fixture("proc/status.txt"));
    EXPECT_EQ(status.effectiveUid, 1001u);
    EXPECT_EQ(status.rssAnonKiB, 684);
    EXPECT_EQ(status.rssShmemKiB, 12);
    EXPECT_EQ(status.vmSwapKiB, 100);
    EXPECT_EQ(status.voluntarySwitches, 3u);
    EXPECT_EQ(status.involuntarySwitches, 9u);

    // A kernel thread has no user memory, so its status lacks those lines. The fields stay empty
    // instead of becoming 0, which would be a measured value.
    auto kernel = parseStatus(fixture("proc/status-kernel-thread.txt"));
    EXPECT_EQ(kernel.effectiveUid, 0u);
    EXPECT_FALSE(kernel.rssAnonKiB);
    EXPECT_FALSE(kernel.vmSwapKiB);
    EXPECT_EQ(kernel.voluntarySwitches, 51u);

    // Only the whole key counts; a key without a value leaves its field empty.
    auto near = parseStatus("Uid:\n"
                            "Uidx:\t5\t6\t7\t8\n"
                            "RssAnonymous:\t7 kB\n"
                            "xVmSwap:\t9 kB\n"
                            "VmSwap:\t \n"
                            "RssShmem:\t-4 kB\n"
                            "nonvoluntary_ctxt_switches:\t2\n"
                            "voluntary_ctxt_switches:\t1\r\n");
    // "voluntary_ctxt_switches:" is also the tail of the nonvoluntary key, which comes first here;
    // a search that ignored line starts would give 2 instead of 1. The carriage return after the 1
    // does no harm, and the -4 keeps its sign.
    EXPECT_EQ(near, (StatusFields{std::nullopt, std::nullopt, -4, std::nullopt, 1u, 2u}));
    // Keys are found wherever they stand, and the first line counts like the others.
    EXPECT_EQ(parseStatus("voluntary_ctxt_switches:\t4\nRssAnon:\t5 kB\nName:\tx\nUid:\t1\t2\t3\t4"),
              (StatusFields{2u, 5, std::nullopt, std::nullopt, 4u, std::nullopt}));
    EXPECT_EQ(parseStatus(""), StatusFields{});
}

// The lines are read once from the top after the last two: each key is found wherever it stands, a
// missing one does not hide those after it, and the last line counts without its line feed.
TEST(ProcFiles, StatusFindsEachKeyWhereverItStands) {
    const std::string whole = fixture("proc/status.txt");
    // Cuts out one line with its line feed. The key is searched as text, so
    // "voluntary_ctxt_switches" finds the right line only because the kernel writes it before the
    // nonvoluntary one. A key the sample lacks makes substr throw.
    auto line = [&](std::string_view key) {
        const auto start = whole.find(std::string(key) + ":");
        return whole.substr(start, whole.find('\n', start) + 1 - start);
    };
    // The text is taken by value, so the sample stays whole for the other cases. The part has to
    // occur in it, or erase throws.
    auto without = [&](std::string text, const std::string& part) { return text.erase(text.find(part), part.size()); };
    // The two lines are joined in the sample's order, because without() can remove them as one
    // piece only if they stand next to each other there.
    const std::string switches = line("voluntary_ctxt_switches") + line("nonvoluntary_ctxt_switches");
    const std::string shmem = line("RssShmem");
    const StatusFields all{1001u, 684, 12, 100, 3u, 9u};
    struct Case {
        const char* what;
        std::string text;
        StatusFields expected;
    };
    const Case cases[] = {
        {"as the kernel writes it", whole, all},
        {"no line feed at the end", whole.substr(0, whole.size() - 1), all},
        {"switches first", switches + without(whole, switches), all},
        {"last key at the end without a line feed", without(whole, shmem) + shmem.substr(0, shmem.size() - 1), all},
        {"a key missing", without(whole, line("VmSwap")), {1001u, 684, 12, std::nullopt, 3u, 9u}},
        {"switches missing", without(whole, switches), {1001u, 684, 12, 100, std::nullopt, std::nullopt}},
        {"only the last line",
         line("nonvoluntary_ctxt_switches"),
         {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 9u}},
        {"a lone line feed", "\n", {}},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(parseStatus(item.text), item.expected) << item.what;
    }
}

TEST(ProcFiles, IoAndMemInfo) {
    EXPECT_EQ(parseIo(fixture("proc/io.txt")), (IoFields{4096, 24576, 8991, 120}));
    // One counter alone is not enough; the result is empty as a whole.
    EXPECT_FALSE(parseIo("rchar: 1\n"));

    auto memory = parseMemInfo(fixture("proc/meminfo.txt"));
    // The file counts in units of 1024 bytes and the parser returns bytes. The product is above 25
    // billion, too large for a 32-bit int, hence the int64_t in the expected value.
    EXPECT_EQ(memory.totalBytes, int64_t{24682156} * 1024);
    EXPECT_EQ(memory.availableBytes, int64_t{19947116} * 1024);
    EXPECT_FALSE(parseMemInfo("MemTotal: 10 kB\n").availableBytes);
}

TEST(ProcFiles, ElapsedTimeLooksLikePs) {
    struct Case {
        uint64_t seconds;
        const char* text;
    };
    // Hours appear from 3600 seconds on and days from 86400, with the days not padded. 2 days, 4
    // hours, 5 minutes and 6 seconds are 187506 seconds and read "2-04:05:06".
    for (const Case& c :
         {Case{0, "00:00"}, Case{5, "00:05"}, Case{192, "03:12"}, Case{3599, "59:59"}, Case{3600, "01:00:00"},
          Case{86399, "23:59:59"}, Case{86400, "1-00:00:00"}, Case{2 * 86400 + 4 * 3600 + 5 * 60 + 6, "2-04:05:06"},
          Case{123 * 86400 + 1, "123-00:00:01"}}) {
        EXPECT_EQ(formatElapsed(c.seconds), c.text) << c.seconds;
    }
}

TEST(ProcFiles, StateLettersReadTheBsdWay) {
    struct Case {
        char state;
        int32_t pid, pgrp, session, tpgid;
        const char* letters;
    };
    // D turns into U, and t into T. An "s" follows when the process id equals the session, and a
    // "+" when its group equals the terminal's foreground group: 10, 10, 10, 10 gives "Ss+", while
    // 14, 14, 14, -1 gives "Ts".
    for (const Case& c : {
             Case{'S', 10, 10, 10, 10, "Ss+"}, // shell leading its own session in the foreground
             Case{'S', 10, 10, 5, -1, "S"}, Case{'R', 11, 11, 5, 11, "R+"}, Case{'D', 12, 12, 5, 3, "U"},
             Case{'t', 13, 13, 5, 3, "T"}, Case{'T', 14, 14, 14, -1, "Ts"}, Case{'Z', 15, 15, 5, 3, "Z"},
             Case{'I', 2, 0, 0, -1, "I"}, // kernel thread
         }) {
        EXPECT_EQ(bsdState(c.state, c.pid, c.pgrp, c.session, c.tpgid), c.letters) << c.state << c.pid;
    }
}

TEST(ProcFiles, ACPUShareIsNeverAboveWhatTheThreadsAndCoresAllow) {
    struct Case {
        double percent;
        int64_t threads;
        double cores;
        double bounded;
    };
    // The bound is 100 times the smaller of threads and cores, each counted as at least one. In
    // the first row 5 ticks of 10 ms are 50 ms of work in a life of 41 ms, about 122 percent,
    // which a single thread cannot reach.
    const Case cases[] = {
        {122.0, 1, 8, 100.0},  // 5 ticks over a 41 ms life
        {60.0, 1, 8, 60.0},    // within one core
        {350.0, 4, 8, 350.0},  // four busy threads
        {950.0, 16, 8, 800.0}, // more threads than cores
        {180.0, 0, 8, 100.0},  // no thread count read: one thread
        {250.0, 4, 0, 100.0},  // no core count read: one core
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(boundedCPUShare(c.percent, c.threads, c.cores), c.bounded) << c.percent << " " << c.threads;
    }
}

TEST(ProcFiles, AFileIsReadWholeWhateverItsSizeAgainstTheFirstRead) {
    // Around the first read's 4,096 bytes and past twice that; each into a buffer that held more before.
    const zorv::testing::TemporaryFolder folder;
    // Both readers take this descriptor and a name, and look the name up relative to the folder.
    const int opened = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(opened, 0);
    // Longer than the largest file, 12000 bytes, so a reader that does not shorten the buffer
    // leaves x's at its end.
    std::string buffer(20000, 'x');
    for (const size_t size : {0, 1, 200, 4095, 4096, 4097, 8192, 12000}) {
        std::string contents(size, '\0');
        for (size_t index = 0; index < size; ++index) {
            // The pattern repeats after 23 letters, which does not divide 4096: byte 4096 is "c",
            // not "a". A second read that started over or landed in the wrong place therefore
            // changes the contents.
            contents[index] = static_cast<char>('a' + index % 23);
        }
        const auto name = "file-" + std::to_string(size);
        zorv::testing::writeFile(folder / name, contents);
        ASSERT_TRUE(readProcFile(opened, name.c_str(), buffer)) << size;
        EXPECT_EQ(buffer, contents) << size;
        // The batched reader must give the same bytes. Its buffer starts at 30 characters, so it
        // has to shrink for the two smallest files and grow for the others.
        BatchedProcReader files;
        buffer.assign(30, 'y');
        ASSERT_TRUE(files.read(opened, name.c_str(), buffer)) << size;
        EXPECT_EQ(buffer, contents) << size;
    }
    EXPECT_FALSE(readProcFile(opened, "missing", buffer));
    ::close(opened);
}
