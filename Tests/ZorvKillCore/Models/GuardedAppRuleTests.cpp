#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvPlatform/Processes.hpp"

#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace zorv {
namespace {

using testing::StartedProcesses;
using testing::TemporaryFolder;

// An entry as a listing reads a live process: its executable where the kernel's link leads, and its
// start time, so a guard rule can ask what file it runs.
ProcessEntry liveEntry(std::int32_t pid) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = "sleep";
    entry.taskName = "sleep";
    entry.startTime = platform::processStartTime(pid).value_or(0);
    std::error_code error;
    entry.executablePath = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    entry.executableKnown = !error;
    return entry;
}

GuardedAppRule ruleFor(std::string name, std::optional<std::string> executable,
                       std::optional<std::string> script = std::nullopt,
                       std::optional<std::string> bundle = std::nullopt) {
    return GuardedAppRule{ZorvUUID::random(), name, std::move(bundle), name, std::move(executable), std::move(script)};
}

// A kept path stands for the file it leads to: another path to that same file is still the program,
// and a file that merely lists under the kept path text is not.
TEST(GuardedAppRule, AKeptPathMatchesTheFileItRunsNotThePathText) {
    const std::string sleepProgram = std::filesystem::canonical("/bin/sleep").string();
    StartedProcesses started;
    const auto pid = started.start(sleepProgram, {"30"});
    ASSERT_TRUE(testing::waitUntil([&] { return liveEntry(pid).executablePath == sleepProgram; }));
    const ProcessEntry running = liveEntry(pid);
    ASSERT_NE(running.startTime, 0u);

    TemporaryFolder folder;
    std::filesystem::create_symlink(sleepProgram, folder / "alias");
    std::filesystem::copy_file(sleepProgram, folder / "sleep");
    // The same process as a listing that named another file would show it: the path text of the copy.
    ProcessEntry listedAsCopy = running;
    listedAsCopy.executablePath = (folder / "sleep").string();
    // An entry not read from the system (no start time) is taken as it was listed.
    ProcessEntry unread = listedAsCopy;
    unread.startTime = 0;

    struct Case {
        std::string what;
        std::string ruleExecutable;
        const ProcessEntry& process;
        bool matches;
    };
    const std::vector<Case> cases = {
        {"the program's own path", sleepProgram, running, true},
        {"another path to the same file", (folder / "alias").string(), running, true},
        {"a copy elsewhere", (folder / "sleep").string(), running, false},
        {"path text of the copy, running the original", (folder / "sleep").string(), listedAsCopy, false},
        {"the original, listed under the copy's path", sleepProgram, listedAsCopy, true},
        {"an entry not read from the system", (folder / "sleep").string(), unread, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ruleFor("sleep", c.ruleExecutable).matches(c.process), c.matches) << c.what;
        EXPECT_EQ(runsExecutableFile(c.process, c.ruleExecutable), c.matches) << c.what;
    }
}

// A rule for a script guards that script, not its interpreter's every other script; a rule whose kept
// program has moved (a per-launch folder) keeps protecting by its names and desktop entry.
TEST(GuardedAppRule, ScriptsAreGuardedOneByOneAndAMovedProgramStaysGuarded) {
    TemporaryFolder folder;
    const std::string interpreter = (folder / "python3.11").string();
    testing::writeFile(interpreter, "");
    const std::string otherInterpreter = (folder / "elsewhere/python3.11").string();
    testing::writeFile(otherInterpreter, "");
    const std::string gone = (folder / ".mount_gone/usr/bin/krita").string(); // never written

    struct Seen {
        std::string name;
        std::string executable;
        std::optional<std::string> script;
        std::optional<std::string> bundle = std::nullopt;
    };
    const Seen backup{"backup.py (python3)", interpreter, "/home/me/backup.py"};
    const Seen otherScript{"other.py (python3)", interpreter, "/home/me/other.py"};
    const Seen backupOtherPython{"backup.py (python3)", otherInterpreter, "/home/me/backup.py"};
    const Seen argumentsUnread{"backup.py (python3)", interpreter, std::nullopt};
    const Seen bareInterpreter{"python3.11", interpreter, std::nullopt};
    const Seen relaunched{"krita", (folder / ".mount_new/usr/bin/krita").string(), std::nullopt};
    const Seen byEntry{"Krita", "/opt/other/AppRun", std::nullopt, "org.kde.krita.desktop"};
    const Seen unrelated{"gimp", "/usr/bin/gimp", std::nullopt};

    const GuardedAppRule scriptRule = ruleFor("backup.py (python3)", interpreter, "/home/me/backup.py");
    const GuardedAppRule interpreterRule = ruleFor("python3.11", interpreter); // made before scripts were kept
    const GuardedAppRule moved = ruleFor("Krita", gone, std::nullopt, "org.kde.krita.desktop");
    struct Case {
        const GuardedAppRule& rule;
        const Seen& process;
        bool matches;
    };
    const Case cases[] = {
        {scriptRule, backup, true},
        {scriptRule, otherScript, false},
        {scriptRule, backupOtherPython, false},
        {scriptRule, argumentsUnread, true},
        {scriptRule, bareInterpreter, false},
        {interpreterRule, backup, true},
        {interpreterRule, otherScript, true},
        {moved, relaunched, true},
        {moved, byEntry, true},
        {moved, unrelated, false},
    };
    for (const auto& c : cases) {
        ProcessEntry entry;
        entry.name = c.process.name;
        entry.taskName = std::filesystem::path(c.process.executable).filename().string().substr(0, 15);
        entry.executablePath = c.process.executable;
        entry.executableKnown = true;
        entry.scriptPath = c.process.script;
        entry.bundleIdentifier = c.process.bundle;
        EXPECT_EQ(c.rule.matches(entry), c.matches)
            << c.rule.displayName << " vs " << c.process.name << " at " << c.process.executable;
    }
}

// What the app keeps when the user guards one of two scripts run by the same interpreter, read from
// the live processes: the other script stays unguarded.
TEST(GuardedAppRule, GuardingOneLiveScriptLeavesTheInterpretersOtherScriptsUnguarded) {
    TemporaryFolder folder;
    for (const char* name : {"backup.sh", "other.sh"}) {
        testing::writeFile(folder / name, "while :; do sleep 1; done\n");
    }
    StartedProcesses started;
    const auto backupPID = started.start("/bin/sh", {(folder / "backup.sh").string()});
    const auto otherPID = started.start("/bin/sh", {(folder / "other.sh").string()});
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    std::vector<ProcessEntry> seen;
    ASSERT_TRUE(testing::waitUntil([&] {
        seen = service.namedProcesses({backupPID, otherPID});
        return seen.size() == 2 && seen[0].scriptPath && seen[1].scriptPath;
    }));
    const auto& backup = seen[0].pid == backupPID ? seen[0] : seen[1];
    const auto& other = seen[0].pid == backupPID ? seen[1] : seen[0];
    EXPECT_EQ(backup.name, "backup.sh (sh)");
    EXPECT_EQ(backup.scriptPath, (folder / "backup.sh").string());

    const GuardedAppRule rule{ZorvUUID::random(), backup.name,           backup.bundleIdentifier,
                              backup.name,        backup.executablePath, backup.scriptPath};
    EXPECT_TRUE(rule.matches(backup));
    EXPECT_FALSE(rule.matches(other));
}

} // namespace
} // namespace zorv
