#include "ZorvPlatform/linux/StopWatcher.hpp"
#include "ZorvPlatform/ChildStart.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorv::platform {

namespace {

// One process on its way to a stop, as it travels to the watcher; a record with `doneMark` for its id
// says the act is over and nothing needs letting run again.
struct Record {
    std::int32_t pid = 0;
    std::int32_t unused = 0;
    std::uint64_t startTime = 0;
};
static_assert(sizeof(Record) == 16);
constexpr std::int32_t doneMark = -1;

// The watcher runs in a copy of a program that may have other threads, so from the fork on it calls
// only what is safe there: system calls, and no allocation through the C library.

// "/proc/<pid>/stat" in `path`.
void statPath(char (&path)[40], std::int32_t pid) {
    const char prefix[] = "/proc/";
    std::size_t at = 0;
    for (; prefix[at] != '\0'; ++at) {
        path[at] = prefix[at];
    }
    char digits[12];
    std::size_t count = 0;
    auto value = static_cast<std::uint32_t>(pid);
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < sizeof digits);
    while (count > 0) {
        path[at++] = digits[--count];
    }
    const char suffix[] = "/stat";
    for (std::size_t index = 0; suffix[index] != '\0'; ++index) {
        path[at++] = suffix[index];
    }
    path[at] = '\0';
}

// Whether the process under `pid` is still the one that started at `startTime` (field 22 of its stat
// line, counted after the name in brackets, which may itself hold spaces and brackets).
bool isStillThatProcess(std::int32_t pid, std::uint64_t startTime) {
    char path[40];
    statPath(path, pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char line[1024];
    ssize_t length = 0;
    do {
        length = ::read(fd, line, sizeof line - 1);
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0) {
        return false;
    }
    ssize_t at = length - 1;
    while (at >= 0 && line[at] != ')') {
        --at;
    }
    if (at < 0) {
        return false;
    }
    // After the bracket: the state is field 3, the start time field 22.
    int field = 2;
    for (++at; at < length && field < 22; ++at) {
        if (line[at] == ' ') {
            ++field;
        }
    }
    std::uint64_t value = 0;
    bool any = false;
    for (; at < length && line[at] >= '0' && line[at] <= '9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(line[at] - '0');
        any = true;
    }
    return any && value == startTime;
}

// The watcher: keeps every record until the act says it is done, and lets run again what the records
// name when the act's end of the connection closes without that word (the program was killed).
[[noreturn]] void watch(int connection) {
    // It lives on after the act: it gets the descriptor limit this program started with, not one a hold
    // has raised for a while.
    childstart::restoreUsualDescriptorLimit();
    sigset_t all;
    ::sigfillset(&all);
    ::sigprocmask(SIG_SETMASK, &all, nullptr);
    // Out of the act's process group and session, so that what ends the program's group (the terminal's
    // Ctrl+C, or `timeout` killing the job) does not end the watcher with it. The program waits for the
    // word that it is out before it stops anything: until then a SIGKILL to its group ends both.
    ::setsid();
    const char ready = 1;
    while (::send(connection, &ready, 1, MSG_NOSIGNAL) < 0 && errno == EINTR) {
    }
    if (connection > 0) {
        ::close_range(0, static_cast<unsigned>(connection - 1), 0);
    }
    ::close_range(static_cast<unsigned>(connection + 1), ~0U, 0);

    std::size_t capacity = 4096;
    void* memory =
        ::mmap(nullptr, capacity * sizeof(Record), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* records = memory == MAP_FAILED ? nullptr : static_cast<Record*>(memory);
    std::size_t count = 0;
    Record incoming;
    std::size_t filled = 0;
    while (true) {
        const ssize_t got =
            ::recv(connection, reinterpret_cast<char*>(&incoming) + filled, sizeof incoming - filled, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
        if (filled < sizeof incoming) {
            continue;
        }
        filled = 0;
        if (incoming.pid == doneMark) {
            ::_exit(0);
        }
        if (records != nullptr && count == capacity) {
            void* grown = ::mremap(records, capacity * sizeof(Record), capacity * 2 * sizeof(Record), MREMAP_MAYMOVE);
            if (grown != MAP_FAILED) {
                records = static_cast<Record*>(grown);
                capacity *= 2;
            }
        }
        if (records != nullptr && count < capacity) {
            records[count++] = incoming;
        } else if (isStillThatProcess(incoming.pid, incoming.startTime)) {
            // No room to keep it: let it run now rather than risk leaving it stopped for good. The act
            // then meets a process that did not stop, and kills it all the same.
            ::kill(incoming.pid, SIGCONT);
        }
    }
    for (std::size_t index = 0; index < count; ++index) {
        if (isStillThatProcess(records[index].pid, records[index].startTime)) {
            ::kill(records[index].pid, SIGCONT);
        }
    }
    ::_exit(0);
}

class SocketStopWatch final : public StopWatch {
public:
    SocketStopWatch(int connection, pid_t watcher) : connection_(connection), watcher_(watcher) {}

    ~SocketStopWatch() override {
        send({doneMark, 0, 0});
        ::close(connection_);
        while (::waitpid(watcher_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    SocketStopWatch(const SocketStopWatch&) = delete;
    SocketStopWatch& operator=(const SocketStopWatch&) = delete;

    void willStop(const SeenProcess& process) override { send({process.pid, 0, process.startTime}); }

private:
    void send(const Record& record) {
        std::lock_guard guard(mutex_);
        const char* bytes = reinterpret_cast<const char*>(&record);
        std::size_t sent = 0;
        while (sent < sizeof record) {
            // MSG_NOSIGNAL: a watcher that is gone costs this program no SIGPIPE.
            const ssize_t count = ::send(connection_, bytes + sent, sizeof record - sent, MSG_NOSIGNAL);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return;
            }
            sent += static_cast<std::size_t>(count);
        }
    }

    std::mutex mutex_;
    int connection_;
    pid_t watcher_;
};

} // namespace

std::shared_ptr<StopWatch> startStopWatcher() {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return nullptr;
    }
    const pid_t watcher = ::fork();
    if (watcher < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    if (watcher == 0) {
        watch(ends[1]);
    }
    ::close(ends[1]);
    // Nothing is stopped before the watcher is in a session of its own (see `watch`); a watcher that
    // ended first watches nothing.
    char ready = 0;
    ssize_t got = 0;
    do {
        got = ::recv(ends[0], &ready, 1, 0);
    } while (got < 0 && errno == EINTR);
    if (got != 1) {
        ::close(ends[0]);
        while (::waitpid(watcher, nullptr, 0) < 0 && errno == EINTR) {
        }
        return nullptr;
    }
    return std::make_shared<SocketStopWatch>(ends[0], watcher);
}

} // namespace zorv::platform
