#include "ZorvPlatform/ChildProcess.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

extern char** environ;

namespace zorv::platform {
namespace {

// pidfds need Linux 5.3; the C library of Debian 12 has no wrappers yet, so the calls go direct.
int pidfdOpen(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int pidfdSendSignal(int pidfd, int signal) {
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

[[noreturn]] void fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

void closeQuietly(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The child's environment: this program's own, with every given pair set over it.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overrides) {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view pair(*entry);
        auto equals = pair.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        merged.emplace(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
    }
    for (const auto& [key, value] : overrides) {
        merged[key] = value;
    }
    std::vector<std::string> result;
    result.reserve(merged.size());
    for (const auto& [key, value] : merged) {
        result.push_back(key + "=" + value);
    }
    return result;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// RAII for the spawn attribute objects, which must be destroyed on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attributes);
    }
};

std::string signalName(int signal) {
    if (const char* abbreviation = ::sigabbrev_np(signal); abbreviation != nullptr) {
        return std::string("SIG") + abbreviation;
    }
    return "signal " + std::to_string(signal);
}

} // namespace

ChildProcess::ChildProcess(int pid, int pidfd, int outFd, int errFd, bool leadsGroup)
    : pid_(pid), pidfd_(pidfd), outFd_(outFd), errFd_(errFd), leadsGroup_(leadsGroup) {}

std::shared_ptr<ChildProcess> ChildProcess::spawn(const ChildProcessOptions& options) {
    const std::string path = options.executable.string();
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    if (!options.discardOutput && ::pipe2(out.data(), O_CLOEXEC) != 0) {
        fail(errno, "cannot make a pipe for " + path);
    }
    if (!options.discardOutput && ::pipe2(err.data(), O_CLOEXEC) != 0) {
        int error = errno;
        closeQuietly(out[0]);
        closeQuietly(out[1]);
        fail(error, "cannot make a pipe for " + path);
    }
    auto closeAll = [&] {
        for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) {
            closeQuietly(*fd);
        }
    };

    SpawnSetup setup;
    int status = ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (status == 0 && options.discardOutput) {
        status = ::posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (status == 0) {
            status = ::posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
        }
    } else {
        if (status == 0) {
            status = ::posix_spawn_file_actions_adddup2(&setup.actions, out[1], STDOUT_FILENO);
        }
        if (status == 0) {
            status = ::posix_spawn_file_actions_adddup2(&setup.actions, err[1], STDERR_FILENO);
        }
    }
    // The child gets its three standard streams and nothing else: a descriptor some library of this
    // program opened without close-on-exec must not reach the program started (pkexec runs as root).
    if (status == 0) {
        status = ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    }
    if (status == 0 && options.workingDirectory) {
        status = ::posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingDirectory->c_str());
    }
    // The child starts with default signal handling and nothing blocked, whatever this program (or
    // the thread calling us) has set up; otherwise an ignored SIGTERM would make it uncancellable.
    sigset_t everything;
    sigset_t nothing;
    ::sigfillset(&everything);
    ::sigemptyset(&nothing);
    if (status == 0) {
        status = ::posix_spawnattr_setsigdefault(&setup.attributes, &everything);
    }
    if (status == 0) {
        status = ::posix_spawnattr_setsigmask(&setup.attributes, &nothing);
    }
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (status == 0 && options.ownProcessGroup) {
        status = ::posix_spawnattr_setpgroup(&setup.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    if (status == 0) {
        status = ::posix_spawnattr_setflags(&setup.attributes, flags);
    }
    if (status != 0) {
        closeAll();
        fail(status, "cannot prepare to start " + path);
    }

    std::vector<std::string> arguments;
    arguments.reserve(options.arguments.size() + 1);
    arguments.push_back(path);
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    auto argv = pointersTo(arguments);
    std::vector<std::string> environment;
    std::vector<char*> envp;
    if (options.environment) {
        environment = mergedEnvironment(*options.environment);
        envp = pointersTo(environment);
    }

    pid_t pid = 0;
    status = ::posix_spawn(&pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(),
                           options.environment ? envp.data() : environ);
    if (status != 0) {
        closeAll();
        fail(status, "cannot start " + path);
    }
    closeQuietly(out[1]);
    closeQuietly(err[1]);

    // Nobody else reaps our children, so until we wait for it this process id cannot be reused.
    int pidfd = pidfdOpen(pid);
    if (pidfd < 0) {
        int error = errno;
        ::kill(pid, SIGKILL);
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        closeAll();
        fail(error, "cannot hold the started process " + path);
    }
    return std::shared_ptr<ChildProcess>(new ChildProcess(pid, pidfd, out[0], err[0], options.ownProcessGroup));
}

ChildProcess::~ChildProcess() {
    bool reaped = false;
    {
        std::lock_guard lock(mutex_);
        reaped = reaped_;
    }
    if (!reaped) {
        kill();
        int ignored = 0;
        while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
    closePipes();
    ::close(pidfd_);
}

bool ChildProcess::terminate() {
    std::lock_guard lock(mutex_);
    if (reaped_) {
        return false;
    }
    return pidfdSendSignal(pidfd_, SIGTERM) == 0;
}

bool ChildProcess::kill() {
    std::lock_guard lock(mutex_);
    if (reaped_) {
        return false;
    }
    bool sent = pidfdSendSignal(pidfd_, SIGKILL) == 0;
    if (leadsGroup_) {
        // The leader is not reaped yet, so its id still names this group and no other: the kernel
        // hands out neither the id nor the group while the zombie holds them.
        sent = ::killpg(pid_, SIGKILL) == 0 || sent;
    }
    return sent;
}

void ChildProcess::closePipes() {
    closeQuietly(outFd_);
    closeQuietly(errFd_);
}

void ChildProcess::communicate(const OutputSink& sink) {
    std::array<char, 65536> buffer{};
    bool running = true;
    while (true) {
        std::array<pollfd, 3> fds{};
        std::array<ChildOutputStream, 2> streams{};
        std::array<int*, 2> owners{};
        nfds_t pipes = 0;
        if (outFd_ >= 0) {
            fds[pipes] = {outFd_, POLLIN, 0};
            streams[pipes] = ChildOutputStream::standardOutput;
            owners[pipes++] = &outFd_;
        }
        if (errFd_ >= 0) {
            fds[pipes] = {errFd_, POLLIN, 0};
            streams[pipes] = ChildOutputStream::standardError;
            owners[pipes++] = &errFd_;
        }
        nfds_t count = pipes;
        if (running) {
            fds[count++] = {pidfd_, POLLIN, 0};
        }
        if (count == 0) {
            return;
        }
        if (::poll(fds.data(), count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // poll on our own descriptors does not fail otherwise; stop rather than spin.
            closePipes();
            return;
        }
        if (running && (fds[pipes].revents & POLLIN) != 0) {
            // The child has exited: whatever is still in the pipes is read below as the rest.
            running = false;
            continue;
        }
        for (nfds_t index = 0; index < pipes; ++index) {
            if (fds[index].revents == 0) {
                continue;
            }
            ssize_t got = ::read(*owners[index], buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                closeQuietly(*owners[index]);
                continue;
            }
            sink(streams[index], std::string_view(buffer.data(), static_cast<size_t>(got)), running);
        }
    }
}

ChildExitStatus ChildProcess::wait() {
    {
        std::lock_guard lock(mutex_);
        if (reaped_) {
            return status_;
        }
    }
    // Wait for the exit without reaping, then reap under the lock: until then the id stays this
    // child's, so kill() never signals a process group that took over a reused id.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    if (reaped_) {
        return status_;
    }
    int raw = 0;
    pid_t result = 0;
    while ((result = ::waitpid(pid_, &raw, 0)) < 0 && errno == EINTR) {
    }
    ChildExitStatus status;
    if (result == pid_) {
        if (WIFEXITED(raw)) {
            status.exitCode = WEXITSTATUS(raw);
        } else if (WIFSIGNALED(raw)) {
            status.signal = WTERMSIG(raw);
            status.signalName = signalName(WTERMSIG(raw));
        }
    } else {
        // Someone else reaped it (a SIGCHLD set to be ignored): the status is unknown, not success.
        status.exitCode = 255;
    }
    reaped_ = true;
    status_ = status;
    return status;
}

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

} // namespace zorv::platform
