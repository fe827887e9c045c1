#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/KeptKernelFile.hpp"

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

using zorv::platform::KeptKernelFile;
using zorv::platform::KeptKernelFolder;
using zorv::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

std::string threadName() {
    char name[17]{};
    ::prctl(PR_GET_NAME, name);
    return name;
}

// Names the calling thread for the scope, and gives it its name back.
class ScopedThreadName {
public:
    explicit ScopedThreadName(const char* name) : previous_(threadName()) { ::prctl(PR_SET_NAME, name); }
    ~ScopedThreadName() { ::prctl(PR_SET_NAME, previous_.c_str()); }
    ScopedThreadName(const ScopedThreadName&) = delete;
    ScopedThreadName& operator=(const ScopedThreadName&) = delete;

private:
    std::string previous_;
};

} // namespace

// A kernel file stays open and each read gives what the kernel says now, not what it said first.
TEST(KeptKernelFile, AKernelFileStaysOpenAndEachReadIsFresh) {
    KeptKernelFile file("/proc/thread-self/comm");
    {
        ScopedThreadName named("zk-kept-one");
        EXPECT_EQ(file.read(), "zk-kept-one\n");
    }
    EXPECT_TRUE(file.isKeptOpen());
    ScopedThreadName named("zk-kept-two");
    EXPECT_EQ(file.read(), "zk-kept-two\n");
    EXPECT_TRUE(file.isKeptOpen());

    KeptKernelFile memory("/proc/meminfo");
    const auto first = memory.read();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->starts_with("MemTotal:"));
    const auto second = memory.read();
    ASSERT_TRUE(second.has_value());
    EXPECT_TRUE(second->starts_with("MemTotal:"));
    EXPECT_EQ(std::count(first->begin(), first->end(), '\n'), std::count(second->begin(), second->end(), '\n'));

    // A file longer than one read's worth comes whole again from its start.
    KeptKernelFile mappings("/proc/self/smaps", KeptKernelFile::Making::recordByRecord);
    std::vector<std::string> firstLines;
    for (int read = 0; read < 2; ++read) {
        const auto text = mappings.read();
        ASSERT_TRUE(text.has_value());
        EXPECT_GT(text->size(), 4096u);
        EXPECT_TRUE(text->ends_with("\n"));
        EXPECT_TRUE(text->substr(text->rfind('\n', text->size() - 2) + 1).starts_with("VmFlags:"));
        firstLines.push_back(text->substr(0, text->find('\n')));
    }
    EXPECT_EQ(firstLines[0], firstLines[1]);
    EXPECT_TRUE(mappings.isKeptOpen());
}

// Any other file is read afresh: one replaced or removed between reads is never read through an old
// descriptor.
TEST(KeptKernelFile, AnOrdinaryFileIsReadAfreshEachTime) {
    TemporaryFolder temporary;
    const auto path = temporary / "meminfo";
    KeptKernelFile file(path);
    EXPECT_EQ(file.read(), std::nullopt);

    zorv::testing::writeFile(path, "first\n");
    EXPECT_EQ(file.read(), "first\n");
    EXPECT_FALSE(file.isKeptOpen());

    const auto replacement = temporary / "replacement";
    zorv::testing::writeFile(replacement, "second\n");
    fs::rename(replacement, path);
    EXPECT_EQ(file.read(), "second\n");

    fs::remove(path);
    EXPECT_EQ(file.read(), std::nullopt);
}

namespace {

std::vector<std::string> names(const std::vector<fs::path>& paths) {
    std::vector<std::string> found;
    for (const auto& path : paths) {
        found.push_back(path.filename().string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

// A kernel folder kept open lists what is there now: a thread started after the first listing is in
// the next one, and gone from the one after it has ended.
TEST(KeptKernelFolder, AKernelFolderStaysOpenAndEachListingIsFresh) {
    KeptKernelFolder tasks("/proc/self/task");
    const auto before = names(tasks.entryPaths());
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(tasks.isKeptOpen());

    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool done = false;
    std::string threadID;
    std::thread worker([&] {
        std::unique_lock held(lock);
        threadID = std::to_string(::gettid());
        started = true;
        changed.notify_all();
        changed.wait(held, [&] { return done; });
    });
    {
        std::unique_lock held(lock);
        changed.wait(held, [&] { return started; });
    }
    const auto during = names(tasks.entryPaths());
    {
        std::lock_guard held(lock);
        done = true;
    }
    changed.notify_all();
    worker.join();
    // A joined thread may stay listed for a moment: the join returns as the thread lets go of its id,
    // before the kernel has taken it out of the process's tasks.
    std::vector<std::string> after;
    zorv::testing::waitUntil([&] {
        after = names(tasks.entryPaths());
        return after == before;
    });

    EXPECT_EQ(during.size(), before.size() + 1);
    EXPECT_NE(std::find(during.begin(), during.end(), threadID), during.end());
    EXPECT_EQ(after, before);
    EXPECT_TRUE(tasks.isKeptOpen());
    for (const auto& path : tasks.entryPaths()) {
        EXPECT_EQ(path.parent_path(), fs::path("/proc/self/task"));
    }
}

// Any other folder is listed afresh: entries added or removed between listings are seen, and a folder
// that is gone lists empty.
TEST(KeptKernelFolder, AnOrdinaryFolderIsListedAfreshEachTime) {
    TemporaryFolder temporary;
    const auto folder = temporary / "zones";
    KeptKernelFolder zones(folder);
    EXPECT_TRUE(zones.entryPaths().empty());

    fs::create_directories(folder / "thermal_zone0");
    zorv::testing::writeFile(folder / "cooling_device0", "");
    EXPECT_EQ(names(zones.entryPaths()), (std::vector<std::string>{"cooling_device0", "thermal_zone0"}));
    EXPECT_FALSE(zones.isKeptOpen());

    fs::remove(folder / "cooling_device0");
    fs::create_directories(folder / "thermal_zone1");
    EXPECT_EQ(names(zones.entryPaths()), (std::vector<std::string>{"thermal_zone0", "thermal_zone1"}));

    fs::remove_all(folder);
    EXPECT_TRUE(zones.entryPaths().empty());
}
