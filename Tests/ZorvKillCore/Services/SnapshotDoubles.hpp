#pragma once

#include "ZorvPlatform/Accessibility.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/Workspace.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zorv::testing {

// A process table given by the test; figures are looked up by process id (missing: not readable).
class FakeProcessSource : public platform::ProcessSource {
public:
    std::optional<std::vector<platform::ProcessTableRow>> table = std::vector<platform::ProcessTableRow>{};
    std::map<int32_t, std::string> paths;
    std::map<int32_t, platform::ProcessTaskInfo> tasks;
    std::map<int32_t, platform::ProcessResourceUsage> usages;
    // The processes whose executable and whose usage figures were asked for.
    std::set<int32_t> pathsAsked;
    std::set<int32_t> usagesAsked;

    std::optional<std::vector<platform::ProcessTableRow>> readTable() override { return table; }
    std::optional<std::string> executablePath(int32_t pid) override {
        pathsAsked.insert(pid);
        return find(paths, pid);
    }
    // What a fresh look at the file a process runs finds, where it is not `paths`' word: a program bound
    // over its path, or a process whose first thread has ended (no path in `paths`).
    std::map<int32_t, platform::CheckedExecutable> checked;
    std::optional<platform::CheckedExecutable> checkedExecutable(int32_t pid) override {
        if (auto found = find(checked, pid)) {
            return found;
        }
        return platform::ProcessSource::checkedExecutable(pid);
    }
    // Argument lists by process id, and the processes whose arguments were asked for.
    std::map<int32_t, std::vector<std::string>> argumentLists;
    std::set<int32_t> argumentsAsked;
    std::optional<std::vector<std::string>> arguments(int32_t pid) override {
        argumentsAsked.insert(pid);
        return find(argumentLists, pid);
    }
    std::map<int32_t, std::string> workingDirectories;
    std::optional<std::string> workingDirectory(int32_t pid) override { return find(workingDirectories, pid); }
    std::optional<platform::ProcessTaskInfo> taskInfo(int32_t pid) override { return find(tasks, pid); }
    std::optional<platform::ProcessResourceUsage> resourceUsage(int32_t pid) override {
        usagesAsked.insert(pid);
        return find(usages, pid);
    }

    // Progress readings handed out in turn; the last one stays. None: gone.
    std::map<int32_t, std::vector<platform::ProcessProgress>> progressReadings;
    std::optional<platform::ProcessProgress> progress(int32_t pid) override {
        auto found = progressReadings.find(pid);
        if (found == progressReadings.end() || found->second.empty()) {
            return std::nullopt;
        }
        auto reading = found->second.front();
        if (found->second.size() > 1) {
            found->second.erase(found->second.begin());
        }
        return reading;
    }

private:
    template <typename T> static std::optional<T> find(const std::map<int32_t, T>& map, int32_t pid) {
        auto found = map.find(pid);
        return found == map.end() ? std::nullopt : std::optional<T>(found->second);
    }
};

class FakeWorkspace : public platform::Workspace {
public:
    std::vector<platform::RunningApplication> applications;
    std::string lastLanguage;

    using platform::Workspace::runningApplications;

    // The language is asked for, as the real one asks, only when there are applications to name.
    std::vector<platform::RunningApplication> runningApplications(const LanguageCode& languageCode) override {
        if (!applications.empty()) {
            lastLanguage = languageCode();
        }
        return applications;
    }
    std::optional<int32_t> frontmostApplicationPID() override { return std::nullopt; }
};

// Answers every probe at once, except for the ids in `hung`, which time out after `hungElapsed`.
class FakeProbe : public platform::AppResponsivenessProbe {
public:
    bool available = true;
    std::set<int32_t> hung;
    double hungElapsed = 0.28;
    platform::ProbeAnswer hungAnswer = platform::ProbeAnswer::cannotComplete;

    // Whether it answers `probeTogether` (with each app's answer, as `probe` would give it), and how many
    // times it was asked so.
    bool asksTogether = false;
    int togetherCalls = 0;

    bool isAvailable() override { return available; }
    platform::ProbeResult probe(int32_t pid, float) override {
        std::lock_guard guard(mutex_);
        probed_.insert(pid);
        if (hung.contains(pid)) {
            return {hungAnswer, hungElapsed};
        }
        return {platform::ProbeAnswer::answered, 0.001};
    }
    std::optional<std::vector<platform::ProbeResult>> probeTogether(const std::vector<int32_t>& pids,
                                                                    float timeoutSeconds) override {
        if (!asksTogether) {
            return std::nullopt;
        }
        ++togetherCalls;
        std::vector<platform::ProbeResult> results;
        for (int32_t pid : pids) {
            results.push_back(probe(pid, timeoutSeconds));
        }
        return results;
    }
    std::set<int32_t> takeProbed() {
        std::lock_guard guard(mutex_);
        return std::exchange(probed_, {});
    }

private:
    std::mutex mutex_; // guards probed_, written by parallel probes
    std::set<int32_t> probed_;
};

} // namespace zorv::testing
