#include "ZorvPlatform/Sockets.hpp"
#include "ZorvPlatform/linux/ProcNetSockets.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zorv::platform;
using procfs::SocketTableEntry;

namespace {

constexpr const char* tcpHeading = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                                   "timeout inode\n";

// One table line: local and remote address, state and inode; the other columns as the kernel fills them.
std::string line(const std::string& local, const std::string& remote, const std::string& state,
                 const std::string& inode) {
    // The user id is fixed at 1000, which is why the parsed entries expected below all carry it.
    return "   0: " + local + " " + remote + " " + state + " 00000000:00000000 00:00000000 00000000  1000        0 " +
           inode + " 1 0000000000000000 100 0 0 10 0\n";
}

} // namespace

TEST(ProcNetSockets, TcpTablesGiveListenersWithLsofEndpoints) {
    const std::string tcp = tcpHeading + line("0100007F:1F90", "00000000:0000", "0A", "101") +
                            line("00000000:0016", "00000000:0000", "0A", "102") +
                            line("0100007F:1F90", "0100007F:C350", "01", "103") + // a connection, not a listener
                            line("0100007F:1F9", "00000000:0000", "0A", "104") +  // damaged address
                            line("0100007F:0050", "00000000:0000", "0A", "0");    // no inode
    // The first flag tells TCP from UDP and the second IPv6 from IPv4.
    EXPECT_EQ(procfs::parseSocketTable(tcp, true, false),
              (std::vector<SocketTableEntry>{{101, "127.0.0.1:8080", 1000, 8080}, {102, "*:22", 1000, 22}}));

    // An IPv6 address is four such 32-bit groups, each reversed on its own: the last group
    // 01000000 makes ::1, and the first group 000080FE makes fe80. The last line has 8 digits
    // where 32 belong and is dropped.
    const std::string tcp6 =
        tcpHeading + line("00000000000000000000000001000000:0277", std::string(32, '0') + ":0000", "0A", "201") +
        line(std::string(32, '0') + ":1F90", std::string(32, '0') + ":0000", "0A", "202") +
        line("0000000000000000FFFF00000100007F:0035", std::string(32, '0') + ":0000", "0A", "203") +
        line("000080FE000000000000000001000000:0050", std::string(32, '0') + ":0000", "0A", "204") +
        line("0100007F:1F90", "00000000:0000", "0A", "205"); // an IPv4 line in the IPv6 table
    EXPECT_EQ(procfs::parseSocketTable(tcp6, true, true),
              (std::vector<SocketTableEntry>{{201, "[::1]:631", 1000, 631},
                                             {202, "*:8080", 1000, 8080},
                                             {203, "[::ffff:127.0.0.1]:53", 1000, 53},
                                             {204, "[fe80::1]:80", 1000, 80}}));
}

TEST(ProcNetSockets, UdpTablesGiveBoundUnconnectedSocketsWithAPort) {
    // UDP has no listening state, so an unconnected socket, state 07, with a local port counts
    // instead: 14E9 is 5353 and 0035 is 53.
    const std::string udp = tcpHeading + line("0100007F:14E9", "00000000:0000", "07", "301") +
                            line("00000000:0035", "00000000:0000", "07", "302") +
                            line("0100007F:D431", "0100007F:0009", "01", "303") + // connected to a peer
                            line("00000000:0000", "00000000:0000", "07", "304");  // bound to no port
    EXPECT_EQ(procfs::parseSocketTable(udp, false, false),
              (std::vector<SocketTableEntry>{{301, "127.0.0.1:5353", 1000, 5353}, {302, "*:53", 1000, 53}}));
    // A table without even its heading gives an empty list.
    EXPECT_TRUE(procfs::parseSocketTable("", false, true).empty());
}

TEST(ProcNetSockets, SocketInodeOnlyFromASocketLink) {
    // The whole text has to fit the pattern, from "socket:[" to the closing bracket. 0 stands for
    // no socket; it cannot match a table entry, because lines with inode 0 are dropped.
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"socket:[12345]", 12345}, {"socket:[]", 0},   {"socket:[12x]", 0}, {"pipe:[12345]", 0},
        {"/tmp/socket:[1]", 0},    {"socket:[-4]", 0}, {"socket:[7", 0},    {"", 0},
    };
    for (const auto& [target, inode] : cases) {
        EXPECT_EQ(procfs::socketInode(target), inode) << target;
    }
}

TEST(ProcNetSockets, ListsOwnListenersOncePerDescriptorInDescriptorOrder) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int bound = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_GE(bound, 0);
    // The port stays 0, so the kernel picks a free one at bind. bind does not write to the
    // address, so the same structure serves the UDP socket too, which gets a port of its own.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The copy shares the listener's socket and so its inode; the listing must still name it a
    // second time.
    const int twin = ::dup(listener);
    // Only the kernel knows the chosen ports, so they are asked for after the bind, in network
    // byte order.
    auto portOf = [](int fd) {
        sockaddr_in bound{};
        socklen_t length = sizeof(bound);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
        return std::to_string(ntohs(bound.sin_port));
    };

    auto listing = sockets::listeningSockets();
    EXPECT_EQ(listing.readError, 0);
    auto& sockets = listing.sockets;
    // The listing covers other processes too. What remains is compared as a whole, so this test
    // program must have no other listening socket open.
    std::erase_if(sockets, [](const sockets::ListeningSocket& socket) { return socket.pid != ::getpid(); });
    // The name depends on how the test program is called, so it is taken from the listing and only
    // checked for not being empty.
    const std::string command = sockets.empty() ? "" : sockets.front().command;
    EXPECT_FALSE(command.empty());
    const sockets::ListeningSocket tcp{::getpid(), command, "TCP", "127.0.0.1:" + portOf(listener), "LISTEN"};
    const sockets::ListeningSocket udp{::getpid(), command, "UDP", "127.0.0.1:" + portOf(bound), ""};
    std::vector<std::pair<int, sockets::ListeningSocket>> expected = {{listener, tcp}, {bound, udp}, {twin, tcp}};
    // Descriptor numbers depend on what is already open: a gap left by an earlier close could give
    // the copy a lower number than the listener.
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<sockets::ListeningSocket> inDescriptorOrder;
    for (const auto& [descriptor, socket] : expected) {
        inDescriptorOrder.push_back(socket);
    }
    EXPECT_EQ(sockets, inDescriptorOrder);
    ::close(twin);
    ::close(bound);
    ::close(listener);
}

TEST(ProcNetSockets, LoopbackListenerOwnerLooksOnlyAtListenersThatTakeLoopbackConnections) {
    using Owner = procfs::LoopbackListenerOwner;
    // Three entries share port 47891, but only the first listens on 127.0.0.1. On port 6000 this
    // user's own listener is there as well, yet the other user's "*" entry decides the answer.
    const std::vector<SocketTableEntry> tables = {
        {1, "127.0.0.1:47891", 1000, 47891},     {2, "*:5000", 1000, 5000},
        {3, "192.168.1.4:47891", 0, 47891},      {4, "[::1]:47891", 0, 47891},
        {5, "127.0.0.1:4789", 0, 4789},          {6, "*:6000", 0, 6000},
        {7, "[::ffff:127.0.0.1]:7000", 0, 7000}, {8, "127.0.0.1:6000", 1000, 6000},
    };
    const std::vector<std::pair<std::uint16_t, Owner>> cases = {
        {47891, Owner::thisUser},   // another user's sockets on other addresses take no 127.0.0.1 connection
        {5000, Owner::thisUser},    // any address
        {4789, Owner::anotherUser}, // a port that only shares a prefix is another listener
        {6000, Owner::anotherUser}, // one of two listeners is another user's
        {7000, Owner::anotherUser}, // the IPv4-mapped loopback address
        {8000, Owner::none},
    };
    for (const auto& [port, owner] : cases) {
        // The user id is passed in, so the result does not depend on who runs the test.
        EXPECT_EQ(procfs::loopbackListenerOwner(tables, port, 1000), owner) << port;
    }
}

TEST(ProcNetSockets, LoopbackListenerSeesThisProcessesOwnListener) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    // Writes the port the kernel chose back into the address, which held 0 until now.
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto port = ntohs(address.sin_port);
    EXPECT_EQ(sockets::loopbackListener(port), sockets::LoopbackListener::none); // bound, not listening yet
    ASSERT_EQ(::listen(listener, 1), 0);
    // The port is the same as in the check before listen, so only the change of state can turn the
    // answer from none to thisUser.
    EXPECT_EQ(sockets::loopbackListener(port), sockets::LoopbackListener::thisUser);
    ::close(listener);
}
