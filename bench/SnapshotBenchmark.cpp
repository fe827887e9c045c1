// Times one process snapshot inside this program against one run of /bin/ps with the same columns and
// prints the ratio of the two: an in-process figure (the whole-process one is zorvCommandBench's).
// With --check=<limit> the program exits with 1 when the ratio reaches the limit: a guard against a
// large regression, loose enough that a busy machine slowing one side does not trip it.
// It also times one command acting on many matches: a snapshot, then pausing 500 processes of one
// name with one log entry each, as `zorvkill pause <name>` does (the aim is well under 2 s).

#include "ZorvKillCore/Services/KillHistoryAndGuardStore.hpp"
#include "ZorvKillCore/Services/ProcessActionBatch.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void captureSnapshot(benchmark::State& state) {
    // One service for all iterations, as the app keeps one across its refreshes. Without the pause
    // a first pass takes to watch processes in an uninterruptible wait: this times reading, not waiting.
    zorv::ProcessSnapshotService service(std::make_shared<zorv::UnresponsiveDetectorService>(), nullptr, nullptr,
                                         std::chrono::milliseconds(0));
    size_t processes = 0;
    for (auto _ : state) {
        auto snapshot = service.captureSnapshot(95);
        processes = snapshot.processes.size();
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(captureSnapshot)->UseRealTime()->Unit(benchmark::kMillisecond);

void runPs(benchmark::State& state) {
    const std::vector<std::string> arguments = {"-axo", "pid=,ppid=,pgid=,uid=,state=,%cpu=,rss=,etime=,comm="};
    for (auto _ : state) {
        auto result = zorv::ZorvProcessRunner::run("/bin/ps", arguments, std::nullopt, std::nullopt, true);
        if (result.exitCode != 0) {
            state.SkipWithError("/bin/ps failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(runPs)->UseRealTime()->Unit(benchmark::kMillisecond);

// Processes of one name that only this program started, in a home folder of its own, so the batch
// acts on nothing else and writes no real user's state. Everything is ended and removed at the end.
class ManyMatches {
public:
    explicit ManyMatches(int count) {
        char pattern[] = "/tmp/zorv-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        root_ = pattern;
        ::setenv("HOME", root_.c_str(), 1);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME"}) {
            ::setenv(name, (root_ / name).c_str(), 1);
        }
        name_ = "zvkbench" + std::to_string(::getpid() % 100000);
        const auto program = root_ / name_;
        std::filesystem::copy_file("/bin/sleep", program);
        for (int index = 0; index < count; ++index) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::execl(program.c_str(), name_.c_str(), "600", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid > 0) {
                pids_.push_back(pid);
            }
        }
        // Each child carries the name once it has started the program.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (pid_t pid : pids_) {
            while (commandName(pid) != name_ && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    ~ManyMatches() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ManyMatches(const ManyMatches&) = delete;
    ManyMatches& operator=(const ManyMatches&) = delete;

    const std::string& name() const { return name_; }
    size_t size() const { return pids_.size(); }
    void resumeAll() const {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGCONT);
        }
    }
    void clearState() const {
        std::error_code ignored;
        std::filesystem::remove_all(root_ / "XDG_DATA_HOME", ignored);
    }

private:
    static std::string commandName(pid_t pid) {
        std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(file, name);
        return name;
    }

    std::filesystem::path root_;
    std::string name_;
    std::vector<pid_t> pids_;
};

void pauseManyMatches(benchmark::State& state) {
    ManyMatches matches(500);
    if (matches.size() != 500) {
        state.SkipWithError("could not start the processes");
        return;
    }
    std::size_t paused = 0;
    std::size_t logged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        matches.resumeAll();
        matches.clearState();
        state.ResumeTiming();
        zorv::ProcessSnapshotService service(std::make_shared<zorv::UnresponsiveDetectorService>());
        const auto batch = zorv::ProcessActionBatch().actOnTarget(matches.name(), zorv::KillAction::suspend,
                                                                  service.captureSnapshot(95));
        paused = static_cast<std::size_t>(batch.successCount());
        state.PauseTiming();
        logged = zorv::KillHistoryAndGuardStore().snapshot().logs.size();
        state.ResumeTiming();
    }
    if (paused != 500 || logged != 500) {
        state.SkipWithError("not every match was paused and logged");
    }
    state.counters["paused"] = static_cast<double>(paused);
    state.counters["logged"] = static_cast<double>(logged);
}
BENCHMARK(pauseManyMatches)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints as usual and keeps each benchmark's real time per iteration.
class TimeKeepingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so test logs stay plain.
    TimeKeepingReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    std::map<std::string, double> milliseconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const std::string name = run.benchmark_name();
                milliseconds[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    std::optional<double> limit;
    std::vector<char*> arguments;
    for (int index = 0; index < argc; ++index) {
        if (std::strncmp(argv[index], "--check=", 8) == 0) {
            char* end = nullptr;
            limit = std::strtod(argv[index] + 8, &end);
            if (end == argv[index] + 8 || *end != '\0' || !(*limit > 0)) {
                std::fprintf(stderr, "--check needs a positive ratio, for example --check=2\n");
                return 2;
            }
        } else {
            arguments.push_back(argv[index]);
        }
    }
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }
    TimeKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto snapshot = reporter.milliseconds.find("captureSnapshot");
    auto ps = reporter.milliseconds.find("runPs");
    if (snapshot == reporter.milliseconds.end() || ps == reporter.milliseconds.end() || ps->second <= 0) {
        std::printf("in-process snapshot/ps ratio: not measured\n");
        return limit ? 1 : 0;
    }
    const double ratio = snapshot->second / ps->second;
    // The snapshot is timed inside this program, warm, while ps pays its own start-up: this flatters the
    // snapshot. What a user waits for is the whole-process ratio that zorvCommandBench prints.
    std::printf("in-process snapshot/ps ratio: %.3f (warm snapshot in this process %.3f ms, whole ps process %.3f ms; "
                "not the whole-process ratio)\n",
                ratio, snapshot->second, ps->second);
    return limit && !(ratio < *limit) ? 1 : 0;
}
