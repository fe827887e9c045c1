// A process for the port and file-lock command tests: it listens on a loopback TCP port and binds the
// same UDP port, holds a file open, writes the port number to a file and then sleeps until killed. It
// runs in a session of its own, as a program started from another terminal would, since unlocking
// leaves the tool's own session alone.
//   zorv-port-file-holder <port-file> <file-to-hold>
#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    if (::setsid() < 0) {
        return 7;
    }
    int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (tcp < 0 || ::bind(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(tcp, 4) != 0) {
        return 3;
    }
    socklen_t length = sizeof address;
    ::getsockname(tcp, reinterpret_cast<sockaddr*>(&address), &length);
    int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (udp < 0 || ::bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return 4;
    }
    if (::open(argv[2], O_RDONLY) < 0) {
        return 5;
    }
    // Written last, so a reader that sees the port knows everything is in place.
    char temporary[4096];
    std::snprintf(temporary, sizeof temporary, "%s.partial", argv[1]);
    FILE* out = std::fopen(temporary, "w");
    if (out == nullptr) {
        return 6;
    }
    std::fprintf(out, "%d\n", ntohs(address.sin_port));
    std::fclose(out);
    std::rename(temporary, argv[1]);
    for (;;) {
        ::pause();
    }
}
