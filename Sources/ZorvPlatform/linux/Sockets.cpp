#include "ZorvPlatform/Sockets.hpp"

#include "ZorvPlatform/linux/ProcNetSockets.hpp"

#include <algorithm>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <unordered_map>

namespace zorv::platform::sockets {
namespace {

struct TableSocket {
    std::string protocol;
    std::string endpoint;
};

std::string fileText(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The listening sockets of this network namespace by inode.
std::unordered_map<std::uint64_t, TableSocket> socketTables() {
    struct Table {
        const char* path;
        bool tcp;
        bool ipv6;
    };
    std::unordered_map<std::uint64_t, TableSocket> sockets;
    for (const Table& table : {Table{"/proc/net/tcp", true, false}, Table{"/proc/net/tcp6", true, true},
                               Table{"/proc/net/udp", false, false}, Table{"/proc/net/udp6", false, true}}) {
        for (auto& entry : procfs::parseSocketTable(fileText(table.path), table.tcp, table.ipv6)) {
            sockets.emplace(entry.inode, TableSocket{table.tcp ? "TCP" : "UDP", std::move(entry.endpoint)});
        }
    }
    return sockets;
}

std::optional<std::int32_t> processID(const char* name) {
    const char* end = name + std::char_traits<char>::length(name);
    std::int32_t pid = 0;
    auto [last, error] = std::from_chars(name, end, pid);
    if (error != std::errc{} || last != end || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

std::string taskName(int procFolder, std::int32_t pid) {
    const std::string path = std::to_string(pid) + "/comm";
    const int fd = ::openat(procFolder, path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    char text[64];
    const ssize_t count = ::read(fd, text, sizeof(text));
    ::close(fd);
    std::string name(text, count > 0 ? static_cast<size_t>(count) : 0);
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

// The descriptors of one process that are listening sockets, in descriptor order.
void collectSockets(int procFolder, std::int32_t pid, const std::unordered_map<std::uint64_t, TableSocket>& tables,
                    std::vector<ListeningSocket>& found) {
    const std::string path = std::to_string(pid) + "/fd";
    const int folder = ::openat(procFolder, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (listing == nullptr) {
        if (folder >= 0) {
            ::close(folder);
        }
        return;
    }
    std::vector<std::pair<int, const TableSocket*>> held;
    while (dirent* entry = ::readdir(listing)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        char target[64];
        const ssize_t length = ::readlinkat(::dirfd(listing), entry->d_name, target, sizeof(target));
        if (length <= 0) {
            continue;
        }
        const auto inode = procfs::socketInode(std::string_view(target, static_cast<size_t>(length)));
        auto socket = inode != 0 ? tables.find(inode) : tables.end();
        if (socket != tables.end()) {
            int descriptor = 0;
            std::from_chars(entry->d_name, entry->d_name + std::char_traits<char>::length(entry->d_name), descriptor);
            held.emplace_back(descriptor, &socket->second);
        }
    }
    ::closedir(listing);
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (held.empty()) {
        return;
    }
    const std::string command = taskName(procFolder, pid);
    for (const auto& [descriptor, socket] : held) {
        found.push_back({pid, command, socket->protocol, socket->endpoint, socket->protocol == "TCP" ? "LISTEN" : ""});
    }
}

} // namespace

std::vector<ListeningSocket> listeningSockets() {
    std::vector<ListeningSocket> found;
    const auto tables = socketTables();
    if (tables.empty()) {
        return found;
    }
    const int procFolder = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int listingFd = procFolder >= 0 ? ::openat(procFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (listing == nullptr) {
        if (listingFd >= 0) {
            ::close(listingFd);
        }
        if (procFolder >= 0) {
            ::close(procFolder);
        }
        return found;
    }
    std::vector<std::int32_t> pids;
    while (dirent* entry = ::readdir(listing)) {
        if (auto pid = processID(entry->d_name)) {
            pids.push_back(*pid);
        }
    }
    ::closedir(listing);
    std::sort(pids.begin(), pids.end());
    for (std::int32_t pid : pids) {
        collectSockets(procFolder, pid, tables, found);
    }
    ::close(procFolder);
    return found;
}

LoopbackListener loopbackListener(std::uint16_t port) {
    std::vector<procfs::SocketTableEntry> listeners = procfs::parseSocketTable(fileText("/proc/net/tcp"), true, false);
    for (auto& entry : procfs::parseSocketTable(fileText("/proc/net/tcp6"), true, true)) {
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
