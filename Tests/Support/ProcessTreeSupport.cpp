#include "Support/ProcessTreeSupport.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zorv::testing {

namespace {

// The fields of a stat file after the command name, whose parentheses may hold anything.
// A kernel file's text; empty when it cannot be read. Not through a file stream: a process that ends
// between the open and the read makes the read fail (ESRCH), and the stream throws for that.
std::string kernelFileText(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got < 0) {
                text.clear();
            }
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

std::vector<std::string> statFieldsAfterName(const std::filesystem::path& file) {
    const std::string text = kernelFileText(file);
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return {};
    }
    std::istringstream rest(text.substr(close + 1));
    std::vector<std::string> fields;
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// Every descendant of `pid`, found by scanning /proc.
void collectDescendants(std::int32_t pid, std::vector<std::int32_t>& out) {
    for (std::int32_t child : childPIDs(pid)) {
        if (std::find(out.begin(), out.end(), child) == out.end()) {
            out.push_back(child);
            collectDescendants(child, out);
        }
    }
}

} // namespace

StartedProcesses::StartedProcesses() {
    // Orphans of the trees a test starts come to this program instead of the system's first process
    // (which need not reap them), so the destructor can reap them.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

StartedProcesses::~StartedProcesses() {
    std::vector<std::int32_t> descendants;
    for (const auto& child : children_) {
        collectDescendants(child->pid(), descendants);
    }
    for (std::int32_t pid : descendants) {
        ::kill(pid, SIGKILL);
    }
    children_.clear(); // each child is killed and reaped by its own destructor
    for (std::int32_t pid : descendants) {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
}

std::int32_t StartedProcesses::start(const std::string& program, const std::vector<std::string>& arguments) {
    auto child = platform::ChildProcess::spawn({program, arguments, std::nullopt, std::nullopt});
    children_.push_back(child);
    return child->pid();
}

std::int32_t StartedProcesses::startShell(const std::string& script) {
    return start("/bin/sh", {"-c", script});
}

std::int32_t StartedProcesses::startInOwnSession(const std::string& program,
                                                 const std::vector<std::string>& arguments) {
    // Not a process group's leader, so setsid makes the session itself rather than a child to make it.
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return start("/usr/bin/setsid", all);
}

std::vector<std::int32_t> StartedProcesses::waitForChildren(std::int32_t pid, std::size_t count) {
    std::vector<std::int32_t> children;
    waitUntil([&] {
        children = childPIDs(pid);
        return children.size() >= count;
    });
    EXPECT_EQ(children.size(), count) << "children of " << pid;
    return children;
}

char processStateLetter(std::int32_t pid) {
    const auto fields = statFieldsAfterName("/proc/" + std::to_string(pid) + "/stat");
    return fields.empty() || fields[0].empty() ? '\0' : fields[0][0];
}

std::string taskName(std::int32_t pid) {
    std::string name = kernelFileText("/proc/" + std::to_string(pid) + "/comm");
    if (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

DescriptorLimitRaisedByAHold::DescriptorLimitRaisedByAHold() : control(platform::makeProcessControl()) {
    constexpr rlim_t room = 256;
    if (::getrlimit(RLIMIT_NOFILE, &original) != 0 || original.rlim_max < 8 * room) {
        return;
    }
    rlimit before = original;
    if (before.rlim_cur + room > before.rlim_max) {
        before.rlim_cur = before.rlim_max - 2 * room; // raised, it still differs from the limit as it was
        if (::setrlimit(RLIMIT_NOFILE, &before) != 0) {
            return;
        }
    }
    // An id no process has, over and over: the hold makes room for each all the same.
    const std::vector<platform::SeenProcess> nobody(room, {std::numeric_limits<std::int32_t>::max() - 1, 1});
    hold = control->holdForSignals(nobody);
    rlimit during{};
    raised = ::getrlimit(RLIMIT_NOFILE, &during) == 0 && during.rlim_cur > before.rlim_cur &&
             during.rlim_cur != original.rlim_cur;
}

DescriptorLimitRaisedByAHold::~DescriptorLimitRaisedByAHold() {
    hold.reset();
    ::setrlimit(RLIMIT_NOFILE, &original);
}

std::optional<unsigned long long> openFilesLimitOf(std::int32_t pid) {
    std::istringstream lines(kernelFileText("/proc/" + std::to_string(pid) + "/limits"));
    const std::string label = "Max open files";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(label, 0) == 0) {
            std::istringstream values(line.substr(label.size()));
            unsigned long long soft = 0;
            if (values >> soft) {
                return soft;
            }
        }
    }
    return std::nullopt;
}

std::vector<int> openDescriptorsOf(std::int32_t pid) {
    std::vector<int> fds;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        fds.push_back(std::stoi(entry.path().filename().string()));
    }
    std::sort(fds.begin(), fds.end());
    return fds;
}

std::vector<int> threadNiceValues(std::int32_t pid) {
    std::vector<int> values;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const auto fields = statFieldsAfterName(task.path() / "stat");
        if (fields.size() > 16) {
            values.push_back(std::stoi(fields[16])); // field 19 of the stat line
        }
    }
    return values;
}

double cpuSecondsOf(std::int32_t pid) {
    const auto fields = statFieldsAfterName("/proc/" + std::to_string(pid) + "/stat");
    if (fields.size() <= 12) {
        return 0;
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    return static_cast<double>(std::stoull(fields[11]) + std::stoull(fields[12])) /
           static_cast<double>(ticks > 0 ? ticks : 100);
}

int ownNiceValue() {
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, 0);
    return errno == 0 ? value : 0;
}

std::vector<std::int32_t> childPIDs(std::int32_t pid) {
    std::vector<std::int32_t> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
            continue;
        }
        const auto fields = statFieldsAfterName(entry.path() / "stat");
        if (fields.size() > 1 && fields[1] == std::to_string(pid)) {
            children.push_back(std::stoi(name));
        }
    }
    std::sort(children.begin(), children.end());
    return children;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace zorv::testing
