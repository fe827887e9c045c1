/*
 * Runs one view model refresh over the real system services and checks the result from three
 * sides: the model's properties, the live status read back in this process, and the JSON printed
 * by the command-line tool. A child started by the test is the known process to look for, and a
 * leak alert planted for it travels from the services through the model and the status to the
 * tool. Order matters: the child has to exist before the executor is turned, and the refresh has
 * to be done before either reader is asked.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using zorv::app::KillStudioSystemServices;
using zorv::app::KillStudioViewModel;
using zorv::testing::ManualAppExecutor;
using zorv::testing::StartedProcesses;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

// The real services, with one leak alert added for the test's child: a figure only the app's
// live-status file can carry, so the tool's answer shows it read that file and did not sample alone.
class MarkedServices final : public KillStudioSystemServices {
public:
    MarkedServices(std::shared_ptr<ResourceUsageHistoryStore> usage, std::int32_t marked)
        : KillStudioSystemServices(std::move(usage)), marked_(marked) {}

    LeakAlerts detectLeaks(const std::vector<ProcessEntry>& processes, Date at, std::int64_t minimumGrowthBytes,
                           double minimumSpanSeconds) override {
        auto alerts = KillStudioSystemServices::detectLeaks(processes, at, minimumGrowthBytes, minimumSpanSeconds);
        // Indexing creates the alert if the real detection found none for this pid and reuses it
        // otherwise, so the child never counts twice.
        alerts[marked_].pid = marked_;
        return alerts;
    }

private:
    std::int32_t marked_;
};

// Returns the command's standard output only; its error output stays on the test's own. `status`
// is -1 if the pipe can't be opened.
std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return output;
    }
    std::array<char, 4096> buffer{};
    // fgets takes at most 4095 characters a call, so a line of 5000 arrives as 4095 and then 905,
    // and appending joins them again.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) {
        output += buffer.data();
    }
    // Waits for the command to end. The result is a wait status and not the bare exit code: an
    // exit with 1 gives 256, while 0 still means success.
    status = ::pclose(pipe);
    return output;
}

TEST(KillStudioSystemServices, OneRefreshPublishesTheTestsChildAndALiveStatusTheToolReadsAsFresh) {
    TemporaryFolder folder;
    StartedProcesses started;
    const std::int32_t child = started.start("/bin/sleep", {"30"});
    auto store = std::make_shared<KillHistoryAndGuardStore>(folder / "state.json");
    auto usage = std::make_shared<ResourceUsageHistoryStore>(folder / "usage.json");
    ManualAppExecutor executor;
    KillStudioViewModel model(store, std::make_shared<MarkedServices>(usage, child), executor);
    std::vector<zorv::app::KillStudioProperty> announced;
    QObject::connect(&model, &KillStudioViewModel::propertyChanged,
                     [&](zorv::app::KillStudioProperty property) { announced.push_back(property); });

    executor.runUntilIdle();

    ASSERT_FALSE(announced.empty());
    // The start-up crash scan announces its loading first; the refresh publishes the snapshot first.
    const auto firstOfRefresh = std::find_if(announced.begin(), announced.end(), [](auto property) {
        // The start-up scan's two properties are skipped wherever they occur, so the check doesn't
        // depend on how the scan and the refresh interleave.
        return property != zorv::app::KillStudioProperty::isLoadingCrashReports &&
               property != zorv::app::KillStudioProperty::crashReports;
    });
    ASSERT_NE(firstOfRefresh, announced.end());
    EXPECT_EQ(*firstOfRefresh, zorv::app::KillStudioProperty::snapshot);
    const auto& processes = model.snapshot().processes;
    const auto found =
        std::find_if(processes.begin(), processes.end(), [child](const ProcessEntry& p) { return p.pid == child; });
    ASSERT_NE(found, processes.end());
    EXPECT_EQ(found->name, "sleep");
    const auto own =
        std::find_if(processes.begin(), processes.end(), [](const ProcessEntry& p) { return p.pid == ::getpid(); });
    ASSERT_NE(own, processes.end());
    EXPECT_TRUE(own->isOwnProcess);
    EXPECT_EQ(model.memoryLeakAlerts().count(child), 1u);
    EXPECT_GT(model.virtualMemorySummary().physicalTotalBytes, 0);

    // The live status went to the suite's telemetry folder under this test's own home.
    const auto status = ZorvSuiteTelemetryBus::shared().readKillStatus(std::chrono::system_clock::now(), 18);
    ASSERT_TRUE(status.has_value());
    // Shows that this process wrote the status, not another running copy of the app.
    EXPECT_EQ(status->senderPID, ::getpid());
    EXPECT_EQ(status->totalProcessCount, static_cast<std::int64_t>(processes.size()));

    int exitStatus = 0;
    const std::string output = run(std::string(ZORVKILL_BINARY) + " status --json", exitStatus);
    ASSERT_EQ(exitStatus, 0) << output;
    // With exceptions turned off, malformed output gives a discarded value, and the assertion
    // below can then print what the tool said.
    const auto json = nlohmann::json::parse(output, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << output;
    // A missing key yields -1 and fails. Exactly 1 means the planted alert arrived and the real
    // detection added none of its own.
    EXPECT_EQ(json.value("memoryLeakCount", -1), 1);
    // Compared with the model's snapshot: a fresh count by the tool could differ, since running it
    // adds processes.
    EXPECT_EQ(json.value("totalProcessCount", -1), static_cast<std::int64_t>(processes.size()));
}

} // namespace
} // namespace zorv
