#pragma once

#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zorv::testing {

// What the fakes were asked to do, in order, so a test can check the sequence across them.
struct ActionLog {
    std::vector<std::string> events;
};

// Processes that exist only in this table. Each may refuse its signals or priority changes with an
// error number; a kill or terminate ends it.
class FakeProcessControl final : public platform::ProcessControl {
public:
    struct Process {
        std::uint64_t startTime = 0;
        bool alive = true;
        int signalError = 0;   // errno for every signal, 0: accepted
        int priorityError = 0; // errno for priority changes, 0: accepted
        int nice = 0;
        bool stopped = false;
        bool kernelThread = false;
    };

    explicit FakeProcessControl(std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>()) : log(std::move(log)) {}

    std::map<std::int32_t, Process> processes;
    std::int32_t ownPID = 4242;
    std::shared_ptr<ActionLog> log;
    // The last process id given out; none: it cannot be told.
    std::optional<std::int64_t> lastIssued = 300;
    // What each process starts just before its SIGKILL lands, after any look at its children: each joins
    // the table and moves `lastIssued` on, with the parent id it shows afterwards (the killed process's,
    // or the ancestor's that took it over once its parent ended).
    std::map<std::int32_t, std::vector<platform::StartedProcess>> startsBeforeKill;
    // The same for a process's priority change: started just before it takes the value, once.
    std::map<std::int32_t, std::vector<platform::StartedProcess>> startsBeforePriority;
    // Everything started so far, as `processesIssuedBetween` gives it, unless that cannot be read.
    std::vector<platform::StartedProcess> started;
    bool startedUnreadable = false;

    // The pids a signal reached, in order.
    std::vector<std::int32_t> signalled(platform::ProcessSignal signal) const {
        std::vector<std::int32_t> result;
        for (const auto& [pid, sent] : delivered) {
            if (sent == signal) {
                result.push_back(pid);
            }
        }
        return result;
    }
    std::vector<std::pair<std::int32_t, platform::ProcessSignal>> delivered;
    // How often a signal was tried on each process, and how often each was asked whether it is a
    // kernel thread, whatever the outcome.
    std::map<std::int32_t, int> signalAttempts;
    std::map<std::int32_t, int> kernelThreadQuestions;

    platform::ProcessCallResult sendSignal(std::int32_t pid, platform::ProcessSignal signal,
                                           std::uint64_t expectedStartTime) override {
        ++signalAttempts[pid];
        if (pid <= 0) {
            return error(EINVAL);
        }
        auto found = processes.find(pid);
        if (found == processes.end() || !found->second.alive ||
            (expectedStartTime != 0 && found->second.startTime != expectedStartTime)) {
            return error(ESRCH);
        }
        if (found->second.signalError != 0) {
            return error(found->second.signalError);
        }
        delivered.emplace_back(pid, signal);
        log->events.push_back("signal " + std::to_string(pid));
        if (signal == platform::ProcessSignal::kill) {
            for (const auto& child : startsBeforeKill[pid]) {
                processes[child.pid] = {.startTime = child.startTime};
                started.push_back(child);
                ++*lastIssued;
            }
            found = processes.find(pid);
        }
        if (signal == platform::ProcessSignal::kill || signal == platform::ProcessSignal::terminate) {
            found->second.alive = false;
        }
        found->second.stopped = signal == platform::ProcessSignal::stop;
        return {};
    }

    bool isStopped(std::int32_t pid, std::uint64_t expectedStartTime) override {
        const auto found = processes.find(pid);
        return found != processes.end() && found->second.alive && found->second.stopped &&
               (expectedStartTime == 0 || found->second.startTime == expectedStartTime);
    }

    std::optional<std::int64_t> lastIssuedProcessID() override { return lastIssued; }

    std::optional<std::vector<platform::StartedProcess>> processesIssuedBetween(std::int64_t, std::int64_t) override {
        if (startedUnreadable) {
            return std::nullopt;
        }
        std::vector<platform::StartedProcess> running;
        for (const auto& process : started) {
            if (isAlive(process.pid)) {
                running.push_back(process);
            }
        }
        return running;
    }

    bool isKernelThread(std::int32_t pid) override {
        ++kernelThreadQuestions[pid];
        const auto found = processes.find(pid);
        return found != processes.end() && found->second.alive && found->second.kernelThread;
    }

    bool isAlive(std::int32_t pid) override {
        const auto found = processes.find(pid);
        return pid > 0 && found != processes.end() && found->second.alive;
    }

    platform::ProcessCallResult setPriority(std::int32_t pid, int niceValue, std::uint64_t expectedStartTime) override {
        if (pid <= 0) {
            return error(EINVAL);
        }
        auto found = processes.find(pid);
        if (found == processes.end() || !found->second.alive ||
            (expectedStartTime != 0 && found->second.startTime != expectedStartTime)) {
            return error(ESRCH);
        }
        if (found->second.priorityError != 0) {
            return error(found->second.priorityError);
        }
        for (const auto& child : std::exchange(startsBeforePriority[pid], {})) {
            processes[child.pid] = {.startTime = child.startTime};
            started.push_back(child);
            ++*lastIssued;
        }
        found = processes.find(pid);
        found->second.nice = niceValue;
        return {};
    }

    std::optional<int> niceValue(std::int32_t pid) override {
        const auto found = processes.find(pid);
        if (found == processes.end() || !found->second.alive) {
            return std::nullopt;
        }
        return found->second.nice;
    }

    std::optional<std::uint64_t> startTime(std::int32_t pid) override {
        const auto found = processes.find(pid);
        if (found == processes.end() || !found->second.alive) {
            return std::nullopt;
        }
        return found->second.startTime;
    }

    std::int32_t ownProcessID() override { return ownPID; }

private:
    static platform::ProcessCallResult error(int number) { return {number, std::strerror(number)}; }
};

// Records close requests and launches; a launch reports `launchError` (none: started).
class FakeAppLauncher final : public platform::AppLauncher {
public:
    explicit FakeAppLauncher(std::shared_ptr<ActionLog> log = std::make_shared<ActionLog>()) : log(std::move(log)) {}

    std::shared_ptr<ActionLog> log;
    std::optional<std::string> launchError;
    std::vector<std::int32_t> closeRequests;
    std::vector<std::filesystem::path> launched;

    int requestClose(std::int32_t pid) override {
        closeRequests.push_back(pid);
        log->events.push_back("close " + std::to_string(pid));
        return 1;
    }

    void openApplication(const std::filesystem::path& bundlePath, Completion completion) override {
        launched.push_back(bundlePath);
        log->events.push_back("open " + bundlePath.string());
        completion(launchError);
    }
};

// Answers every command with `answer` and keeps the commands it was given.
class FakeAdminPrompt final : public platform::AdminPrompt {
public:
    platform::AdminCommandResult answer;
    std::vector<std::vector<std::string>> commands;
    std::function<void()> duringDialog; // what happens while the dialog is open

    platform::AdminCommandResult run(const std::vector<std::string>& command) override {
        commands.push_back(command);
        if (duringDialog) {
            duringDialog();
        }
        return answer;
    }
};

// Stands in for the authorization dialog: runs `duringDialog` while the "dialog" is open, then runs
// the command as this test's own user with its standard error kept.
class DirectAdminPrompt final : public platform::AdminPrompt {
public:
    std::function<void()> duringDialog;

    platform::AdminCommandResult run(const std::vector<std::string>& command) override {
        if (duringDialog) {
            duringDialog();
        }
        int errors[2];
        if (::pipe(errors) != 0) {
            return {platform::AdminCommandResult::Outcome::failedToStart, 0, "", "pipe"};
        }
        std::vector<char*> arguments;
        for (const auto& argument : command) {
            arguments.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(errors[1], STDERR_FILENO);
            ::close(errors[0]);
            ::execv(arguments[0], arguments.data());
            ::_exit(127);
        }
        ::close(errors[1]);
        std::string text;
        char buffer[512];
        for (ssize_t count; (count = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
            text.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(errors[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        return {platform::AdminCommandResult::Outcome::finished, WIFEXITED(status) ? WEXITSTATUS(status) : -1, text,
                ""};
    }
};

} // namespace zorv::testing
