// Times one process snapshot against one run of /bin/ps with the same columns and prints the ratio
// of the two. With --check=<limit> the program exits with 1 when the ratio reaches the limit: a guard
// against a large regression, loose enough that a busy machine slowing one side does not trip it.

#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void captureSnapshot(benchmark::State& state) {
    // One service for all iterations, as the app keeps one across its refreshes.
    zorv::ProcessSnapshotService service(std::make_shared<zorv::UnresponsiveDetectorService>());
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
        std::printf("snapshot/ps ratio: not measured\n");
        return limit ? 1 : 0;
    }
    const double ratio = snapshot->second / ps->second;
    std::printf("snapshot/ps ratio: %.3f (snapshot %.3f ms, ps %.3f ms)\n", ratio, snapshot->second, ps->second);
    return limit && !(ratio < *limit) ? 1 : 0;
}
