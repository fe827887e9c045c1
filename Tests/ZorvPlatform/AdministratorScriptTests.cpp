#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/ProcessControl.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zorv;
using namespace zorv::testing;
using platform::ProcessIdentity;
using platform::ProcessSignal;

namespace {

// What the script said and how it ended, run directly by the shell it names: no administrator prompt.
struct ScriptRun {
    int status = -1;
    std::string errors;
};

ScriptRun run(const std::vector<std::string>& command) {
    auto child = platform::ChildProcess::spawn(
        {command.front(), std::vector<std::string>(command.begin() + 1, command.end()), std::nullopt, std::nullopt});
    ScriptRun result;
    child->communicate([&](platform::ChildOutputStream stream, std::string_view bytes, bool) {
        if (stream == platform::ChildOutputStream::standardError) {
            result.errors.append(bytes);
        }
    });
    result.status = child->wait().exitCode;
    return result;
}

// The shell, the script and its name ($0), with `arguments` after them.
std::vector<std::string> scriptWith(const std::vector<std::string>& arguments) {
    auto command = platform::checkedKillCommand({}, ProcessSignal::kill);
    command.resize(4);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

// A sleeping process named `name` (a copy of sleep under that name), started by the test.
std::int32_t sleeperNamed(StartedProcesses& processes, const TemporaryFolder& folder, const std::string& name) {
    const auto copy = folder / name;
    std::filesystem::copy_file("/bin/sleep", copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    const auto pid = processes.start(copy.string(), {"300"});
    EXPECT_TRUE(waitUntilAsleep(pid));
    return pid;
}

} // namespace

// The one script the administrator runs acts on a process only while its id still names the process
// that started when the caller read; the start time is found after the last ") " of the stat line, so
// a task name holding ") " and numbers cannot pass for another start time.
TEST(AdministratorScript, ActsOnlyOnTheProcessThatStartedThenWhateverItIsCalled) {
    TemporaryFolder folder;
    StartedProcesses processes;
    for (const std::string name : {"plain", "x) 1 2 3 4 5 6"}) {
        const auto pid = sleeperNamed(processes, folder, name);
        const auto started = platform::processStartTime(pid);
        ASSERT_TRUE(started.has_value()) << name;

        const auto wrong = run(platform::checkedKillCommand({{pid, *started + 1}}, ProcessSignal::stop));
        EXPECT_EQ(wrong.status, platform::checkedKillLeftSomeAlone) << name;
        EXPECT_EQ(wrong.errors, "PID " + std::to_string(pid) +
                                    " is no longer the process that was chosen, or has ended; it was left alone.\n");
        EXPECT_EQ(processStateLetter(pid), 'S') << name;

        const auto right = run(platform::checkedKillCommand({{pid, *started}}, ProcessSignal::stop));
        EXPECT_EQ(right.status, 0) << name << ": " << right.errors;
        EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; })) << name;
        EXPECT_EQ(run(platform::checkedKillCommand({{pid, *started}}, ProcessSignal::continueRunning)).status, 0);
        EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) != 'T'; })) << name;

        // The priority act, through the same check: every thread gets the value, and only then.
        const int nice = std::max(7, ownNiceValue());
        EXPECT_EQ(run(platform::checkedPriorityCommand({{pid, *started + 1}}, nice)).status,
                  platform::checkedKillLeftSomeAlone);
        EXPECT_EQ(threadNiceValues(pid), std::vector<int>{ownNiceValue()}) << name;
        EXPECT_EQ(run(platform::checkedPriorityCommand({{pid, *started}}, nice)).status, 0) << name;
        EXPECT_EQ(threadNiceValues(pid), std::vector<int>{nice}) << name;

        // One process named twice, the second time by a wrong start time: the first pair is acted on.
        const auto mixed = run(platform::checkedKillCommand({{pid, *started}, {pid, 1}}, ProcessSignal::kill));
        EXPECT_EQ(mixed.status, platform::checkedKillLeftSomeAlone) << name;
        EXPECT_TRUE(waitUntil([&] { return hasEnded(pid); })) << name;
    }
}

// Arguments that do not fit end the script before it acts on anything; an id that is no plain number
// is never handed to kill (where "-1" would reach every process and "0" the caller's group).
TEST(AdministratorScript, RefusesArgumentsThatDoNotFit) {
    TemporaryFolder folder;
    StartedProcesses processes;
    const auto pid = sleeperNamed(processes, folder, "target");
    const auto started = std::to_string(platform::processStartTime(pid).value_or(0));
    const auto id = std::to_string(pid);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"signal"},
        {"signal", "HUP", id, started},
        {"signal", "-9", id, started},
        {"signal", "STOP", id},              // a pair cut short
        {"signal", "STOP", id, started, id}, // an id without its start time
        {"launch", "STOP", id, started},
        {"priority"},
        {"priority", "5", id},
        {"priority", "x5", id, started},
        {"priority", "5-", id, started},
        {"priority", "-", id, started},
        {"priority", "", id, started},
        {"signal", "STOP", "-1", started},
        {"signal", "STOP", "0" + id, started},
        {"signal", "STOP", id, "-" + started},
        {"signal", "STOP", id + " " + id, started},
        {"signal", "STOP", "", started},
    };
    for (const auto& arguments : cases) {
        std::string shown;
        for (const auto& argument : arguments) {
            shown += " '" + argument + "'";
        }
        EXPECT_EQ(run(scriptWith(arguments)).status, 2) << shown;
        EXPECT_EQ(processStateLetter(pid), 'S') << shown;
    }
    EXPECT_EQ(run(scriptWith({"signal", "STOP", id, started})).status, 0); // the same target, fitly named
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));
}

// The priority act runs the system's priority tool, named inside the script: a program the caller hands
// it is never run (as administrator it would run anything), however the arguments are laid out.
TEST(AdministratorScript, ThePriorityActRunsNoProgramItIsHanded) {
    TemporaryFolder folder;
    StartedProcesses processes;
    const auto pid = sleeperNamed(processes, folder, "target");
    const auto started = std::to_string(platform::processStartTime(pid).value_or(0));
    const auto id = std::to_string(pid);
    const auto program = folder / "program";
    const auto ran = folder / "ran";
    writeFile(program, "#!/bin/sh\necho \"$@\" >> '" + ran.string() + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const int niceBefore = threadNiceValues(pid).front();
    const std::vector<std::vector<std::string>> cases = {
        {"priority", "5", program.string(), id, started}, // as the act once took its tool
        {"priority", "5", program.string(), id},
        {"priority", "5", "/usr/bin/renice", id, started},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments[2] + " " + std::to_string(arguments.size()));
        EXPECT_EQ(run(scriptWith(arguments)).status, 2);
        EXPECT_FALSE(std::filesystem::exists(ran));
        EXPECT_EQ(threadNiceValues(pid), std::vector<int>{niceBefore});
    }
}

// An act the kernel refuses on the process still chosen is told as a refusal, not as an id that now
// names another process. Run without the rights (as "nobody") on a process of this test's user.
TEST(AdministratorScript, TellsARefusedActApartFromAnIdThatNamesAnotherProcess) {
    const std::filesystem::path setpriv = "/usr/bin/setpriv";
    if (::geteuid() != 0 || !std::filesystem::exists(setpriv)) {
        GTEST_SKIP() << "needs an administrator to run the script as another user";
    }
    TemporaryFolder folder;
    StartedProcesses processes;
    const auto pid = sleeperNamed(processes, folder, "target");
    const auto started = platform::processStartTime(pid);
    ASSERT_TRUE(started.has_value());
    const int niceBefore = threadNiceValues(pid).front();
    const auto asNobody = [&](std::vector<std::string> command) {
        command.insert(command.begin(),
                       {setpriv.string(), "--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=-all"});
        return run(command);
    };
    const std::string id = std::to_string(pid);

    const auto refused = asNobody(platform::checkedPriorityCommand({{pid, *started}}, std::min(niceBefore + 5, 19)));
    EXPECT_EQ(refused.status, platform::checkedKillLeftSomeAlone);
    EXPECT_EQ(refused.errors, "PID " + id + " was refused by the system (permission denied); it was left alone.\n");
    EXPECT_EQ(threadNiceValues(pid), std::vector<int>{niceBefore});

    const auto signalRefused = asNobody(platform::checkedKillCommand({{pid, *started}}, ProcessSignal::stop));
    EXPECT_EQ(signalRefused.errors,
              "PID " + id + " was refused by the system (permission denied); it was left alone.\n");
    EXPECT_EQ(processStateLetter(pid), 'S');

    const auto other = asNobody(platform::checkedPriorityCommand({{pid, *started + 1}}, 10));
    EXPECT_EQ(other.status, platform::checkedKillLeftSomeAlone);
    EXPECT_EQ(other.errors,
              "PID " + id + " is no longer the process that was chosen, or has ended; it was left alone.\n");
}
