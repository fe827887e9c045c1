/*
 * Checks that protection is decided before ProcessActionService carries out an action. Three gates
 * are tried through its one entry point, execute: this program itself, critical system processes
 * when the caller asks for their protection, and the user's guard list with its bypass. The first
 * test runs on fakes that record signals, launches and administrator prompts, so a refusal can be
 * shown to leave no trace. The other two start a real sleep process and read its state letter, S
 * for sleeping and T for stopped, to see whether a signal arrived.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/FakeProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessActionService.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

using namespace zorv;
using namespace zorv::testing;

namespace {

// Flags a test sets on the returned entry, such as isOwnProcess, come after make has run, so make
// works from the two ids and the name alone.
ProcessEntry entry(std::int32_t pid, std::int32_t ppid, std::string name) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = ppid;
    process.name = std::move(name);
    return ProcessEntry::make(process);
}

GuardedAppRule guardRule(std::optional<std::string> bundleIdentifier, std::string executableName) {
    return GuardedAppRule{ZorvUUID::random(), executableName, std::move(bundleIdentifier), executableName};
}

// The entry with process control, launcher and prompt as fakes.
struct FakeSetup {
    std::shared_ptr<FakeProcessControl> control = std::make_shared<FakeProcessControl>();
    std::shared_ptr<FakeAppLauncher> launcher = std::make_shared<FakeAppLauncher>();
    std::shared_ptr<FakeAdminPrompt> prompt = std::make_shared<FakeAdminPrompt>();

    // Each call builds a new service around the same shared fakes, so what they record adds up
    // over calls.
    ProcessActionService service() const {
        ProcessActionPlatform platform;
        platform.processControl = control;
        platform.appLauncher = launcher;
        platform.adminPrompt = prompt;
        return ProcessActionService(platform);
    }
};

// The same with the real process control (and a fake launcher so nothing is started).
ProcessActionService realService() {
    ProcessActionPlatform platform;
    platform.appLauncher = std::make_shared<FakeAppLauncher>();
    platform.adminPrompt = std::make_shared<FakeAdminPrompt>();
    return ProcessActionService(platform);
}

} // namespace

// Protection comes before every action, whichever service carries it out.

TEST(ProcessActionService, RefusesThisProgramForEveryAction) {
    FakeSetup setup;
    // The id is present in the fake table, so the refusal cannot come from the process being
    // absent.
    setup.control->processes[setup.control->ownPID] = {};
    // One target is known only by its id, the other has a foreign id and only the flag; either
    // sign alone must be enough.
    const auto unflagged = entry(setup.control->ownPID, 1, "ZorvKill");
    auto flagged = entry(77, 1, "ZorvKill");
    flagged.isOwnProcess = true;
    setup.control->processes[77] = {};

    for (const auto& target : {unflagged, flagged}) {
        for (KillAction action : allKillActions) {
            // Critical protection is off and the guard bypass is on here, the loosest settings,
            // and the refusal still holds.
            const auto result = setup.service().execute(action, target, {target}, false, {}, true);
            EXPECT_TRUE(result.blockedByProtection) << rawValue(action);
            EXPECT_FALSE(result.succeeded);
            EXPECT_FALSE(result.requiresAdminPrivilege);
            EXPECT_TRUE(result.affectedPIDs.empty());
            EXPECT_EQ(result.action, action);
            EXPECT_EQ(result.message, "ZorvKill cannot terminate itself. Use Quit instead.");
        }
    }
    EXPECT_TRUE(setup.control->delivered.empty());
    EXPECT_TRUE(setup.launcher->launched.empty());
    EXPECT_TRUE(setup.prompt->commands.empty());
}

TEST(ProcessActionService, CriticalProcessesAreProtectedOnlyWhenAskedFor) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    auto target = entry(pid, ::getpid(), "sleep");
    target.isCriticalSystemProcess = true;
    // A new child is briefly running before it sleeps; without this wait the later check for S
    // could fail by chance.
    ASSERT_TRUE(waitUntilAsleep(pid));
    const auto service = realService();

    for (KillAction action : allKillActions) {
        // The last argument bypasses the guard list only, so it does not lift the critical
        // protection switched on by the fourth.
        const auto result = service.execute(action, target, {target}, true, {}, true);
        EXPECT_TRUE(result.blockedByProtection) << rawValue(action);
        EXPECT_EQ(result.message, "sleep is a critical system process and is protected.");
    }
    EXPECT_EQ(processStateLetter(pid), 'S');

    // The same flagged target goes through once the fourth argument is false. The stop takes
    // effect a moment after the signal is sent, hence the wait for T.
    const auto unprotected = service.execute(KillAction::suspend, target, {target}, false, {}, false);
    EXPECT_TRUE(unprotected.succeeded);
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));
}

TEST(ProcessActionService, GuardListRefusesAllButResumeUnlessBypassed) {
    StartedProcesses processes;
    const auto pid = processes.start("/bin/sleep", {"30"});
    auto target = entry(pid, ::getpid(), "sleep"); // no bundle identifier
    ASSERT_TRUE(waitUntilAsleep(pid));
    // The rule names a bundle the target lacks, so it matches by name.
    const std::vector<GuardedAppRule> rules{guardRule("org.example.Other", "other"),
                                            guardRule("org.example.Sleep.desktop", "SLEEP")};
    const auto service = realService();

    // The first rule fits neither the bundle nor the name; the second fits because SLEEP and sleep
    // are compared without regard to case.
    const auto refused = service.execute(KillAction::suspend, target, {target}, true, rules, false);
    EXPECT_TRUE(refused.blockedByProtection);
    EXPECT_EQ(refused.message, "sleep is in your Guard List. Remove it from Guard List to pause.");
    EXPECT_EQ(processStateLetter(pid), 'S');
    // The refusal names the action it refused.
    const std::pair<KillAction, std::string> refusals[] = {{KillAction::throttleLowPriority, "to throttle."},
                                                           {KillAction::killTree, "to kill."},
                                                           {KillAction::forceKill, "to kill."},
                                                           {KillAction::gracefulQuit, "to quit."}};
    for (const auto& [action, ending] : refusals) {
        const auto result = service.execute(action, target, {target}, true, rules, false);
        EXPECT_TRUE(result.blockedByProtection);
        EXPECT_TRUE(result.message.ends_with("Remove it from Guard List " + ending)) << result.message;
    }
    // The language is a process-wide setting, so it is removed right after the call and before the
    // check, which leaves later tests in the default language even if the check fails.
    platform::Defaults::standard().set("com.vantorel.preferredLanguage", "tr");
    const auto turkish = service.execute(KillAction::suspend, target, {target}, true, rules, false).message;
    platform::Defaults::standard().remove("com.vantorel.preferredLanguage");
    EXPECT_EQ(turkish, "sleep Koruma Listesinde. Duraklatmak için koruma listesinden çıkarın.");
    EXPECT_EQ(processStateLetter(pid), 'S');

    const auto bypassed = service.execute(KillAction::suspend, target, {target}, true, rules, true);
    EXPECT_TRUE(bypassed.succeeded);
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'T'; }));

    // Resume passes with the bypass off, although the same rules still match the target.
    const auto resumed = service.execute(KillAction::resume, target, {target}, true, rules, false);
    EXPECT_FALSE(resumed.blockedByProtection);
    EXPECT_TRUE(resumed.succeeded);
    EXPECT_TRUE(waitUntil([&] { return processStateLetter(pid) == 'S'; }));
}
