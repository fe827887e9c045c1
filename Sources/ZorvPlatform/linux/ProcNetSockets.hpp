#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The kernel's socket tables (/proc/net/tcp, tcp6, udp, udp6), read as text.
namespace zorv::platform::procfs {

// One socket of a table that listens (TCP) or is bound and unconnected (UDP).
struct SocketTableEntry {
    std::uint64_t inode = 0;
    std::string endpoint; // as `lsof -nP` writes it: "127.0.0.1:8080", "*:53", "[::1]:631"

    bool operator==(const SocketTableEntry&) const = default;
};

// The listening sockets of one table: for TCP those in the listening state, for UDP those with a
// local port and no peer. `ipv6` tells the tcp6/udp6 layout. Lines that do not fit are skipped.
std::vector<SocketTableEntry> parseSocketTable(std::string_view text, bool tcp, bool ipv6);

// The inode of a descriptor link's target "socket:[12345]"; 0 for any other target.
std::uint64_t socketInode(std::string_view linkTarget);

} // namespace zorv::platform::procfs
