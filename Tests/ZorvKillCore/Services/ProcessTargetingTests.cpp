#include "ZorvKillCore/Services/ProcessTargeting.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

ProcessEntry entry(std::int32_t pid, std::string name, ProcessHealthState state = ProcessHealthState::healthy) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = 1;
    process.name = std::move(name);
    process.healthState = state;
    return ProcessEntry::make(process);
}

std::vector<std::int32_t> pidsOf(const std::vector<ProcessEntry>& processes) {
    std::vector<std::int32_t> pids;
    for (const auto& process : processes) {
        pids.push_back(process.pid);
    }
    return pids;
}

// Every health state once, a critical process and this program, both troubled.
ProcessSnapshot mixedSnapshot() {
    ProcessSnapshot snapshot;
    std::int32_t pid = 10;
    for (auto state : allProcessHealthStates) {
        snapshot.processes.push_back(entry(pid++, std::string(rawValue(state)), state));
    }
    auto critical = entry(30, "WindowServer", ProcessHealthState::notResponding);
    critical.isCriticalSystemProcess = true;
    auto own = entry(31, "zorvkill", ProcessHealthState::highLoad);
    own.isOwnProcess = true;
    snapshot.processes.push_back(critical);
    snapshot.processes.push_back(own);
    return snapshot;
}

} // namespace

TEST(ProcessTargeting, TroubledProcessesAreTheFirstFiveStatesButNeverThisProgram) {
    const auto snapshot = mixedSnapshot();
    EXPECT_EQ(pidsOf(ProcessTargeting::troubledProcesses(snapshot)),
              (std::vector<std::int32_t>{10, 11, 12, 13, 14, 30}));
    EXPECT_EQ(pidsOf(ProcessTargeting::frozenKillCandidates(snapshot)),
              (std::vector<std::int32_t>{10, 11, 12, 13, 14}));
    EXPECT_TRUE(ProcessTargeting::troubledProcesses(ProcessSnapshot{}).empty());
}

TEST(ProcessTargeting, MatchesATargetByIdOrByNameIgnoringCase) {
    ProcessSnapshot snapshot;
    snapshot.processes = {entry(40, "Sleeper"), entry(41, "sleeper"), entry(42, "123"), entry(43, "12a")};
    auto helper = entry(44, "editor-bin");
    helper.executablePath = "/opt/Editor.app/Contents/MacOS/editor-bin";
    auto own = entry(45, "Sleeper");
    own.isOwnProcess = true;
    snapshot.processes.push_back(helper);
    snapshot.processes.push_back(own);
    auto mail = entry(46, "Post"); // an app name over the task name
    mail.taskName = "mail-client";
    snapshot.processes.push_back(mail);

    struct Case {
        std::string target;
        std::vector<std::int32_t> matches;
    };
    const Case cases[] = {
        {"41", {41}},          {"+41", {41}}, {"SLEEPER", {40, 41}}, // this program is never found by its name
        {"45", {45}},                       // by id it is: its action refuses it with its own message
        {"editor", {44}},                   // the app name the executable lives in
        {"Editor-Bin", {44}},  {"123", {}}, // a number is an id, never a name
        {"12a", {43}},         {"99", {}},    {"nobody", {}},        {"", {}}, {"post", {46}},
        {"MAIL-client", {46}}, // the shown name or the task name
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pidsOf(ProcessTargeting::matchesForTarget(c.target, snapshot)), c.matches) << c.target;
    }
}
