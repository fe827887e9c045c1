#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kernel's socket tables (/proc/net/tcp, tcp6, udp, udp6), read as text.
namespace zorv::platform::procfs {

// One socket of a table that listens (TCP) or is bound and unconnected (UDP).
struct SocketTableEntry {
    std::uint64_t inode = 0;
    std::string endpoint;  // as `lsof -nP` writes it: "127.0.0.1:8080", "*:53", "[::1]:631"
    std::uint32_t uid = 0; // the user the socket was made by
    std::uint16_t port = 0;

    bool operator==(const SocketTableEntry&) const = default;
};

// The listening sockets of one table: for TCP those in the listening state, for UDP those with a
// local port and no peer. `ipv6` tells the tcp6/udp6 layout. Lines that do not fit are skipped.
std::vector<SocketTableEntry> parseSocketTable(std::string_view text, bool tcp, bool ipv6);

// Who takes TCP connections to 127.0.0.1 on `port`, among the listeners of the tcp and tcp6 tables:
// those bound to 127.0.0.1, to any address, or to the IPv4-mapped loopback address on that port.
enum class LoopbackListenerOwner { none, thisUser, anotherUser };
LoopbackListenerOwner loopbackListenerOwner(const std::vector<SocketTableEntry>& tcpListeners, std::uint16_t port,
                                            std::uint32_t thisUser);

// An address (network byte order; the first 4 bytes for IPv4) and port as `lsof -nP` writes an
// endpoint: "127.0.0.1:8080", "[::1]:631", "*:53" for any address; empty when it cannot be written.
std::string endpointText(const std::array<unsigned char, 16>& address, bool ipv6, std::uint16_t port);

// The inode of a descriptor link's target "socket:[12345]"; 0 for any other target.
std::uint64_t socketInode(std::string_view linkTarget);

} // namespace zorv::platform::procfs
