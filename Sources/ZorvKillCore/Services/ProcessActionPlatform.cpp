/*
 * Fills the empty pieces of a platform set with the real system facilities and holds the steps the
 * process actions share. Those steps tell a process by its id together with its start time,
 * because the system hands ids out again. Waiting is bounded throughout: neither an exit nor a
 * launch can hold the calling thread past its limit by staying unfinished.
 */
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"

#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace zorv {

namespace {

// The administrator prompt starts its helper through the one child-process runner.
platform::AdminHelperExit runAdminHelper(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) {
    const auto result = ZorvProcessRunner::run(program, arguments, std::nullopt, std::nullopt, true);
    return {result.exitCode, result.stderrString()};
}

// Where a launch completion leaves its error for the thread that waits on it. The completion may
// arrive after the waiter has given up, so both hold it.
struct LaunchBox {
    std::mutex mutex; // guards the two fields below
    bool finished = false;
    // None both before the completion and after a launch without error, so `finished` has to be
    // read first.
    std::optional<std::string> error;
    std::condition_variable changed;
};

} // namespace

ProcessActionPlatform ProcessActionPlatform::completed() const {
    // Works on a copy, so the caller's set keeps its empty pieces, while a piece it did fill is
    // shared through its pointer. `libraryDirectory` is carried over as it is, empty or not.
    ProcessActionPlatform result = *this;
    if (!result.processControl) {
        result.processControl = platform::makeProcessControl();
    }
    if (!result.appLauncher) {
        result.appLauncher = platform::makeAppLauncher();
    }
    if (!result.adminPrompt) {
        result.adminPrompt = platform::makeAdminPrompt(runAdminHelper);
    }
    if (!result.trash) {
        result.trash = platform::makeTrash();
    }
    if (!result.describeProcesses) {
        result.describeProcesses = [](const std::vector<std::int32_t>& pids) {
            return ProcessSnapshotService(std::make_shared<UnresponsiveDetectorService>())
                .namedProcesses(pids, ProcessSnapshotService::OwnerNames::leftOut);
        };
    }
    return result;
}

namespace process_actions {

bool isSameProcess(platform::ProcessControl& control, std::int32_t pid, std::uint64_t startTime) {
    return startTime == 0 || control.startTime(pid) == startTime;
}

platform::ProcessCallResult signalProcess(platform::ProcessControl& control, std::int32_t pid, std::uint64_t startTime,
                                          platform::ProcessSignal signal) {
    if (pid < 2) {
        // 0 and below would reach process groups; 1 is the system's first process.
        return {EINVAL, std::strerror(EINVAL)};
    }
    return control.sendSignal(pid, signal, startTime);
}

void waitForExit(platform::ProcessControl& control, std::int32_t pid) {
    if (pid <= 0) {
        return;
    }
    // Looks before each pause, so a process already gone costs no wait. After 15 pauses (1.5 s) it
    // returns without saying whether the process exited; a caller that needs to know must ask
    // again.
    for (int attempt = 0; attempt < 15; ++attempt) {
        if (!control.isAlive(pid)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100000));
    }
}

std::optional<std::string> openApplicationAndWait(platform::AppLauncher& launcher,
                                                  const std::filesystem::path& bundlePath,
                                                  std::chrono::milliseconds timeout) {
    auto box = std::make_shared<LaunchBox>();
    launcher.openApplication(bundlePath, [box](std::optional<std::string> error) {
        std::lock_guard lock(box->mutex);
        box->finished = true;
        box->error = std::move(error);
        box->changed.notify_all();
    });
    std::unique_lock lock(box->mutex);
    // The condition is tested before the first wait, so a completion that ran inside
    // `openApplication` is not missed. The lock is taken only after that call returns, since a
    // completion run on this same thread would otherwise block on it.
    box->changed.wait_for(lock, timeout, [&] { return box->finished; });
    // Copied while the lock is still held, so a late completion cannot change the error halfway.
    return box->finished ? box->error : std::nullopt;
}

} // namespace process_actions

} // namespace zorv
