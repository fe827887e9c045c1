#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sockets processes listen on, read from the kernel's own tables.
namespace zorv::platform::sockets {

// A listening TCP socket, or a UDP socket bound to a port and connected to no peer, as one process
// holds it through one descriptor.
struct ListeningSocket {
    std::int32_t pid = 0;
    std::string command;  // the process's task name
    std::string protocol; // "TCP" or "UDP"
    std::string endpoint; // "127.0.0.1:8080", "*:53" (any address), "[::1]:631"
    std::string state;    // "LISTEN" for TCP, empty for UDP
    // A socket of another user whose process this one may not look into: `pid` 0, `command` empty.
    bool ownerHidden = false;

    bool operator==(const ListeningSocket&) const = default;
};

// The listening sockets of every process whose descriptors this one may read, among the sockets of
// this process's network namespace (as `ss` and `lsof` see them), by process id and then descriptor;
// then, unless this program runs as the administrator, one entry (`ownerHidden`) for each listening
// socket of another user that no process it could look into holds.
struct SocketListing {
    std::vector<ListeningSocket> sockets;
    // The system's error number when a socket table or /proc could not be read (EMFILE when descriptors
    // ran short), so that listeners may be missing: the sockets are then none; 0 when all was read.
    int readError = 0;
};
SocketListing listeningSockets();

// Whether a TCP connection to 127.0.0.1 on `port` in this network namespace would reach a listener
// of this program's user: none listens there, only this user's sockets do, or some other user's.
// Before a secret goes to a local service, so that another account cannot stand in for it.
enum class LoopbackListener { none, thisUser, anotherUser };
LoopbackListener loopbackListener(std::uint16_t port);

} // namespace zorv::platform::sockets
