/*
 * Stands in for the process table, app activation, app launching and the suite's app environment,
 * so that tests run without touching real programs. Tests fill public members with the answers
 * they want and read the recorded calls back from others. The first three doubles also serve as
 * the empty collaborators that FakeSuiteAppEnvironment hands to its base class, while its own
 * overrides answer from its sets and flag.
 */
#pragma once

#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvPlatform/AppActivation.hpp"
#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zorv::testing {

// A process table of given rows with given executables.
class FakeProcessSource final : public platform::ProcessSource {
public:
    // Fills both collections, which a test can also change directly. Adding a pid twice leaves two
    // rows but only the later path; a row pushed straight into `rows` has no executable path.
    void add(std::int32_t pid, std::uint32_t uid, std::string executable) {
        platform::ProcessTableRow row;
        row.pid = pid;
        row.uid = uid;
        rows.push_back(row);
        executables[pid] = std::move(executable);
    }
    std::optional<std::vector<platform::ProcessTableRow>> readTable() override { return rows; }
    std::optional<std::string> executablePath(std::int32_t pid) override {
        auto found = executables.find(pid);
        return found == executables.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<platform::ProcessTaskInfo> taskInfo(std::int32_t) override { return std::nullopt; }
    std::optional<platform::ProcessResourceUsage> resourceUsage(std::int32_t) override { return std::nullopt; }
    std::optional<platform::ProcessProgress> progress(std::int32_t) override { return std::nullopt; }

    std::vector<platform::ProcessTableRow> rows;
    std::map<std::int32_t, std::string> executables;
};

// Bus names with owners, and the activations asked for.
class FakeAppActivation final : public platform::AppActivation {
public:
    std::optional<std::int32_t> sessionBusNameOwner(const std::string& name) override {
        auto found = owners.find(name);
        return found == owners.end() ? std::nullopt : std::optional(found->second);
    }
    bool activate(std::int32_t pid) override {
        activated.push_back(pid);
        return false; // a window that cannot be activated must not change the outcome
    }

    std::map<std::string, std::int32_t> owners;
    std::vector<std::int32_t> activated;
};

// Records the programs it is asked to start and answers with `error`.
class FakeAppLauncher final : public platform::AppLauncher {
public:
    int requestClose(std::int32_t) override { return 0; }
    // The completion runs on the calling thread before this returns, so `error` has to be set
    // beforehand. Left unset, it hands over an empty optional.
    void openApplication(const std::filesystem::path& bundlePath, Completion completion) override {
        opened.push_back(bundlePath);
        completion(error);
    }

    std::vector<std::filesystem::path> opened;
    std::optional<std::string> error;
};

// An app environment whose answers the test sets, recording every launch and open.
class FakeSuiteAppEnvironment final : public ZorvSuiteAppEnvironment {
public:
    // The collaborators are created here and not kept as members, so a test steers this double
    // through the sets below.
    FakeSuiteAppEnvironment()
        : ZorvSuiteAppEnvironment({}, std::make_shared<FakeProcessSource>(), std::make_shared<FakeAppActivation>(),
                                  std::make_shared<FakeAppLauncher>()) {}

    std::optional<std::filesystem::path> installedURL(ZorvSuiteApp app) const override {
        if (!installed.contains(app)) {
            return std::nullopt;
        }
        return std::filesystem::path("/Applications") / (std::string(rawValue(app)) + ".app");
    }
    bool isRunning(ZorvSuiteApp app) const override { return running.contains(app); }
    // Recording a launch does not add the app to `running`; isRunning changes its answer only when
    // the test changes that set.
    bool launch(ZorvSuiteApp app) override {
        std::lock_guard lock(mutex);
        launched.push_back(app);
        return true;
    }
    bool openApplication(ZorvSuiteApp app, const std::filesystem::path& location, bool activate) override {
        std::lock_guard lock(mutex);
        opened.push_back({app, location, activate});
        return openSucceeds;
    }
    // The second argument is ignored: membership in `tools` decides, and the path uses the first
    // of the app's binary names, so that list must not be empty.
    std::optional<std::filesystem::path> cliExecutableURL(ZorvSuiteApp app,
                                                          const std::vector<std::string>&) const override {
        if (!tools.contains(app)) {
            return std::nullopt;
        }
        return std::filesystem::path("/opt/tools") / cliBinaryNames(app).front();
    }

    struct Open {
        ZorvSuiteApp app;
        std::filesystem::path location;
        bool activate;
        bool operator==(const Open&) const = default;
    };

    // The three sets are read without the mutex, so fill them before any background work starts.
    std::set<ZorvSuiteApp> installed;
    std::set<ZorvSuiteApp> running;
    std::set<ZorvSuiteApp> tools;
    bool openSucceeds = true;
    std::mutex mutex; // guards the records below against a background tool run
    std::vector<ZorvSuiteApp> launched;
    std::vector<Open> opened;
};

} // namespace zorv::testing
