#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/ChildStart.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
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

// Everything the child needs, made ready before it starts: between vfork and exec it shares this
// program's memory and may only make system calls.
struct ChildPlan {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    const char* workingDirectory = nullptr; // none: this program's
    int out = -1;                           // the write ends of the output pipes; -1 when output is discarded
    int err = -1;
    bool keepOutputs = false; // this program's own standard output and error, instead of pipes or the null device
    bool ownProcessGroup = false;
    volatile int* failure = nullptr; // where the child leaves the error that kept it from running the program
};

// The texts a child's plan points into, made before the child starts and kept until it has.
class PlanTexts {
public:
    explicit PlanTexts(const ChildProcessOptions& options)
        : path_(options.executable.string()),
          folder_(options.workingDirectory ? options.workingDirectory->string() : std::string()),
          hasFolder_(options.workingDirectory.has_value()) {
        arguments_.reserve(options.arguments.size() + 1);
        arguments_.push_back(path_);
        arguments_.insert(arguments_.end(), options.arguments.begin(), options.arguments.end());
        argv_ = pointersTo(arguments_);
        if (options.environment) {
            environment_ = mergedEnvironment(*options.environment);
            envp_ = pointersTo(environment_);
        }
    }
    PlanTexts(const PlanTexts&) = delete;
    PlanTexts& operator=(const PlanTexts&) = delete;

    const std::string& path() const { return path_; }

    // A plan over these texts; its descriptors and the rest are the caller's to fill in.
    ChildPlan plan(volatile int* failure) {
        ChildPlan plan;
        plan.path = path_.c_str();
        plan.argv = argv_.data();
        plan.envp = envp_.empty() ? environ : envp_.data();
        plan.workingDirectory = hasFolder_ ? folder_.c_str() : nullptr;
        plan.failure = failure;
        return plan;
    }

private:
    std::string path_;
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
    std::vector<std::string> environment_;
    std::vector<char*> envp_;
    std::string folder_;
    bool hasFolder_;
};

// Every signal blocked on the calling thread while it lives, so that none reaches a child before the
// child has put this program's handlers aside (see `runChild`).
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t everything;
        ::sigfillset(&everything);
        ::pthread_sigmask(SIG_SETMASK, &everything, &before_);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t before_;
};

[[noreturn]] void giveUp(const ChildPlan& plan) {
    *plan.failure = errno != 0 ? errno : ECHILD;
    ::_exit(127);
}

// Opens `path` on descriptor `target`.
bool openOn(int target, const char* path, int flags) {
    const int fd = ::open(path, flags);
    if (fd < 0) {
        return false;
    }
    if (fd != target) {
        if (::dup2(fd, target) < 0) {
            return false;
        }
        ::close(fd);
    }
    return true;
}

// Puts `fd` on `target`; one already there only loses its close-on-exec mark.
bool moveOn(int fd, int target) {
    if (fd == target) {
        const int flags = ::fcntl(fd, F_GETFD);
        return flags >= 0 && ::fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC) == 0;
    }
    return ::dup2(fd, target) >= 0;
}

[[noreturn]] void runChild(const ChildPlan& plan) {
    // The child starts with default signal handling and nothing blocked, whatever this program (or the
    // thread calling us) has set up; otherwise an ignored SIGTERM would make it uncancellable. Until the
    // exec a handler of this program would run on this program's memory, so the handlers go first.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) {
        ::sigaction(number, &standard, nullptr); // fails harmlessly for those that cannot be changed
    }
    if (!openOn(STDIN_FILENO, "/dev/null", O_RDONLY)) {
        giveUp(plan);
    }
    if (plan.keepOutputs) {
        // As they are.
    } else if (plan.out < 0) {
        if (!openOn(STDOUT_FILENO, "/dev/null", O_WRONLY) || ::dup2(STDOUT_FILENO, STDERR_FILENO) < 0) {
            giveUp(plan);
        }
    } else if (!moveOn(plan.out, STDOUT_FILENO) || !moveOn(plan.err, STDERR_FILENO)) {
        giveUp(plan);
    }
    if (plan.workingDirectory != nullptr && ::chdir(plan.workingDirectory) != 0) {
        giveUp(plan);
    }
    if (plan.ownProcessGroup && ::setpgid(0, 0) != 0) {
        giveUp(plan);
    }
    // The child gets its three standard streams and nothing else: a descriptor some library of this
    // program opened without close-on-exec must not reach the program started (pkexec runs as root).
    // Nor does it get the descriptor limit a signal hold may have raised meanwhile.
    childstart::prepareChild();
    sigset_t nothing;
    ::sigemptyset(&nothing);
    ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
    ::execve(plan.path, plan.argv, plan.envp);
    giveUp(plan);
}

// Starts the child as posix_spawn does (vfork: the parent waits until the child has run its program or
// given up, and no memory is copied), but with the child's steps our own: posix_spawn cannot set a
// limit. Out of line, so that nothing of the caller's frame is live across the vfork.
__attribute__((noinline)) pid_t startChild(const ChildPlan& plan) {
    const pid_t pid = ::vfork();
    if (pid == 0) {
        runChild(plan);
    }
    return pid;
}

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

    PlanTexts texts(options);
    volatile int failure = 0;
    ChildPlan plan = texts.plan(&failure);
    plan.out = out[1];
    plan.err = err[1];
    plan.ownProcessGroup = options.ownProcessGroup;
    pid_t pid = 0;
    int status = 0;
    {
        const SignalsBlocked blocked;
        pid = startChild(plan);
        status = pid < 0 ? errno : failure;
    }
    if (pid > 0 && status != 0) {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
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

std::int32_t startDetached(const ChildProcessOptions& options) {
    PlanTexts texts(options);
    const std::string& path = texts.path();
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0) {
        fail(errno, "cannot make a pipe for " + path);
    }
    volatile int failure = 0;
    ChildPlan plan = texts.plan(&failure);
    plan.keepOutputs = !options.discardOutput;
    // What the go-between tells: the program's id, or the error that kept it from running.
    struct Outcome {
        pid_t pid = -1;
        int error = 0;
    };
    pid_t between = 0;
    int forkError = 0;
    {
        const SignalsBlocked blocked;
        between = ::fork();
        forkError = errno;
        if (between == 0) {
            // A copy of this program, which may have other threads: system calls only from here on. It
            // leaves the session, starts the program and ends, so the program is nobody's child here.
            ::setsid();
            const pid_t pid = startChild(plan);
            const Outcome outcome{pid, pid < 0 ? errno : failure};
            [[maybe_unused]] const auto written = ::write(report[1], &outcome, sizeof outcome);
            ::_exit(0);
        }
    }
    ::close(report[1]);
    if (between < 0) {
        ::close(report[0]);
        fail(forkError, "cannot start " + path);
    }
    while (::waitpid(between, nullptr, 0) < 0 && errno == EINTR) {
    }
    Outcome outcome;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &outcome, sizeof outcome);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got != static_cast<ssize_t>(sizeof outcome)) {
        fail(ECHILD, "cannot start " + path);
    }
    if (outcome.pid < 0 || outcome.error != 0) {
        fail(outcome.error != 0 ? outcome.error : ECHILD, "cannot start " + path);
    }
    return outcome.pid;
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
