#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::platform {

// What to start: the program (an absolute path; no search is made), its arguments, an optional
// working folder and optional variables set over this program's own environment. With
// `ownProcessGroup` the child leads a new process group, so `kill` also reaches whatever it started.
struct ChildProcessOptions {
    std::filesystem::path executable;
    std::vector<std::string> arguments;
    std::optional<std::filesystem::path> workingDirectory;
    std::optional<std::map<std::string, std::string>> environment;
    bool ownProcessGroup = false;
    // Sends both outputs to the null device instead of pipes (`communicate` then only waits for the
    // exit): for a child that may hand its outputs on to a program that runs long after it.
    bool discardOutput = false;
};

enum class ChildOutputStream { standardOutput, standardError };

// How a child ended: its exit status, or the signal that killed it.
struct ChildExitStatus {
    int exitCode = 0;          // the status passed to exit(), 0 when killed by a signal
    std::optional<int> signal; // the signal that ended the child, when one did
    std::string signalName;    // "SIGTERM", "SIGKILL", …; empty without a signal

    bool operator==(const ChildExitStatus&) const = default;
};

// One started child process. Standard input is the null device, standard output and standard error
// are pipes that `communicate` drains; no other descriptor of this program reaches it, and it starts with the
// descriptor limit this program started with (see `childstart`). The child is held by a pidfd, so
// `terminate` reaches this child and no other, even after it has exited and its process id was handed out again.
class ChildProcess {
public:
    // Starts the program. Throws std::system_error with the reason (missing file, not executable, bad
    // working folder, …) when it cannot be started.
    static std::shared_ptr<ChildProcess> spawn(const ChildProcessOptions& options);

    // A child that was never waited for is killed and reaped here, so none is left behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return pid_; }

    // Sends the termination request (SIGTERM). Returns false when the child has already been waited
    // for or the signal could not be sent. Safe from any thread.
    bool terminate();

    // Ends the child at once (SIGKILL) and, when it leads its own process group, every process still
    // in that group. Returns false when the child has already been waited for. Safe from any thread.
    bool kill();

    // Reads both outputs at the same time until the child exits and both pipes reach end of file.
    // `sink` gets every piece read, with `whileRunning` true for pieces read before the exit was
    // seen and false for what was still in the pipes afterwards. Called on the calling thread.
    using OutputSink = std::function<void(ChildOutputStream stream, std::string_view bytes, bool whileRunning)>;
    void communicate(const OutputSink& sink);

    // Waits for the child to exit and reaps it. Later calls return the same status.
    ChildExitStatus wait();

private:
    ChildProcess(int pid, int pidfd, int outFd, int errFd, bool leadsGroup);
    void closePipes();

    const int pid_;
    const int pidfd_; // closed only in the destructor, so terminate never signals through a reused descriptor
    int outFd_;
    int errFd_;
    const bool leadsGroup_;
    std::mutex mutex_; // guards the reaped flag and the status below against terminate and the destructor
    bool reaped_ = false;
    ChildExitStatus status_;
};

// Starts the program detached from this one and returns its process id: it runs in a session of its own,
// is not this program's child (nobody's zombie when it ends, and not ended with this program), and has the
// null device as its standard input and this program's standard output and error (the null device with
// `discardOutput`). Like a `ChildProcess`, it gets no other descriptor of this program and the descriptor
// limit this program started with. `ownProcessGroup` does not apply: its session is its own. Throws
// std::system_error with the reason when it cannot be started.
std::int32_t startDetached(const ChildProcessOptions& options);

// Whether the path names a regular file this process may execute.
bool isExecutableFile(const std::filesystem::path& path);

// Whether `path` names a regular file with any execute bit set. The readers of listing tools ask
// this before they run a tool, and the startup scan when it looks a bare command up; unlike
// `isExecutableFile` it does not ask whether this program itself may run the file.
bool hasExecutePermission(const std::filesystem::path& path);

} // namespace zorv::platform
