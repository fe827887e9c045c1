#include "FakeLineage.hpp"
#include "FakeLsof.hpp"
#include "LoopbackListener.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvPlatform/ChildProcess.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::FakeLineage;
using zorv::testing::FakeLsof;
using zorv::testing::fixture;
using zorv::testing::fixturePath;
using zorv::testing::TemporaryFolder;

namespace {

ProcessEntry known(std::int32_t pid, std::string name, std::string executablePath,
                   std::optional<std::string> bundlePath = std::nullopt) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = std::move(name);
    entry.executablePath = std::move(executablePath);
    entry.bundlePath = std::move(bundlePath);
    return entry;
}

// Every owner in the saved listings, so no line depends on what runs on this machine.
std::vector<ProcessEntry> knownOwners() {
    return {known(410, "beta", "/usr/bin/beta", "/usr/share/applications/beta.desktop"),
            known(411, "Alpha", "/opt/alpha/bin/alpha"),
            known(612, "server", "/usr/sbin/server"),
            known(614, "nostate", "/usr/bin/nostate"),
            known(88, "resolver", "/usr/sbin/resolver"),
            known(700, "Editor", "/usr/bin/editor"),
            known(701, "shell", "/bin/sh", "")};
}

std::vector<std::string> ids(const auto& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries) {
        result.push_back(entry.id);
    }
    return result;
}

std::string ownExecutable() {
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// A family of no process: nothing is left out of a listing as its own.
OwnProcessFamily nobody() {
    return FakeLineage{}.familyOf(0);
}

} // namespace

TEST(PortAndLockScannerService, ParsesListenersAndSkipsWhatIsNotOne) {
    const auto index = PortAndLockScannerService::indexByPID(knownOwners());
    const auto entries = PortAndLockScannerService::parseListeningLsofOutput(fixture("lsof/listening-tcp.txt"), index);

    // In the listing's order; the parser itself keeps the IPv4/IPv6 twin (the scan drops it).
    EXPECT_EQ(ids(entries), (std::vector<std::string>{"410-TCP-*:8080-LISTEN", "410-TCP-*:8080-LISTEN",
                                                      "411-TCP-127.0.0.1:8080-LISTEN", "612-TCP-[::1]:7000-LISTEN",
                                                      "614-TCP-127.0.0.1:9000-"}));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0], ListeningPortEntry(410, "beta", "/usr/share/applications/beta.desktop", "TCP", 8080, "*",
                                             "*:8080", "LISTEN"));
    EXPECT_EQ(entries[3].bindAddress, "[::1]");
    EXPECT_EQ(entries[3].portNumber, 7000);
    EXPECT_EQ(entries[3].executablePath, "/usr/sbin/server");
    EXPECT_EQ(entries[4].state, "");
}

TEST(PortAndLockScannerService, NamesOwnersMissingFromTheSnapshotFromTheSystem) {
    const std::string listing = "COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME\n"
                                "selftest " +
                                std::to_string(::getpid()) +
                                " me 3u IPv4 0x1 0t0 TCP 127.0.0.1:4000 (LISTEN)\n"
                                "gone 2147483000 me 3u IPv4 0x2 0t0 UDP *:4001\n";
    const auto entries = PortAndLockScannerService::parseListeningLsofOutput(listing, {});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].processName, "selftest");
    EXPECT_EQ(entries[0].executablePath, ownExecutable());
    EXPECT_EQ(entries[1].processName, "gone");
    EXPECT_EQ(entries[1].executablePath, ""); // no such process
    EXPECT_EQ(entries[1].state, "BOUND");
    EXPECT_EQ(entries[1].id, "2147483000-UDP-*:4001-BOUND");
}

TEST(PortAndLockScannerService, SplitsHostAndPortAtTheLastColon) {
    const std::vector<std::tuple<std::string, std::string, std::int64_t>> cases = {
        {"127.0.0.1:8080", "127.0.0.1", 8080},
        {"[fe80::1%en0]:53", "[fe80::1%en0]", 53},
        {"*:*", "*", 0},
        {"*:0", "*", 0},
        {"nocolon", "nocolon", 0},
        {"host:", "host", 0},
        {"host:+12", "host", 12},
        {"host:-3", "host", -3},
        {"host:12x", "host", 0},
        {"host:99999999999999999999", "host", 0},
    };
    for (const auto& [endpoint, host, port] : cases) {
        EXPECT_EQ(PortAndLockScannerService::splitHostAndPort(endpoint), std::make_pair(host, port)) << endpoint;
    }
}

TEST(PortAndLockScannerService, ScanRunsBothPassesDropsDuplicatesAndSorts) {
    FakeLsof lsof({{"-iTCP", fixturePath("lsof/listening-tcp.txt")}, {"-iUDP", fixturePath("lsof/listening-udp.txt")}});
    const auto entries = PortAndLockScannerService(lsof.executable()).scanListeningPorts(knownOwners()).ports;

    EXPECT_EQ(lsof.arguments(), (std::vector<std::string>{"-nP", "-iTCP", "-sTCP:LISTEN", "-nP", "-iUDP"}));
    // TCP before UDP whatever the ports; Alpha before beta on one port; one IPv4/IPv6 twin each;
    // the TCP and UDP sockets of beta on 8080 are two entries.
    EXPECT_EQ(ids(entries), (std::vector<std::string>{"612-TCP-[::1]:7000-LISTEN", "411-TCP-127.0.0.1:8080-LISTEN",
                                                      "410-TCP-*:8080-LISTEN", "614-TCP-127.0.0.1:9000-",
                                                      "88-UDP-*:5353-BOUND", "410-UDP-*:8080-BOUND"}));
}

TEST(PortAndLockScannerService, ParsesFileOwnersOncePerDescriptor) {
    const auto index = PortAndLockScannerService::indexByPID(knownOwners());
    const auto entries =
        PortAndLockScannerService::parseFileLockLsofOutput(fixture("lsof/file-locks.txt"), "/srv/work", index);
    EXPECT_EQ(ids(entries), (std::vector<std::string>{"700-4w-/srv/work/my report.txt",
                                                      "700-5r-/srv/work/my report.txt", "701-cwd-/srv/work"}));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], FileLockOwnerEntry(700, "Editor", "/usr/bin/editor", "4w", "/srv/work/my report.txt"));
    EXPECT_EQ(entries[2].executablePath, "/bin/sh"); // an empty bundle path does not stand in for the executable
}

TEST(PortAndLockScannerService, HoldsAreOpenDescriptorsAndWorkingFoldersNotMereUse) {
    const auto entries =
        PortAndLockScannerService::parseFileLockLsofOutput(fixture("lsof/file-holds.txt"), "/srv/work", {});
    // Gone: the root folder, program text, memory maps (kept or deleted), and a working folder in a
    // folder below the scanned one. Kept: a descriptor on a file in it or on the folder itself, and a
    // working folder that is the folder.
    EXPECT_EQ(ids(entries),
              (std::vector<std::string>{"700-3r-/srv/work/notes.txt", "701-cwd-/srv/work", "705-5r-/srv/work"}));
    EXPECT_EQ(
        PortAndLockScannerService::parentIDsInLsofOutput(fixture("lsof/file-holds.txt")),
        (std::unordered_map<std::int32_t, std::int32_t>{{1, 0}, {700, 1}, {701, 700}, {2147483000, 700}, {705, 1}}));
    EXPECT_TRUE(PortAndLockScannerService::parentIDsInLsofOutput(fixture("lsof/file-locks.txt")).empty());
}

TEST(PortAndLockScannerService, FileScanResolvesThePathAsTheKernelDoesAndUsesTheRightOption) {
    FakeLsof lsof({{"", fixturePath("lsof/file-locks.txt")}});
    const PortAndLockScannerService scanner(lsof.executable(), nobody());
    TemporaryFolder folder;
    zorv::testing::writeFile(folder / "-a b.txt", "x");
    std::filesystem::create_directories(folder / "sub");
    // "a/s" leads to "real/inner": "a/s/../target" is "real/target", not the "a/target" the text suggests.
    std::filesystem::create_directories(folder / "real" / "inner");
    std::filesystem::create_directories(folder / "a");
    zorv::testing::writeFile(folder / "real" / "target", "true");
    zorv::testing::writeFile(folder / "a" / "target", "bystander");
    std::filesystem::create_directory_symlink("../real/inner", folder / "a" / "s");

    const auto relative = std::filesystem::relative(folder.path()) / "sub" / ".." / "-a b.txt";
    ASSERT_TRUE(relative.is_relative());
    // The listing's working folder is not the scanned file: two holds of three.
    EXPECT_EQ(scanner.scanFileLocks(relative.string(), knownOwners()).size(), 2u);
    scanner.scanFileLocks((folder.path() / "sub" / "").string(), knownOwners());
    scanner.scanFileLocks((folder / "a" / "s" / ".." / "target").string(), knownOwners());
    const auto real = std::filesystem::canonical(folder.path()); // the temporary folder may lie behind a link
    EXPECT_EQ(lsof.arguments(), (std::vector<std::string>{"-nP", "-R", "--", (real / "-a b.txt").string(), "-nP", "-R",
                                                          "+d", (real / "sub").string(), "-nP", "-R", "--",
                                                          (real / "real" / "target").string()}));

    EXPECT_TRUE(scanner.scanFileLocks((folder.path() / "missing").string(), knownOwners()).empty());
    EXPECT_TRUE(scanner.scanFileLocks((folder.path() / "a" / "missing" / "..").string(), knownOwners()).empty());
    EXPECT_TRUE(scanner.scanFileLocks("", knownOwners()).empty());
    EXPECT_EQ(lsof.arguments().size(), 12u); // nothing run for a path that leads nowhere
}

TEST(PortAndLockScannerService, FileScanLeavesOutItsOwnProcessAndWhatItStarted) {
    FakeLsof lsof({{"", fixturePath("lsof/file-holds-own.txt")}});
    TemporaryFolder folder;
    zorv::testing::writeFile(folder / "held", "x");
    // 500 is this program; 900 and 901 are the lister and its helper, gone by the time the listing is
    // read, known only from the listing; 902 was started through 800, which is still there.
    FakeLineage lineage;
    lineage.table = {{500, {400, 400, 400}},
                     {400, {1, 400, 400}},
                     {800, {500, 500, 400}},
                     {902, {800, 500, 400}},
                     {903, {1, 903, 903}}};
    const PortAndLockScannerService scanner(lsof.executable(), lineage.familyOf(500));
    EXPECT_EQ(ids(scanner.scanFileLocks((folder / "held").string(), {})), std::vector<std::string>{"903-6w-/srv/held"});

    const PortAndLockScannerService forNobody(lsof.executable(), nobody());
    EXPECT_EQ(forNobody.scanFileLocks((folder / "held").string(), {}).size(), 5u);
}

TEST(PortAndLockScannerService, WithoutLsofBothScansAreEmpty) {
    TemporaryFolder folder;
    const PortAndLockScannerService scanner(folder / "no-lsof");
    EXPECT_TRUE(scanner.scanListeningPorts(knownOwners()).ports.empty());
    EXPECT_TRUE(scanner.scanFileLocks(folder.path().string(), knownOwners()).empty());
}

TEST(PortAndLockScannerService, FindsOwnLoopbackListenerAndOpenFile) {
    if (!platform::isExecutableFile(platform::tools::lsofExecutable())) {
        GTEST_SKIP() << "lsof is not installed";
    }
    zorv::testing::LoopbackListener listener;
    const int port = listener.port();
    ASSERT_GT(port, 0);

    TemporaryFolder folder;
    const auto file = folder / "held open.txt";
    zorv::testing::writeFile(file, "data");
    const int descriptor = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);

    const PortAndLockScannerService scanner;
    const auto self = known(::getpid(), "SelfTest", "/opt/self/test");
    const auto ports = scanner.scanListeningPorts({self}).ports;
    const auto ownPort = std::find_if(ports.begin(), ports.end(), [&](const ListeningPortEntry& entry) {
        return entry.pid == ::getpid() && entry.portNumber == port;
    });
    ASSERT_NE(ownPort, ports.end()) << "port " << port;
    EXPECT_EQ(*ownPort, ListeningPortEntry(::getpid(), "SelfTest", "/opt/self/test", "TCP", port, "127.0.0.1",
                                           "127.0.0.1:" + std::to_string(port), "LISTEN"));

    // Asked for this program, its own descriptor is no hold; asked for no process, it is.
    EXPECT_TRUE(scanner.scanFileLocks(file.string(), {}).empty());
    const auto holders =
        PortAndLockScannerService(platform::tools::lsofExecutable(), nobody()).scanFileLocks(file.string(), {});
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, ::getpid());
    EXPECT_EQ(holders[0].lockedPath, file.string());
    EXPECT_EQ(holders[0].fileDescriptor, std::to_string(descriptor) + "r");
    EXPECT_EQ(holders[0].executablePath, ownExecutable()); // not in the given processes: asked of the system

    ::close(descriptor);
}

// Sockets of every kind a listing tells apart, held by this test: TCP listeners on any address and on
// loopback (IPv4 and, where the machine has it, IPv6), bound UDP sockets, and a connected UDP socket
// that is no listener. All on ports the system picks; closed at the end.
class OwnSockets {
public:
    OwnSockets() {
        open(AF_INET, SOCK_STREAM, "0.0.0.0");
        open(AF_INET, SOCK_STREAM, "127.0.0.1");
        open(AF_INET6, SOCK_STREAM, "::");
        open(AF_INET6, SOCK_STREAM, "::1");
        open(AF_INET, SOCK_DGRAM, "127.0.0.1");
        open(AF_INET, SOCK_DGRAM, "0.0.0.0");
        open(AF_INET6, SOCK_DGRAM, "::");
        const int connected = open(AF_INET, SOCK_DGRAM, "127.0.0.1");
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(9);
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connected >= 0) {
            ::connect(connected, reinterpret_cast<sockaddr*>(&peer), sizeof(peer));
        }
    }
    ~OwnSockets() {
        for (int fd : fds_) {
            ::close(fd);
        }
    }
    OwnSockets(const OwnSockets&) = delete;
    OwnSockets& operator=(const OwnSockets&) = delete;

private:
    int open(int family, int type, const char* address) {
        const int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            return -1;
        }
        sockaddr_storage storage{};
        socklen_t length = 0;
        if (family == AF_INET) {
            auto* ipv4 = reinterpret_cast<sockaddr_in*>(&storage);
            ipv4->sin_family = AF_INET;
            ::inet_pton(AF_INET, address, &ipv4->sin_addr);
            length = sizeof(sockaddr_in);
        } else {
            auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&storage);
            ipv6->sin6_family = AF_INET6;
            ::inet_pton(AF_INET6, address, &ipv6->sin6_addr);
            length = sizeof(sockaddr_in6);
        }
        if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 ||
            (type == SOCK_STREAM && ::listen(fd, 1) != 0)) {
            ::close(fd);
            return -1; // no IPv6 here
        }
        fds_.push_back(fd);
        return fd;
    }

    std::vector<int> fds_;
};

TEST(PortAndLockScannerService, KernelTablesListTheSamePortsAsLsof) {
    if (!platform::isExecutableFile(platform::tools::lsofExecutable())) {
        GTEST_SKIP() << "lsof is not installed";
    }
    OwnSockets sockets;
    const auto self = known(::getpid(), "SelfTest", "/opt/self/test");
    const auto ownPorts = [](std::vector<ListeningPortEntry> ports) {
        std::erase_if(ports, [](const ListeningPortEntry& entry) { return entry.pid != ::getpid(); });
        return ports;
    };
    const auto fromKernel = ownPorts(PortAndLockScannerService().scanListeningPorts({self}).ports);
    const auto fromLsof =
        ownPorts(PortAndLockScannerService(platform::tools::lsofExecutable()).scanListeningPorts({self}).ports);
    EXPECT_GE(fromKernel.size(), 4u); // the IPv4 listeners and bound sockets at least
    EXPECT_EQ(fromKernel, fromLsof);
}

TEST(PortAndLockScannerService, UnlockSparesWhatStartedThisProgramAndWhatSharesItsGroupOrSession) {
    // This program is 500 in group 450 of session 400; its shell 450 was started by 400.
    FakeLineage lineage;
    lineage.table = {{500, {450, 450, 400}}, {450, {400, 450, 400}},
                     {400, {1, 400, 400}},   {451, {450, 450, 400}}, // the other side of its pipe
                     {460, {400, 460, 400}},                         // another job in its terminal
                     {470, {1, 400, 470}},   // in the group of its shell's parent, in a session of its own
                     {700, {1, 700, 700}},   // a program started elsewhere
                     {701, {700, 700, 700}}, // and its child
                     {2, {0, 0, 0}}};
    const auto holder = [](std::int32_t pid) {
        return FileLockOwnerEntry(pid, "p" + std::to_string(pid), "/usr/bin/p", "3r", "/tmp/held");
    };
    struct Case {
        std::vector<std::int32_t> holders;
        std::set<std::int32_t> targets;
        std::vector<std::pair<std::int32_t, SparedHolderReason>> spared;
    };
    const Case cases[] = {
        {{}, {}, {}},
        {{-1, 0, 1, 500}, {}, {}},
        {{2, 700, 701, 700}, {2, 700, 701}, {}},
        {{450, 400}, {}, {{450, SparedHolderReason::ancestor}, {400, SparedHolderReason::ancestor}}},
        {{451, 700}, {700}, {{451, SparedHolderReason::processGroup}}},
        {{460, 451, 460}, {}, {{460, SparedHolderReason::session}, {451, SparedHolderReason::processGroup}}},
        {{470}, {}, {{470, SparedHolderReason::processGroup}}},
        {{999}, {}, {{999, SparedHolderReason::unknownLineage}}}, // gone, or closed to us: left alone
    };
    for (const Case& c : cases) {
        std::vector<FileLockOwnerEntry> holders;
        for (auto pid : c.holders) {
            holders.push_back(holder(pid));
        }
        UnlockPlan expected{c.targets, {}};
        for (auto [pid, reason] : c.spared) {
            expected.spared.push_back({pid, "p" + std::to_string(pid), reason});
        }
        EXPECT_EQ(PortAndLockScannerService::planUnlock(holders, lineage.familyOf(500)), expected) << c.holders.size();
    }

    // Where this program stands cannot be read: nothing may be ended.
    const auto blind = PortAndLockScannerService::planUnlock({holder(700)}, FakeLineage{}.familyOf(500));
    EXPECT_TRUE(blind.targets.empty());
    EXPECT_EQ(blind.spared, (std::vector<SparedHolder>{{700, "p700", SparedHolderReason::unknownLineage}}));
}

TEST(PortAndLockScannerService, PortOwnersAreTheListenersOnThatPortOnce) {
    const std::vector<ListeningPortEntry> ports{
        ListeningPortEntry(410, "beta", "/usr/bin/beta", "TCP", 8080, "127.0.0.1", "127.0.0.1:8080", "LISTEN"),
        ListeningPortEntry(410, "beta", "/usr/bin/beta", "UDP", 8080, "127.0.0.1", "127.0.0.1:8080", ""),
        ListeningPortEntry(411, "alpha", "/usr/bin/alpha", "TCP", 8080, "[::1]", "[::1]:8080", "LISTEN"),
        ListeningPortEntry(412, "gamma", "/usr/bin/gamma", "TCP", 80, "*", "*:80", "LISTEN")};
    EXPECT_EQ(PortAndLockScannerService::portOwnerPIDs(ports, 8080), (std::set<std::int32_t>{410, 411}));
    EXPECT_EQ(PortAndLockScannerService::portOwnerPIDs(ports, 80), (std::set<std::int32_t>{412}));
    EXPECT_TRUE(PortAndLockScannerService::portOwnerPIDs(ports, 8081).empty());
}

TEST(PortAndLockScannerService, AListingOfAPathReplacedByALinkMeanwhileIsDropped) {
    TemporaryFolder folder;
    const auto root = std::filesystem::canonical(folder.path());
    std::filesystem::create_directories(root / "d");
    std::filesystem::create_directories(root / "other");
    // A lister that puts a link where the folder was while it runs, then lists a holder.
    const auto lister = root / "lsof";
    zorv::testing::writeFile(lister, "#!/bin/sh\nmv '" + (root / "d").string() + "' '" + (root / "d.old").string() +
                                         "' && ln -s '" + (root / "other").string() + "' '" + (root / "d").string() +
                                         "'\ncat '" + fixturePath("lsof/file-locks.txt").string() + "'\n");
    std::filesystem::permissions(lister, std::filesystem::perms::owner_all);
    const PortAndLockScannerService scanner(lister, nobody());
    const auto opened = platform::files::OpenedItem::open((root / "d").string());
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(scanner.scanOpenedItem(*opened, knownOwners()).owners.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(root / "d")); // the lister did run

    std::filesystem::remove(root / "d");
    std::filesystem::rename(root / "d.old", root / "d");
    std::filesystem::remove(lister);
    zorv::testing::writeFile(lister, "#!/bin/sh\ncat '" + fixturePath("lsof/file-locks.txt").string() + "'\n");
    std::filesystem::permissions(lister, std::filesystem::perms::owner_all);
    const auto again = platform::files::OpenedItem::open((root / "d").string());
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(scanner.scanOpenedItem(*again, knownOwners()).owners.size(), 2u);
    EXPECT_FALSE(platform::files::OpenedItem::open("relative/d").has_value());
}

namespace {

// A child of this test that holds, in `folder`: its working folder (unless another is given), the
// folder itself, a file open for reading, one open for reading and writing under a write lock of its
// own, one open for writing, a memory-mapped file (its descriptor closed) and a deleted open file.
// Ended when the object goes.
class HoldingChild {
public:
    explicit HoldingChild(const std::filesystem::path& folder, std::filesystem::path workingFolder = {}) {
        if (workingFolder.empty()) {
            workingFolder = folder;
        }
        for (const char* name : {"read.txt", "locked.txt", "write.txt", "mapped.bin", "gone.txt"}) {
            zorv::testing::writeFile(folder / name, "contents");
        }
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only calls that are safe after a fork.
            const std::string base = folder.string() + "/";
            (void)::chdir(workingFolder.c_str());
            (void)::open((base + "read.txt").c_str(), O_RDONLY);
            const int locked = ::open((base + "locked.txt").c_str(), O_RDWR);
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            (void)::fcntl(locked, F_SETLK, &lock);
            (void)::open((base + "write.txt").c_str(), O_WRONLY);
            (void)::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            const int mapped = ::open((base + "mapped.bin").c_str(), O_RDONLY);
            (void)::mmap(nullptr, 8, PROT_READ, MAP_PRIVATE, mapped, 0);
            ::close(mapped);
            (void)::open((base + "gone.txt").c_str(), O_RDONLY);
            (void)::unlink((base + "gone.txt").c_str());
            (void)::write(ready[1], "1", 1);
            for (;;) {
                ::pause();
            }
        }
        char byte = 0;
        ::close(ready[1]);
        (void)::read(ready[0], &byte, 1);
        ::close(ready[0]);
    }
    ~HoldingChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

} // namespace

TEST(PortAndLockScannerService, KernelTablesListTheSameHoldsAsLsof) {
    if (!platform::isExecutableFile(platform::tools::lsofExecutable())) {
        GTEST_SKIP() << "lsof is not installed";
    }
    TemporaryFolder folder;
    TemporaryFolder elsewhere;
    HoldingChild child(folder.path());
    ASSERT_GT(child.pid(), 0);
    std::filesystem::create_hard_link(folder / "locked.txt", elsewhere / "alias.txt");
    const auto childsHolds = [&](std::vector<FileLockOwnerEntry> holds) {
        std::erase_if(holds, [&](const FileLockOwnerEntry& hold) { return hold.pid != child.pid(); });
        return holds;
    };
    const PortAndLockScannerService kernel(nobody());
    const PortAndLockScannerService lsof(platform::tools::lsofExecutable(), nobody());
    // Named as a snapshot names them: lsof's own command column is cut at 9 characters, the kernel's at 15.
    const auto known = std::vector<ProcessEntry>{::known(child.pid(), "Holder", "/opt/holder")};

    const auto inFolder = childsHolds(kernel.scanFileLocks(folder.path().string(), known));
    std::vector<std::string> descriptors;
    for (const auto& hold : inFolder) {
        descriptors.push_back(hold.fileDescriptor);
    }
    // The working folder, the folder, the read, locked and written files; not the map or the deleted file.
    ASSERT_EQ(descriptors.size(), 5u) << ::testing::PrintToString(descriptors);
    EXPECT_EQ(descriptors[0], "cwd");
    EXPECT_EQ(
        std::count_if(descriptors.begin(), descriptors.end(), [](const std::string& fd) { return fd.ends_with("uW"); }),
        1);
    EXPECT_EQ(inFolder, childsHolds(lsof.scanFileLocks(folder.path().string(), known)));

    for (const auto& file : {folder / "locked.txt", elsewhere / "alias.txt", folder / "read.txt"}) {
        const auto holds = childsHolds(kernel.scanFileLocks(file.string(), known));
        EXPECT_EQ(holds.size(), 1u) << file;
        EXPECT_EQ(holds, childsHolds(lsof.scanFileLocks(file.string(), known))) << file;
    }
    EXPECT_TRUE(childsHolds(kernel.scanFileLocks((folder / "mapped.bin").string(), known)).empty());
}

TEST(PortAndLockScannerService, AHolderWorkingInTheRootIsFoundByItsDescriptors) {
    // The kernel's own threads work in the root and hold no descriptors; a process that works there
    // may hold many.
    TemporaryFolder folder;
    HoldingChild child(folder.path(), "/");
    ASSERT_GT(child.pid(), 0);
    const auto known = std::vector<ProcessEntry>{::known(child.pid(), "Holder", "/opt/holder")};
    auto holds = PortAndLockScannerService(nobody()).scanFileLocks(folder.path().string(), known);
    std::erase_if(holds, [&](const FileLockOwnerEntry& hold) { return hold.pid != child.pid(); });
    std::vector<std::string> descriptors;
    for (const auto& hold : holds) {
        descriptors.push_back(hold.fileDescriptor);
    }
    // The folder, the read, locked and written files; no working folder.
    EXPECT_EQ(descriptors.size(), 4u) << ::testing::PrintToString(descriptors);
    EXPECT_EQ(std::count(descriptors.begin(), descriptors.end(), "cwd"), 0);
}
