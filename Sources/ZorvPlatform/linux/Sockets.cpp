#include "ZorvPlatform/Sockets.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/linux/ProcListing.hpp"
#include "ZorvPlatform/linux/ProcNetSockets.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace zorv::platform::sockets {
namespace {

struct TableSocket {
    std::string protocol;
    std::string endpoint;
    std::uint32_t uid = 0;
};

// One dump of the kernel's socket-diagnostics interface: the sockets of one protocol and address
// family in the given states, as (inode, endpoint). None when the interface cannot answer (a kernel
// without its diagnostics module for the protocol), so the caller reads the text table instead.
std::optional<std::vector<procfs::SocketTableEntry>> diagnosticsDump(int netlink, std::uint8_t protocol,
                                                                     std::uint8_t family, std::uint32_t states) {
    struct Request {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.body.sdiag_family = family;
    request.body.sdiag_protocol = protocol;
    request.body.idiag_states = states;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(netlink, &request, sizeof(request), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel)) < 0) {
        return std::nullopt;
    }
    const bool tcp = protocol == IPPROTO_TCP;
    const bool ipv6 = family == AF_INET6;
    std::vector<procfs::SocketTableEntry> entries;
    alignas(nlmsghdr) char buffer[32768];
    while (true) {
        const ssize_t got = ::recv(netlink, buffer, sizeof(buffer), 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            return std::nullopt;
        }
        // The messages of one reply, each checked to lie whole inside what was received.
        const auto total = static_cast<std::size_t>(got);
        for (std::size_t offset = 0, step = 0; offset < total && total - offset >= sizeof(nlmsghdr); offset += step) {
            auto* message = reinterpret_cast<nlmsghdr*>(buffer + offset);
            if (message->nlmsg_len < sizeof(nlmsghdr) || message->nlmsg_len > total - offset) {
                break;
            }
            step = NLMSG_ALIGN(message->nlmsg_len);
            if (message->nlmsg_type == NLMSG_DONE) {
                return entries;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                return std::nullopt;
            }
            if (message->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
                message->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
                continue;
            }
            const auto* socket = static_cast<const inet_diag_msg*>(NLMSG_DATA(message));
            const std::uint16_t port = ntohs(socket->id.idiag_sport);
            if (socket->idiag_inode == 0 || port == 0) {
                continue;
            }
            if (!tcp) {
                // Bound and connected to no peer, as the text table tells a UDP listener.
                const bool noPeer = socket->id.idiag_dport == 0 &&
                                    std::all_of(std::begin(socket->id.idiag_dst), std::end(socket->id.idiag_dst),
                                                [](std::uint32_t word) { return word == 0; });
                if (!noPeer) {
                    continue;
                }
            }
            std::array<unsigned char, 16> address{};
            std::memcpy(address.data(), socket->id.idiag_src, address.size());
            entries.push_back(
                {socket->idiag_inode, procfs::endpointText(address, ipv6, port), socket->idiag_uid, port});
        }
    }
}

// The listening sockets of this network namespace by inode: from the socket-diagnostics interface,
// which hands over the listeners alone, else from the text tables, which the kernel writes out in full.
// A table that cannot be read puts its error number in `readError` (a missing one is a protocol the
// kernel does not offer: none of its sockets listen).
std::unordered_map<std::uint64_t, TableSocket> socketTables(int& readError) {
    struct Table {
        const char* path;
        bool tcp;
        bool ipv6;
    };
    constexpr std::uint32_t tcpListening = 1u << 10; // TCP_LISTEN
    const int netlink = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    std::unordered_map<std::uint64_t, TableSocket> sockets;
    for (const Table& table : {Table{"/proc/net/tcp", true, false}, Table{"/proc/net/tcp6", true, true},
                               Table{"/proc/net/udp", false, false}, Table{"/proc/net/udp6", false, true}}) {
        std::optional<std::vector<procfs::SocketTableEntry>> entries;
        if (netlink >= 0) {
            entries = diagnosticsDump(netlink, table.tcp ? IPPROTO_TCP : IPPROTO_UDP, table.ipv6 ? AF_INET6 : AF_INET,
                                      table.tcp ? tcpListening : ~0u);
        }
        if (!entries) {
            files::ReadFailure why;
            const auto text = files::read(table.path, why);
            if (!text && why.error != std::errc::no_such_file_or_directory) {
                readError = why.error ? why.error.value() : EIO;
                break;
            }
            entries = procfs::parseSocketTable(text.value_or(""), table.tcp, table.ipv6);
        }
        for (auto& entry : *entries) {
            sockets.emplace(entry.inode, TableSocket{table.tcp ? "TCP" : "UDP", std::move(entry.endpoint), entry.uid});
        }
    }
    if (netlink >= 0) {
        ::close(netlink);
    }
    return sockets;
}

// The descriptors of one process that are listening sockets, in descriptor order. False (with errno
// set) when descriptors or memory ran short to look: another user's process or one that ended has
// nothing to show.
bool collectSockets(int procFolder, std::int32_t pid, const std::unordered_map<std::uint64_t, TableSocket>& tables,
                    procfs::NumberedListing& listing, std::vector<ListeningSocket>& found,
                    std::unordered_set<std::uint64_t>& held) {
    char path[32];
    const int folder = ::openat(procFolder, procfs::entryPath(path, pid, "fd"), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return errno != EMFILE && errno != ENFILE && errno != ENOMEM;
    }
    std::vector<std::pair<int, const TableSocket*>> sockets;
    listing.forEach(folder, [&](std::int32_t descriptor, const char* name) {
        char target[64];
        const ssize_t length = ::readlinkat(folder, name, target, sizeof(target));
        if (length <= 0) {
            // The kernel shows all of a process's descriptor links or none of them: after one refusal
            // the others are not asked for.
            return errno != EACCES;
        }
        const auto inode = procfs::socketInode(std::string_view(target, static_cast<size_t>(length)));
        auto socket = inode != 0 ? tables.find(inode) : tables.end();
        if (socket != tables.end()) {
            sockets.emplace_back(descriptor, &socket->second);
            held.insert(inode);
        }
        return true;
    });
    ::close(folder);
    if (sockets.empty()) {
        return true;
    }
    std::sort(sockets.begin(), sockets.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const std::string command = procfs::taskName(procFolder, pid);
    for (const auto& [descriptor, socket] : sockets) {
        found.push_back({pid, command, socket->protocol, socket->endpoint, socket->protocol == "TCP" ? "LISTEN" : ""});
    }
    return true;
}

} // namespace

SocketListing listeningSockets() {
    SocketListing listing;
    std::vector<ListeningSocket>& found = listing.sockets;
    const auto tables = socketTables(listing.readError);
    if (listing.readError != 0 || tables.empty()) {
        return listing;
    }
    // A listener whose owner could not be looked for would read as none: the listing is refused whole.
    const int procFolder = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (procFolder < 0) {
        listing.readError = errno;
        return listing;
    }
    procfs::NumberedListing entries;
    std::unordered_set<std::uint64_t> held;
    errno = 0;
    const auto pids = procfs::processIDs(procFolder, entries);
    // This process is among them: none means /proc could not be listed.
    if (pids.empty()) {
        listing.readError = errno != 0 ? errno : EIO;
    }
    for (std::int32_t pid : pids) {
        if (!collectSockets(procFolder, pid, tables, entries, found, held)) {
            listing.readError = errno;
            found.clear();
            break;
        }
    }
    ::close(procFolder);
    if (listing.readError != 0) {
        return listing;
    }
    // Another user's descriptors are closed to a normal user, so their listeners would otherwise go
    // unmentioned and their ports read as free. The administrator sees every process of its namespace;
    // what no process holds there is the kernel's own or another namespace's, and is left out.
    const uid_t self = ::geteuid();
    if (self != 0) {
        std::vector<std::pair<std::uint64_t, const TableSocket*>> hidden;
        for (const auto& [inode, socket] : tables) {
            if (socket.uid != self && !held.contains(inode)) {
                hidden.emplace_back(inode, &socket);
            }
        }
        std::sort(hidden.begin(), hidden.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [inode, socket] : hidden) {
            found.push_back(
                {0, "", socket->protocol, socket->endpoint, socket->protocol == "TCP" ? "LISTEN" : "", true});
        }
    }
    return listing;
}

LoopbackListener loopbackListener(std::uint16_t port) {
    std::vector<procfs::SocketTableEntry> listeners =
        procfs::parseSocketTable(files::read("/proc/net/tcp").value_or(""), true, false);
    for (auto& entry : procfs::parseSocketTable(files::read("/proc/net/tcp6").value_or(""), true, true)) {
        listeners.push_back(std::move(entry));
    }
    switch (procfs::loopbackListenerOwner(listeners, port, ::getuid())) {
    case procfs::LoopbackListenerOwner::none:
        return LoopbackListener::none;
    case procfs::LoopbackListenerOwner::thisUser:
        return LoopbackListener::thisUser;
    case procfs::LoopbackListenerOwner::anotherUser:
        break;
    }
    return LoopbackListener::anotherUser;
}

} // namespace zorv::platform::sockets
