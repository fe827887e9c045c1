#include "ZorvKillApp/Services/SystemShellRestart.hpp"
#include "ZorvKillApp/Services/LaunchedProgram.hpp"

#include "ZorvPlatform/ProcessDetails.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <memory>
#include <set>
#include <thread>
#include <utility>

namespace zorv::app {
namespace {

struct TableIdentity {
    std::string command;
    std::uint32_t uid = 0;
};

// The task name and user the table gives the target; none when it is gone.
std::optional<TableIdentity> identityOf(platform::ProcessSource& source, const ProcessEntry& target) {
    for (const auto& row : source.readRows({target.pid})) {
        if (row.pid == target.pid && (target.startTime == 0 || row.startTime == target.startTime)) {
            return TableIdentity{row.command, row.uid};
        }
    }
    return std::nullopt;
}

bool isTarget(const ProcessEntry& target) {
    const auto startTime = platform::processStartTime(target.pid);
    return startTime && (target.startTime == 0 || *startTime == target.startTime);
}

} // namespace

std::vector<std::string> commandLineOf(const ProcessEntry& target) {
    auto arguments = platform::process::arguments(target.pid);
    // Read first, checked after: the process read must still be the one chosen.
    if (!arguments || !isTarget(target)) {
        return {};
    }
    return *arguments;
}

ShellProcessRestarter::Steps systemShellRestartSteps(const ProcessEntry& target,
                                                     std::function<KillOperationResult(KillAction)> act) {
    auto source = std::shared_ptr<platform::ProcessSource>(platform::makeProcessSource());
    const auto identity = identityOf(*source, target);
    // Whatever of that name runs now (other windows or helpers of the same program) is no successor.
    auto before = std::make_shared<std::set<std::pair<std::int32_t, std::uint64_t>>>();
    if (identity) {
        if (auto table = source->readTable()) {
            for (const auto& row : *table) {
                if (row.command == identity->command && row.uid == identity->uid) {
                    before->emplace(row.pid, row.startTime);
                }
            }
        }
    }

    ShellProcessRestarter::Steps steps;
    steps.act = std::move(act);
    // A process that has ended but was not reaped yet counts as ended: it runs nothing any more.
    steps.targetAlive = [source, target] {
        const auto progress = source->progress(target.pid);
        return progress && (target.startTime == 0 || progress->startTime == target.startTime) &&
               !progress->state.starts_with("Z");
    };
    steps.successor = [source, identity, before]() -> std::optional<std::int32_t> {
        if (!identity) {
            return std::nullopt;
        }
        auto table = source->readTable();
        if (!table) {
            return std::nullopt;
        }
        for (const auto& row : *table) {
            if (row.command == identity->command && row.uid == identity->uid &&
                !before->contains({row.pid, row.startTime})) {
                return row.pid;
            }
        }
        return std::nullopt;
    };
    steps.start = [](const std::vector<std::string>& commandLine) -> std::optional<std::string> {
        return startDetachedLaunch(commandLine.front(), {commandLine.begin() + 1, commandLine.end()});
    };
    steps.sleep = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
    return steps;
}

} // namespace zorv::app
