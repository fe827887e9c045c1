/*
 * Answers where a suite app is installed, whether it runs and where its command-line tool is, and
 * starts or activates the app. Launching first looks for a running process and only then for an
 * installed bundle, whose program is handed to the launcher. Tool lookup builds an ordered list of
 * candidate paths and takes the first that passes the executable and trust checks, with the binary
 * locator as the last resort.
 */
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"

#include "ZorvKit/System/ZorvBinaryLocator.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/TrustedPaths.hpp"

#include <algorithm>
#include <chrono>
#include <future>

namespace zorv {
namespace {

// The longest openApplication blocks its caller while waiting for the launcher's report.
constexpr std::chrono::seconds launchReportWait{10};

// The error_code overload does not throw on file system errors, so a folder that cannot be
// examined counts as not holding the item.
bool itemExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

// A null source, activation or launcher is replaced by the platform's own, so the members can be
// used without null checks as long as those factories deliver one.
ZorvSuiteAppEnvironment::ZorvSuiteAppEnvironment(std::vector<std::filesystem::path> installFolders,
                                                 std::shared_ptr<platform::ProcessSource> processes,
                                                 std::shared_ptr<platform::AppActivation> activation,
                                                 std::shared_ptr<platform::AppLauncher> launcher)
    : installFolders_(std::move(installFolders)),
      processes_(processes ? std::move(processes) : platform::makeProcessSource()),
      activation_(activation ? std::move(activation) : platform::makeAppActivation()),
      launcher_(launcher ? std::move(launcher) : platform::makeAppLauncher()) {}

std::vector<std::filesystem::path> ZorvSuiteAppEnvironment::defaultInstallFolders() {
    return {platform::paths::home() / "Applications", "/Applications"};
}

std::shared_ptr<ZorvSuiteAppEnvironment> ZorvSuiteAppEnvironment::standard() {
    static const auto environment = std::make_shared<ZorvSuiteAppEnvironment>();
    return environment;
}

std::optional<std::filesystem::path> ZorvSuiteAppEnvironment::installedURL(ZorvSuiteApp app) const {
    const std::string bundleName = std::string(rawValue(app)) + ".app";
    for (const auto& folder : installFolders_) {
        auto candidate = folder / bundleName;
        if (itemExists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Asks the session bus first and scans the process table only when the bus names no owner. A
// result of 0 still means running, so callers test whether there is a value, not whether the
// number is nonzero.
std::optional<std::int32_t> ZorvSuiteAppEnvironment::runningProcess(ZorvSuiteApp app) const {
    if (auto owner = activation_->sessionBusNameOwner(bundleIdentifier(app))) {
        return owner;
    }
    auto table = processes_->readTable();
    // An unreadable process table is reported as not running, the same as finding no match.
    if (!table) {
        return std::nullopt;
    }
    const auto toolNames = cliBinaryNames(app);
    const auto me = platform::host::ownUserID();
    for (const auto& row : *table) {
        if (row.uid != me) {
            continue;
        }
        auto executable = processes_->executablePath(row.pid);
        if (!executable) {
            continue;
        }
        // A file name need not be valid UTF-8, so it is repaired before being compared as text.
        auto name = text::repairUtf8(std::filesystem::path(*executable).filename().string());
        // The sibling's tool "zorvram" must not pass for the app "ZorvRAM".
        if (std::find(toolNames.begin(), toolNames.end(), name) != toolNames.end()) {
            continue;
        }
        // Tool names were dropped by exact case above, so "zorvram" never gets here while
        // "ZorvRAM" and "ZORVRAM" both match.
        if (text::equalsIgnoringCase(name, rawValue(app))) {
            return row.pid;
        }
    }
    return std::nullopt;
}

bool ZorvSuiteAppEnvironment::isRunning(ZorvSuiteApp app) const {
    return runningProcess(app).has_value();
}

// Uses runningProcess directly, so overriding isRunning does not change what launch does, whereas
// overriding installedURL or openApplication does.
bool ZorvSuiteAppEnvironment::launch(ZorvSuiteApp app) {
    if (auto pid = runningProcess(app)) {
        activation_->activate(*pid);
        return true;
    }
    auto location = installedURL(app);
    return location && openApplication(app, *location, true);
}

std::optional<std::filesystem::path> ZorvSuiteAppEnvironment::programInside(ZorvSuiteApp app,
                                                                            const std::filesystem::path& location) {
    // For zorvRAM in "/Applications/ZorvRAM.app" the second candidate is
    // "/Applications/ZorvRAM.app/Contents/MacOS/ZorvRAM".
    for (const auto& candidate : {location, location / "Contents" / "MacOS" / std::string(rawValue(app))}) {
        if (platform::isExecutableFile(candidate) && platform::isTrustedProgram(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool ZorvSuiteAppEnvironment::openApplication(ZorvSuiteApp app, const std::filesystem::path& location, bool activate) {
    // A freshly started program comes forward on its own; whether to show its window when it starts
    // for a command is its own decision (it reads the command's style), so `activate` needs nothing here.
    (void)activate;
    auto program = programInside(app, location);
    if (!program) {
        return false;
    }
    // The launcher reports when the start is done (at once for a program); a report that never comes
    // counts as a failed start.
    auto started = std::make_shared<std::promise<bool>>();
    auto outcome = started->get_future();
    // The callback shares ownership of the promise, so a report arriving after the wait has run
    // out still finds it alive. A promise accepts one value, so the launcher may report only once.
    launcher_->openApplication(*program,
                               [started](std::optional<std::string> error) { started->set_value(!error.has_value()); });
    // get is reached only when the report is ready, so it cannot block past the time limit.
    return outcome.wait_for(launchReportWait) == std::future_status::ready && outcome.get();
}

std::optional<std::filesystem::path>
ZorvSuiteAppEnvironment::cliExecutableURL(ZorvSuiteApp app,
                                          const std::vector<std::string>& extraSearchDirectories) const {
    const auto names = cliBinaryNames(app);
    std::vector<std::filesystem::path> candidates;
    // The folder is the outer loop, so any tool name in an earlier folder wins over a preferred
    // name in a later one.
    for (const auto& folder : extraSearchDirectories) {
        for (const auto& name : names) {
            candidates.push_back(std::filesystem::path(folder) / name);
        }
    }
    if (auto bundle = installedURL(app)) {
        for (const char* subfolder : {"Contents/MacOS", "Contents/Helpers", "Contents/Resources/bin"}) {
            for (const auto& name : names) {
                candidates.push_back(*bundle / subfolder / name);
            }
        }
    }
    for (const auto& name : names) {
        candidates.push_back(platform::paths::home() / ".local" / "bin" / name);
    }
    for (const auto& candidate : candidates) {
        // Under sudo the home folder may be the invoking user's: only a program the administrator
        // or this user alone controls is run.
        if (platform::isExecutableFile(candidate) && platform::isTrustedProgram(candidate)) {
            return candidate;
        }
    }
    // Reached only when every candidate above was refused; here the order of names alone decides.
    for (const auto& name : names) {
        if (auto found = ZorvBinaryLocator::locate(name, platform::paths::resources())) {
            return found;
        }
    }
    return std::nullopt;
}

} // namespace zorv
