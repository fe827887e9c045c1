// Times whole `zorvkill` processes against the standard tools a Linux user would run instead, in
// paired runs: each round starts both programs one after the other (the order alternating), and the
// figures printed are medians of CPU time (user + system), wall time and peak resident memory of
// each program as its launcher measured them, with the median of the per-round ratios. A first pass runs at the
// machine's own process count, a second with extra sleeping children this program starts and ends itself.
// Each round runs the tool twice, as from a bare terminal (no display, no session bus) and as from a
// desktop's terminal (DISPLAY and DBUS_SESSION_BUS_ADDRESS set), and each pair prints a row for each, the
// desktop row with the tool's own desktop/bare ratio. The desktop is a private Xvfb showing one listed
// application window (this program's) and a private session bus, both started and ended here; without
// Xvfb the desktop rows are left out and the reason printed.
// The many-target pair (`kill NAME` against `pkill -KILL -x NAME`) gets a fresh set of --targets processes of one
// name before each run, started and reaped by this program, outside the measured time.
//
// Usage: zorvCommandBench [--tool=PATH] [--runs=N] [--extra=N] [--targets=N] [--fail-above=F] [--only=TEXT]
// --only keeps the pairs whose label holds TEXT (for example --only=kill); it may be given more than once.
// A loaded machine slows the two sides unevenly, so the ratios are figures to read against their goals,
// not to pass or fail. It exits with 1 when a pair could not be measured at all, and, with
// --fail-above, when a CPU ratio is more than F times its goal: a guard against a large regression only.

#include "Support/ListedWindow.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

#ifndef ZORV_TOOL_PATH
#define ZORV_TOOL_PATH "zorvkill"
#endif
#ifndef ZORV_LAUNCHER_PATH
#define ZORV_LAUNCHER_PATH "zorv-bench-launch"
#endif

struct Cost {
    double cpuMilliseconds = 0;
    double wallMilliseconds = 0;
    double peakKilobytes = 0;
};

// Runs one program to its end with its output thrown away, through the launcher (bench/Launch.cpp),
// which reports the program's own CPU time, wall time and peak memory. Nothing when it could not be
// started or was ended by a signal.
std::optional<Cost> runOnce(const std::vector<std::string>& command, char** environment) {
    std::vector<char*> argv{const_cast<char*>(ZORV_LAUNCHER_PATH)};
    for (const auto& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, report[1], 3);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    ::close(report[1]);
    if (failed != 0) {
        ::close(report[0]);
        return std::nullopt;
    }
    std::string line;
    char buffer[128];
    ssize_t count = 0;
    while ((count = ::read(report[0], buffer, sizeof buffer)) != 0) {
        if (count > 0) {
            line.append(buffer, static_cast<size_t>(count));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    long long cpu = 0, wall = 0;
    long peak = 0;
    int programStatus = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line.c_str(), "%lld %lld %ld %d", &cpu, &wall, &peak, &programStatus) != 4 ||
        WIFSIGNALED(programStatus)) {
        return std::nullopt;
    }
    return Cost{cpu / 1000.0, wall / 1000.0, static_cast<double>(peak)};
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Pair {
    std::string label;
    std::vector<std::string> tool;
    std::vector<std::string> peer;
    double goal = 0; // the CPU ratio the tool aims to stay within
    // Run before each side's run and after it, outside the measured time (fresh targets for an act).
    std::function<void()> prepare = nullptr;
    std::function<void()> finish = nullptr;
};

// One run of one side, with the pair's preparation around it.
std::optional<Cost> runSide(const Pair& pair, const std::vector<std::string>& command, char** environment) {
    if (pair.prepare) {
        pair.prepare();
    }
    auto cost = runOnce(command, environment);
    if (pair.finish) {
        pair.finish();
    }
    return cost;
}

// An environment the tool runs in: a bare terminal's, or a desktop terminal's.
struct Setting {
    std::string name;
    char** environment = nullptr;
};

// The figures of the tool in one setting against the peer of the same rounds.
struct SideFigures {
    std::vector<double> cpu, wall, peak, cpuRatios, wallRatios, cpuAgainstFirst;
};

// Runs the tool in each setting and the peer `runs` times, each side going first in turn, and prints
// one line per setting. False when a side never ran to its end, or a CPU ratio is more than `failAbove`
// times its goal.
bool measurePair(const Pair& pair, int runs, const std::vector<Setting>& settings, double failAbove) {
    const size_t sides = settings.size() + 1; // the peer last
    auto runIndex = [&](size_t side) {
        return side < settings.size() ? runSide(pair, pair.tool, settings[side].environment)
                                      : runSide(pair, pair.peer, environ);
    };
    // One round of each first, not counted, so no side pays for a cold page cache alone.
    for (size_t side = 0; side < sides; ++side) {
        runIndex(side);
    }
    std::vector<SideFigures> figures(settings.size());
    std::vector<double> peerCpu, peerWall, peerPeak;
    for (int round = 0; round < runs; ++round) {
        std::vector<std::optional<Cost>> costs(sides);
        for (size_t step = 0; step < sides; ++step) {
            const size_t side = (step + static_cast<size_t>(round)) % sides;
            costs[side] = runIndex(side);
        }
        if (std::any_of(costs.begin(), costs.end(), [](const auto& cost) { return !cost; })) {
            continue;
        }
        const Cost& peer = *costs.back();
        peerCpu.push_back(peer.cpuMilliseconds);
        peerWall.push_back(peer.wallMilliseconds);
        peerPeak.push_back(peer.peakKilobytes);
        for (size_t side = 0; side < settings.size(); ++side) {
            const Cost& tool = *costs[side];
            auto& each = figures[side];
            each.cpu.push_back(tool.cpuMilliseconds);
            each.wall.push_back(tool.wallMilliseconds);
            each.peak.push_back(tool.peakKilobytes);
            // A run shorter than the clock's tick reads as 0 ms of CPU; such rounds give no CPU ratio.
            if (peer.cpuMilliseconds > 0) {
                each.cpuRatios.push_back(tool.cpuMilliseconds / peer.cpuMilliseconds);
            }
            if (peer.wallMilliseconds > 0) {
                each.wallRatios.push_back(tool.wallMilliseconds / peer.wallMilliseconds);
            }
            if (costs.front()->cpuMilliseconds > 0) {
                each.cpuAgainstFirst.push_back(tool.cpuMilliseconds / costs.front()->cpuMilliseconds);
            }
        }
    }
    if (peerCpu.empty()) {
        std::printf("%-34s not measured\n", pair.label.c_str());
        return false;
    }
    bool withinGoal = true;
    for (size_t side = 0; side < settings.size(); ++side) {
        const auto& each = figures[side];
        const double peakRatio = median(peerPeak) > 0 ? median(each.peak) / median(peerPeak) : 0;
        std::string against;
        if (side > 0) {
            char text[64];
            std::snprintf(text, sizeof text, "; tool cpu %s/%s %.2f", settings[side].name.c_str(),
                          settings.front().name.c_str(), median(each.cpuAgainstFirst));
            against = text;
        }
        std::printf("%-34s %-7s cpu %5.2f  wall %5.2f  peak %5.2f  (goal cpu <= %.2f; tool %.2f/%.2f ms, peer "
                    "%.2f/%.2f ms cpu/wall, %zu rounds%s)\n",
                    pair.label.c_str(), settings[side].name.c_str(), median(each.cpuRatios), median(each.wallRatios),
                    peakRatio, pair.goal, median(each.cpu), median(each.wall), median(peerCpu), median(peerWall),
                    peerCpu.size(), against.c_str());
        if (failAbove > 0 && !each.cpuRatios.empty() && median(each.cpuRatios) > pair.goal * failAbove) {
            std::printf("%-34s %-7s cpu ratio above %.2f: a regression\n", pair.label.c_str(),
                        settings[side].name.c_str(), pair.goal * failAbove);
            withinGoal = false;
        }
    }
    return withinGoal;
}

// Sleeping children of this program only; each ends with it even if it is killed.
class SleepingChildren {
public:
    explicit SleepingChildren(int count) {
        for (int index = 0; index < count; ++index) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                ::execl("/bin/sleep", "sleep", "3600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid > 0) {
                pids_.push_back(pid);
            }
        }
        // Give the children time to replace themselves with the program, so each reads as a sleeper.
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + count / 4));
    }
    ~SleepingChildren() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
        }
        for (pid_t pid : pids_) {
            ::waitpid(pid, nullptr, 0);
        }
    }
    SleepingChildren(const SleepingChildren&) = delete;
    SleepingChildren& operator=(const SleepingChildren&) = delete;

    size_t size() const { return pids_.size(); }

private:
    std::vector<pid_t> pids_;
};

// Processes of one name no other process has (a copy of sleep under that name), started anew for each
// run of a many-target act and reaped after it, whatever the act left.
class NamedTargets {
public:
    explicit NamedTargets(int count) : count_(count) {
        char pattern[] = "/tmp/zorv-cmdbench-targets-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        folder_ = pattern;
        name_ = "zvkb" + std::to_string(::getpid() % 100000);
        std::error_code error;
        fs::copy_file("/bin/sleep", folder_ / name_, error);
    }
    ~NamedTargets() {
        reap();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    NamedTargets(const NamedTargets&) = delete;
    NamedTargets& operator=(const NamedTargets&) = delete;

    const std::string& name() const { return name_; }

    // Starts the set and waits until each runs the program under its name.
    void start() {
        const std::string program = (folder_ / name_).string();
        for (int index = 0; index < count_; ++index) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                // A session of its own, as processes a user ends by name are: the tool never ends
                // what shares its own session when given a name.
                ::setsid();
                ::execl(program.c_str(), name_.c_str(), "3600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid > 0) {
                pids_.push_back(pid);
            }
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (pid_t pid : pids_) {
            while (taskName(pid) != name_ && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    // Ends what is left of the set and collects every one of them.
    void reap() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
        }
        for (pid_t pid : pids_) {
            ::waitpid(pid, nullptr, 0);
        }
        pids_.clear();
    }

private:
    static std::string taskName(pid_t pid) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(file, name);
        return name;
    }

    int count_;
    fs::path folder_;
    std::string name_;
    std::vector<pid_t> pids_;
};

// A folder of this program's own with a few files, one held open, one mapped and one deleted while
// open, so `locks` and its peers find holders to report.
class LockFolder {
public:
    LockFolder() {
        char pattern[] = "/tmp/zorv-cmdbench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        root_ = pattern;
        for (int index = 0; index < 8; ++index) {
            std::ofstream(root_ / ("file" + std::to_string(index) + ".txt")) << "zorv bench " << index << '\n';
        }
        held_ = ::open((root_ / "file0.txt").c_str(), O_RDONLY | O_CLOEXEC);
        const int mapped = ::open((root_ / "file1.txt").c_str(), O_RDONLY | O_CLOEXEC);
        if (mapped >= 0) {
            map_ = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, mapped, 0);
            ::close(mapped);
        }
        deleted_ = ::open((root_ / "file2.txt").c_str(), O_RDONLY | O_CLOEXEC);
        ::unlink((root_ / "file2.txt").c_str());
    }
    ~LockFolder() {
        if (held_ >= 0) {
            ::close(held_);
        }
        if (deleted_ >= 0) {
            ::close(deleted_);
        }
        if (map_ != MAP_FAILED) {
            ::munmap(map_, 4096);
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    LockFolder(const LockFolder&) = delete;
    LockFolder& operator=(const LockFolder&) = delete;

    const fs::path& path() const { return root_; }
    // What a shell makes of `DIR/*`.
    std::vector<std::string> items() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(root_, error)) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path root_;
    int held_ = -1;
    int deleted_ = -1;
    void* map_ = MAP_FAILED;
};

// The tool's own home and state folders, so its runs write nothing into a real user's, and the two
// environments it runs in: a bare terminal's (no display, no session bus) and a desktop terminal's.
class ToolHome {
public:
    ToolHome() {
        char pattern[] = "/tmp/zorv-cmdbench-home-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            root_ = pattern;
        }
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "DISPLAY" && name != "WAYLAND_DISPLAY" &&
                name != "XAUTHORITY" && name != "DBUS_SESSION_BUS_ADDRESS") {
                bare_.push_back(text);
            }
        }
        bare_.push_back("HOME=" + root_.string());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            bare_.push_back(std::string(name) + "=" + (root_ / name).string());
        }
        bareEnvironment_ = pointersTo(bare_);
    }
    ~ToolHome() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    ToolHome(const ToolHome&) = delete;
    ToolHome& operator=(const ToolHome&) = delete;

    char** bareEnvironment() { return bareEnvironment_.data(); }

    // The bare environment with `display` and, when not empty, `busAddress` set.
    char** desktopEnvironment(const std::string& display, const std::string& busAddress) {
        desktop_ = bare_;
        desktop_.push_back("DISPLAY=" + display);
        if (!busAddress.empty()) {
            desktop_.push_back("DBUS_SESSION_BUS_ADDRESS=" + busAddress);
        }
        desktopEnvironment_ = pointersTo(desktop_);
        return desktopEnvironment_.data();
    }

    // Forgets what the tool wrote (its kill log), so every run of an act starts from the same state.
    void clearState() const {
        std::error_code ignored;
        fs::remove_all(root_ / "XDG_DATA_HOME", ignored);
    }

private:
    static std::vector<char*> pointersTo(std::vector<std::string>& strings) {
        std::vector<char*> pointers;
        for (auto& text : strings) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    fs::path root_;
    std::vector<std::string> bare_, desktop_;
    std::vector<char*> bareEnvironment_, desktopEnvironment_;
};

// A child of this program that ends with it, its output thrown away, writing one line to descriptor 3;
// `line` gets that line (empty when none came within 10 s).
pid_t startReporting(const std::vector<std::string>& command, std::string& line) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::dup2(report[1], 3); // without close-on-exec
        std::vector<char*> argv;
        for (const auto& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(report[1]);
    line.clear();
    pollfd descriptor{report[0], POLLIN, 0};
    while (pid > 0 && ::poll(&descriptor, 1, 10000) > 0) {
        char c = 0;
        if (::read(report[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        line += c;
    }
    ::close(report[0]);
    return pid;
}

void endChild(pid_t& pid) {
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// A desktop of this program's own, as a desktop terminal sees one: a private X server (Xvfb) with one
// application window on its client list, as a window manager lists the windows it manages, and a
// private session bus. `reason` says why there is none.
class PrivateDesktop {
public:
    PrivateDesktop() {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) {
            reason_ = "Xvfb is not installed (/usr/bin/Xvfb)";
            return;
        }
        std::string number;
        // Xvfb picks a free display number and writes it once it accepts clients; -noreset keeps it
        // from resetting whenever its last client leaves.
        server_ = startReporting(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"},
            number);
        if (number.empty()) {
            endChild(server_);
            reason_ = "Xvfb did not start";
            return;
        }
        display_ = ":" + number;
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            reason_ = "the private display could not be reached";
            return;
        }
        showWindow();
        if (::access("/usr/bin/dbus-daemon", X_OK) == 0) {
            bus_ = startReporting({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3"},
                                  busAddress_);
            if (busAddress_.empty()) {
                endChild(bus_);
            }
        }
    }
    ~PrivateDesktop() {
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
        endChild(bus_);
        endChild(server_);
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    bool ready() const { return reason_.empty(); }
    const std::string& reason() const { return reason_; }
    const std::string& display() const { return display_; }
    // Empty without a bus (dbus-daemon missing or not started).
    const std::string& busAddress() const { return busAddress_; }

private:
    void showWindow() {
        zorv::testing::showListedWindow(connection_, static_cast<uint32_t>(::getpid()), "zorv-cmdbench", "ZorvCmdBench",
                                        640, 480);
    }

    std::string reason_;
    pid_t server_ = -1;
    pid_t bus_ = -1;
    std::string display_;
    std::string busAddress_;
    xcb_connection_t* connection_ = nullptr;
};

size_t processCount() {
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        count += !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
    return count;
}

std::string peerPath(const char* name) {
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
        const std::string path = std::string(folder) + name;
        if (::access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return name;
}

std::vector<Pair> pairsFor(const std::string& tool, const LockFolder& folder, const ToolHome& home,
                           NamedTargets& targets) {
    std::vector<std::string> fuser = {peerPath("fuser"), "-v"};
    for (const auto& item : folder.items()) {
        fuser.push_back(item);
    }
    const std::string dir = folder.path().string();
    return {
        {"frozen --json / ps",
         {tool, "frozen", "--json"},
         {peerPath("ps"), "-axo", "pid,ppid,pgid,uid,state,%cpu,rss,etime,comm"},
         0.5},
        // The top apps by CPU against ps reading the same of every process (its share of CPU and memory,
        // resident size, threads, CPU time and name) and sorting by CPU: both read each process once
        // and print a ranking.
        {"top cpu --json / ps --sort=-pcpu",
         {tool, "top", "cpu", "--json"},
         {peerPath("ps"), "-axo", "pid,ppid,pcpu,pmem,rss,nlwp,time,comm", "--sort=-pcpu"},
         0.5},
        {"kill NAME / pkill -KILL (targets)",
         {tool, "kill", targets.name()},
         {peerPath("pkill"), "-KILL", "-x", targets.name()},
         1.0,
         [&targets, &home] {
             home.clearState();
             targets.start();
         },
         [&targets] { targets.reap(); }},
        {"ports --json / ss -Htlnup", {tool, "ports", "--json"}, {peerPath("ss"), "-Htlnup"}, 1.0},
        {"locks DIR / fuser -v DIR/*", {tool, "locks", dir}, fuser, 0.5},
        {"locks DIR / lsof +D DIR", {tool, "locks", dir}, {peerPath("lsof"), "+D", dir}, 0.5},
        {"help / true", {tool, "help"}, {peerPath("true")}, 2.0},
    };
}

bool wanted(const Pair& pair, const std::vector<std::string>& only) {
    return only.empty() || std::any_of(only.begin(), only.end(), [&](const std::string& text) {
               return pair.label.find(text) != std::string::npos;
           });
}

bool measureAll(const std::string& tool, int runs, const std::vector<Setting>& settings, ToolHome& home,
                const LockFolder& folder, NamedTargets& targets, double failAbove,
                const std::vector<std::string>& only) {
    std::printf("processes: %zu\n", processCount());
    bool measured = true;
    for (const auto& pair : pairsFor(tool, folder, home, targets)) {
        if (!wanted(pair, only)) {
            continue;
        }
        measured = measurePair(pair, runs, settings, failAbove) && measured;
        std::fflush(stdout);
    }
    return measured;
}

std::optional<int> numberAfter(const char* argument, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (std::strncmp(argument, prefix, length) != 0) {
        return std::nullopt;
    }
    char* end = nullptr;
    const long value = std::strtol(argument + length, &end, 10);
    if (end == argument + length || *end != '\0' || value < 0 || value > 100000) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char** argv) {
    std::string tool = ZORV_TOOL_PATH;
    int runs = 15;
    int extra = 2000;
    int targetCount = 300;
    double failAbove = 0;
    std::vector<std::string> only;
    for (int index = 1; index < argc; ++index) {
        char* end = nullptr;
        if (std::strncmp(argv[index], "--tool=", 7) == 0) {
            tool = argv[index] + 7;
        } else if (std::strncmp(argv[index], "--only=", 7) == 0 && argv[index][7] != '\0') {
            only.emplace_back(argv[index] + 7);
        } else if (std::strncmp(argv[index], "--fail-above=", 13) == 0 &&
                   (failAbove = std::strtod(argv[index] + 13, &end)) > 0 && *end == '\0') {
            continue;
        } else if (auto value = numberAfter(argv[index], "--runs=")) {
            runs = std::max(1, *value);
        } else if (auto value = numberAfter(argv[index], "--extra=")) {
            extra = *value;
        } else if (auto value = numberAfter(argv[index], "--targets=")) {
            targetCount = std::max(1, *value);
        } else {
            std::fprintf(stderr,
                         "usage: %s [--tool=PATH] [--runs=N] [--extra=N] [--targets=N] [--fail-above=F] "
                         "[--only=TEXT]\n",
                         argv[0]);
            return 2;
        }
    }
    // Ratios are tool/peer; below 1 the tool costs less. Peak is the resident-memory high-water mark.
    ToolHome home;
    LockFolder folder;
    NamedTargets targets(targetCount);
    std::vector<Setting> settings{{"bare", home.bareEnvironment()}};
    const PrivateDesktop desktop;
    if (desktop.ready()) {
        settings.push_back({"desktop", home.desktopEnvironment(desktop.display(), desktop.busAddress())});
        std::printf("bare: no display, no session bus; desktop: display %s with one application window, %s\n",
                    desktop.display().c_str(),
                    desktop.busAddress().empty() ? "no session bus (dbus-daemon did not start)"
                                                 : "a private session bus");
    } else {
        std::printf("bare: no display, no session bus; no desktop rows: %s\n", desktop.reason().c_str());
    }
    std::printf("many-target acts: %d processes of one name\n", targetCount);
    bool measured = measureAll(tool, runs, settings, home, folder, targets, failAbove, only);
    if (extra > 0) {
        SleepingChildren children(extra);
        std::printf("with %zu extra sleeping children:\n", children.size());
        measured = measureAll(tool, runs, settings, home, folder, targets, failAbove, only) && measured;
    }
    std::fflush(stdout);
    return measured ? 0 : 1;
}
