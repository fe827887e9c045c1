#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/linux/ListingWatch.hpp"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

using zorv::platform::procfs::ListingWatch;

TEST(ListingWatch, TheLastIdGivenOutIsTheLastFigureOfTheLoadLine) {
    const struct {
        const char* text;
        std::optional<int64_t> id;
    } cases[] = {
        {"0.00 0.01 0.05 1/123 4567\n", 4567},
        {"12.50 3.00 1.00 10/2048 4194304", 4194304},
        {"0.00 0.01 0.05 1/123 4567  \n", 4567},
        {"0.00 0.01 0.05 1/123\n", std::nullopt}, // no id after the tasks
        {"0.00 0.01 0.05 1/123 45x7\n", std::nullopt},
        {"0.00 0.01 0.05 1/123 -4\n", std::nullopt},
        {"4567", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(ListingWatch::lastIssuedId(each.text), each.id) << each.text;
    }
}

namespace {

// A folder that stands for /proc as far as the watch reads it: "self" names a process folder whose stat
// line is this process's with the id and parent given, and "loadavg" is rewritten in place.
class FakeProc {
public:
    FakeProc(pid_t self, pid_t parent) {
        std::ifstream real("/proc/self/stat");
        std::string line((std::istreambuf_iterator<char>(real)), std::istreambuf_iterator<char>());
        // "<pid> (<name>) <state> <ppid> ...": the name may hold spaces, so the fields after it are
        // found from its closing parenthesis.
        const auto close = line.rfind(')');
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        std::string ppid;
        rest >> state >> ppid;
        const std::string tail = line.substr(close + 2 + state.size() + 1 + ppid.size());
        const std::string fake = std::to_string(self) + " (fake) " + state + " " + std::to_string(parent) + tail;
        zorv::testing::writeFile(folder_ / std::to_string(self) / "stat", fake);
        std::filesystem::create_symlink(std::to_string(self), folder_ / "self");
        setLastId(100);
        fd_ = ::open(folder_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ~FakeProc() { ::close(fd_); }
    FakeProc(const FakeProc&) = delete;
    FakeProc& operator=(const FakeProc&) = delete;

    int fd() const { return fd_; }
    // Rewrites the load line in place, as the kernel's file reads anew through a descriptor kept open.
    void setLastId(int64_t id) {
        std::ofstream load(folder_ / "loadavg", std::ios::in | std::ios::out | std::ios::trunc);
        load << "0.00 0.01 0.05 1/123 " << id << "\n";
    }

private:
    zorv::testing::TemporaryFolder folder_;
    int fd_ = -1;
};

} // namespace

TEST(ListingWatch, AListingHoldsForAFewPassesWhileNoIdIsGivenOut) {
    FakeProc proc(::getpid(), ::getppid());
    ListingWatch watch(proc.fd());
    EXPECT_FALSE(watch.listingHolds()); // nothing listed yet
    watch.listed(true);
    for (unsigned pass = 1; pass < ListingWatch::passesOnOneListing; ++pass) {
        EXPECT_TRUE(watch.listingHolds()) << pass;
    }
    EXPECT_FALSE(watch.listingHolds()); // listed anew after that many passes all the same
    watch.listed(true);
    EXPECT_TRUE(watch.listingHolds());

    proc.setLastId(101); // a process or a thread came
    EXPECT_FALSE(watch.listingHolds());
    watch.listed(true);
    EXPECT_TRUE(watch.listingHolds());

    watch.listed(false); // a pass that could not be completed
    EXPECT_FALSE(watch.listingHolds());
    watch.listed(true);
    EXPECT_TRUE(watch.listingHolds());
}

TEST(ListingWatch, AProcOfAnotherNamespaceIsListedAtEveryPass) {
    const struct {
        pid_t self;
        pid_t parent;
    } others[] = {
        {::getpid() + 1, ::getppid()}, // names this process otherwise
        {::getpid(), ::getppid() + 1}, // the same number by chance, but not its parent's
    };
    for (const auto& other : others) {
        FakeProc proc(other.self, other.parent);
        ListingWatch watch(proc.fd());
        for (int pass = 0; pass < 3; ++pass) {
            EXPECT_FALSE(watch.listingHolds()) << other.self << " " << other.parent;
            watch.listed(true);
        }
    }
    ListingWatch closed(-1);
    closed.listed(true);
    EXPECT_FALSE(closed.listingHolds());
}
