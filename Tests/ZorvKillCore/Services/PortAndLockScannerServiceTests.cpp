#include "FakeLsof.hpp"
#include "LoopbackListener.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvPlatform/ChildProcess.hpp"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using namespace zorv;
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
    const auto entries = PortAndLockScannerService(lsof.executable()).scanListeningPorts(knownOwners());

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

TEST(PortAndLockScannerService, FileScanGivesLsofTheStandardisedPathAfterTheRightOption) {
    FakeLsof lsof({{"", fixturePath("lsof/file-locks.txt")}});
    const PortAndLockScannerService scanner(lsof.executable());
    TemporaryFolder folder;
    zorv::testing::writeFile(folder / "-a b.txt", "x");
    std::filesystem::create_directories(folder / "sub");

    const auto relative = std::filesystem::relative(folder.path()) / "sub" / ".." / "-a b.txt";
    ASSERT_TRUE(relative.is_relative());
    EXPECT_EQ(scanner.scanFileLocks(relative.string(), knownOwners()).size(), 3u);
    scanner.scanFileLocks((folder.path() / "sub" / "").string(), knownOwners());
    EXPECT_EQ(lsof.arguments(), (std::vector<std::string>{"-nP", "--", (folder.path() / "-a b.txt").string(), "-nP",
                                                          "+d", (folder.path() / "sub").string()}));

    EXPECT_TRUE(scanner.scanFileLocks((folder.path() / "missing").string(), knownOwners()).empty());
    EXPECT_EQ(lsof.arguments().size(), 6u); // nothing run for a path that does not exist
}

TEST(PortAndLockScannerService, WithoutLsofBothScansAreEmpty) {
    TemporaryFolder folder;
    const PortAndLockScannerService scanner(folder / "no-lsof");
    EXPECT_TRUE(scanner.scanListeningPorts(knownOwners()).empty());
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
    const auto ports = scanner.scanListeningPorts({self});
    const auto ownPort = std::find_if(ports.begin(), ports.end(), [&](const ListeningPortEntry& entry) {
        return entry.pid == ::getpid() && entry.portNumber == port;
    });
    ASSERT_NE(ownPort, ports.end()) << "port " << port;
    EXPECT_EQ(*ownPort, ListeningPortEntry(::getpid(), "SelfTest", "/opt/self/test", "TCP", port, "127.0.0.1",
                                           "127.0.0.1:" + std::to_string(port), "LISTEN"));

    const auto holders = scanner.scanFileLocks(file.string(), {});
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, ::getpid());
    EXPECT_EQ(holders[0].lockedPath, file.string());
    EXPECT_EQ(holders[0].fileDescriptor, std::to_string(descriptor) + "r");
    EXPECT_EQ(holders[0].executablePath, ownExecutable()); // not in the given processes: asked of the system

    ::close(descriptor);
}

TEST(PortAndLockScannerService, UnlockSparesTheFirstProcessesThisProgramAndItsParent) {
    const auto holder = [](std::int32_t pid) { return FileLockOwnerEntry(pid, "p", "/usr/bin/p", "3r", "/tmp/held"); };
    const std::int32_t own = 500;
    const std::int32_t parent = 400;
    struct Case {
        std::vector<std::int32_t> holders;
        std::set<std::int32_t> unlockable;
    };
    const Case cases[] = {
        {{}, {}},
        {{-1, 0, 1}, {}},
        {{own, parent}, {}},
        {{2, 700}, {2, 700}},
        {{700, own, 700, 1, parent, 601}, {601, 700}},
    };
    for (const Case& c : cases) {
        std::vector<FileLockOwnerEntry> owners;
        for (auto pid : c.holders) {
            owners.push_back(holder(pid));
        }
        EXPECT_EQ(PortAndLockScannerService::unlockablePIDs(owners, own, parent), c.unlockable) << c.holders.size();
    }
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
