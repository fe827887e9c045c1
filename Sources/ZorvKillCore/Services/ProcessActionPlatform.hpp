#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvPlatform/AdminPrompt.hpp"
#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/ProcessControl.hpp"
#include "ZorvPlatform/Trash.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The system facilities the process actions work through. Tests hand in fakes; a piece left empty is
// the real one.
struct ProcessActionPlatform {
    std::shared_ptr<platform::ProcessControl> processControl;
    std::shared_ptr<platform::AppLauncher> appLauncher;
    std::shared_ptr<platform::AdminPrompt> adminPrompt;
    std::shared_ptr<platform::Trash> trash;
    // Names processes that appear below a tree while it is being killed (see `TreeKillRun`); none: as a
    // snapshot names them.
    std::function<std::vector<ProcessEntry>(const std::vector<std::int32_t>&)> describeProcesses;
    // The folder holding "Saved Application State"; none: "Library" in the home folder.
    std::optional<std::filesystem::path> libraryDirectory;

    // This set with every empty piece replaced by the real one.
    ProcessActionPlatform completed() const;
};

// The steps both action services share.
namespace process_actions {

// Whether `pid` still names the process that started at `startTime` (0: unknown, taken as yes).
bool isSameProcess(platform::ProcessControl& control, std::int32_t pid, std::uint64_t startTime);

// Signals one process chosen from a snapshot. An id below 2 is never signalled (EINVAL), and a
// process whose start time is no longer `startTime` (its id was handed out again) is left alone and
// reported gone (ESRCH). A `startTime` of 0 means unknown: no check.
platform::ProcessCallResult signalProcess(platform::ProcessControl& control, std::int32_t pid, std::uint64_t startTime,
                                          platform::ProcessSignal signal);

// Waits up to 15 × 100 ms for the process to exit.
void waitForExit(platform::ProcessControl& control, std::int32_t pid);

// Starts the application and waits up to `timeout` for the launch to finish. Returns the launch
// error's description; none when it started or had not finished by then (counted as started).
std::optional<std::string> openApplicationAndWait(platform::AppLauncher& launcher,
                                                  const std::filesystem::path& bundlePath,
                                                  std::chrono::milliseconds timeout = std::chrono::milliseconds(4000));

} // namespace process_actions

} // namespace zorv
