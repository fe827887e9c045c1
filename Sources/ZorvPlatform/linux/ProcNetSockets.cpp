/*
 * Turns a socket table into the endpoints that wait for traffic, each with its inode, user and
 * port. Every line goes through parseAddress, the listening test and endpointText, and is left out
 * when one of them fails. loopbackListenerOwner then works on those entries and relies on the
 * exact text endpointText writes, while socketInode reads the same inode number from a
 * descriptor's link, so the two can be matched.
 */
#include "ZorvPlatform/linux/ProcNetSockets.hpp"

#include "ZorvPlatform/InputText.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

namespace zorv::platform::procfs {
namespace {

constexpr std::string_view tcpListenState = "0A";

std::optional<std::uint32_t> hexWord(std::string_view text) {
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// An address and port as the table writes them: the address as 32-bit words in the machine's byte
// order ("0100007F" is 127.0.0.1 here), then the port in hex.
struct Address {
    std::array<unsigned char, 16> bytes{};
    std::uint16_t port = 0;
    bool isAny = true;
};

std::optional<Address> parseAddress(std::string_view text, bool ipv6) {
    const std::size_t words = ipv6 ? 4 : 1;
    // The exact length is checked first, 13 characters for IPv4 or 37 for IPv6, so the substr
    // calls below stay in range.
    if (text.size() != words * 8 + 1 + 4 || text[words * 8] != ':') {
        return std::nullopt;
    }
    Address address;
    for (std::size_t index = 0; index < words; ++index) {
        auto word = hexWord(text.substr(index * 8, 8));
        if (!word) {
            return std::nullopt;
        }
        // Copying the word in machine order restores network order: on a little-endian machine
        // 0x0100007F is stored as 7F 00 00 01, which is 127.0.0.1.
        std::memcpy(address.bytes.data() + index * 4, &*word, 4);
        address.isAny = address.isAny && *word == 0;
    }
    auto port = hexWord(text.substr(words * 8 + 1));
    if (!port) {
        return std::nullopt;
    }
    // Four hex digits cannot exceed 0xFFFF, so the cast loses nothing: "1F90" gives 8080.
    address.port = static_cast<std::uint16_t>(*port);
    return address;
}

} // namespace

std::string endpointText(const std::array<unsigned char, 16>& address, bool ipv6, std::uint16_t port) {
    const size_t used = ipv6 ? 16 : 4;
    std::string host = "*";
    if (std::any_of(address.begin(), address.begin() + used, [](unsigned char byte) { return byte != 0; })) {
        char text[INET6_ADDRSTRLEN] = {};
        if (::inet_ntop(ipv6 ? AF_INET6 : AF_INET, address.data(), text, sizeof(text)) == nullptr) {
            return {};
        }
        host = ipv6 ? "[" + std::string(text) + "]" : std::string(text);
    }
    return host + ":" + std::to_string(port);
}

std::vector<SocketTableEntry> parseSocketTable(std::string_view text, bool tcp, bool ipv6) {
    std::vector<SocketTableEntry> entries;
    inputtext::forEachLine(text, [&](std::string_view line) {
        const auto fields = inputtext::fields(line);
        // "sl local remote st tx:rx tr:when retrnsmt uid timeout inode …"; the heading line has no inode.
        if (fields.size() < 10) {
            return;
        }
        auto local = parseAddress(fields[1], ipv6);
        auto remote = parseAddress(fields[2], ipv6);
        auto inode = inputtext::parseDecimal<std::int64_t>(fields[9]);
        auto uid = inputtext::parseDecimal<std::int64_t>(fields[7]);
        // An inode of 0 is refused because socketInode answers 0 for links that are not sockets.
        // The uid is parsed wider than it is stored, so its range is checked before the cast.
        if (!local || !remote || !inode || *inode <= 0 || !uid || *uid < 0 || *uid > UINT32_MAX) {
            return;
        }
        const bool listening = tcp ? fields[3] == tcpListenState : remote->isAny && remote->port == 0;
        if (!listening || local->port == 0) {
            return;
        }
        auto endpoint = endpointText(local->bytes, ipv6, local->port);
        if (!endpoint.empty()) {
            entries.push_back({static_cast<std::uint64_t>(*inode), std::move(endpoint),
                               static_cast<std::uint32_t>(*uid), local->port});
        }
    });
    return entries;
}

LoopbackListenerOwner loopbackListenerOwner(const std::vector<SocketTableEntry>& tcpListeners, std::uint16_t port,
                                            std::uint32_t thisUser) {
    const std::string suffix = ":" + std::to_string(port);
    auto owner = LoopbackListenerOwner::none;
    for (const auto& entry : tcpListeners) {
        if (entry.port != port) {
            continue;
        }
        const std::string_view host(entry.endpoint.data(), entry.endpoint.size() - suffix.size());
        if (host != "127.0.0.1" && host != "*" && host != "[::ffff:127.0.0.1]") {
            continue;
        }
        // One foreign listener settles the answer, whatever its place in the list; thisUser is
        // returned only after all entries were looked at.
        if (entry.uid != thisUser) {
            return LoopbackListenerOwner::anotherUser;
        }
        owner = LoopbackListenerOwner::thisUser;
    }
    return owner;
}

std::uint64_t socketInode(std::string_view linkTarget) {
    constexpr std::string_view prefix = "socket:[";
    if (!linkTarget.starts_with(prefix) || !linkTarget.ends_with(']')) {
        return 0;
    }
    // The prefix ends in "[" and the target in "]", so a target that gets here has at least 9
    // characters and the length cannot wrap.
    const auto inode =
        inputtext::parseDecimal<std::int64_t>(linkTarget.substr(prefix.size(), linkTarget.size() - prefix.size() - 1));
    return inode && *inode > 0 ? static_cast<std::uint64_t>(*inode) : 0;
}

} // namespace zorv::platform::procfs
