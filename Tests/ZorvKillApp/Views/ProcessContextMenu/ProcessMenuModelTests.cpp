/*
 * Pins down the menu that buildProcessMenu derives from a process and a context: which entries
 * appear, in what order, and with which titles and flags. Tests start from sampleProcess(), change
 * a few fields, then compare the whole menu through shape() or look up one entry through find().
 * Process and context are plain values, so neither a widget nor a view model is involved.
 */
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessMenuModel.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using zorv::ProcessEntry;
using zorv::ProcessHealthState;
using zorv::ProcessKind;
using zorv::ZorvLanguage;
using zorv::app::buildProcessMenu;
using zorv::app::ProcessMenuCommand;
using zorv::app::ProcessMenuContext;
using zorv::app::ProcessMenuEntry;

namespace {

using Command = ProcessMenuCommand;

// A running regular app with a path and a parent above PID 1, which is enough for the auto-freeze,
// copy, terminal and parent entries. The bundle path is left unset, which differs from an empty
// one: unset gives no relaunch entries, while "" does.
ProcessEntry sampleProcess() {
    ProcessEntry process;
    process.pid = 4321;
    process.ppid = 77;
    process.name = "Editor";
    process.executablePath = "/opt/editor/bin/editor";
    process.kind = ProcessKind::regularApp;
    process.bsdState = "S";
    return process;
}

// The menu as a compact line per entry: "-" for a divider, else the command with its flags.
std::vector<std::string> shape(const std::vector<ProcessMenuEntry>& entries) {
    std::vector<std::string> lines;
    for (const auto& entry : entries) {
        if (entry.isDivider) {
            lines.push_back("-");
            continue;
        }
        // The marks have a fixed order, so a disabled tree kill reads "Kill Process Tree [off]
        // [destructive]".
        std::string line = entry.title;
        if (!entry.enabled) {
            line += " [off]";
        }
        if (entry.destructive) {
            line += " [destructive]";
        }
        lines.push_back(line);
    }
    return lines;
}

// The result points into the vector passed in, so that vector needs a name and must outlive the
// pointer; one from a temporary would dangle. Null means that no entry has the command.
const ProcessMenuEntry* find(const std::vector<ProcessMenuEntry>& entries, Command command) {
    auto it = std::find_if(entries.begin(), entries.end(), [command](const ProcessMenuEntry& entry) {
        return !entry.isDivider && entry.command == command;
    });
    return it == entries.end() ? nullptr : &*it;
}

} // namespace

TEST(ProcessMenuModel, FullMenuForAnOrdinaryAppWithEverySiblingAvailable) {
    ProcessEntry process = sampleProcess();
    // Differs from the executable path on purpose, so that the path checks at the end can tell
    // which of the two was used.
    process.bundlePath = "/opt/editor";
    process.childCount = 3;
    ProcessMenuContext context;
    context.isZorvRAMAvailable = true;
    context.isZorvWallAvailable = true;
    context.isZorvFinderInstalled = true;
    const std::vector<std::string> expected{
        "Kill (Force Quit - SIGKILL) [destructive]",
        "Kill Process Tree (+3 children) [destructive]",
        "Kill & Relaunch",
        "Repair: Kill + Reset Corrupted State & Open",
        "Quit Gracefully (SIGTERM)",
        "-",
        "Freeze / Pause Process (SIGSTOP)",
        "Throttle CPU Priority (renice +15)",
        "Restore Normal Priority (renice 0)",
        "Auto-Freeze in Background (0% CPU)",
        "ZorvRAM: Freeze & Offload to Swap",
        "ZorvWall: Block Network Access",
        "Kill with Administrator Privileges [destructive]",
        "-",
        "Show in File Manager",
        "Reveal in ZorvFinder",
        "Copy File Path",
        "Open Folder in Terminal",
        "Copy Command Line",
        "Copy PID (4321)",
        "Jump to Parent Process (PID 77)",
        "Protect in Guard List",
    };
    const auto entries = buildProcessMenu(process, context);
    EXPECT_EQ(shape(entries), expected);
    // The bundle path wins over the executable: "/opt/editor", not "/opt/editor/bin/editor".
    EXPECT_EQ(find(entries, Command::copyPath)->path, "/opt/editor");
    EXPECT_EQ(find(entries, Command::revealInZorvFinder)->path, "/opt/editor");
}

TEST(ProcessMenuModel, OwnProcessDisablesKillsAndHidesHandOffs) {
    ProcessEntry process = sampleProcess();
    process.isOwnProcess = true;
    process.bsdState = "T";
    ProcessMenuContext context;
    context.isZorvRAMAvailable = true;
    context.isZorvWallAvailable = true;
    // Both sibling apps are available and the kind is still a regular app, yet neither the
    // hand-offs nor auto-freeze appear. Resume stays enabled here, whereas the inspector's grid
    // turns it off for the own process.
    const std::vector<std::string> expected{
        "Kill (Force Quit - SIGKILL) [off] [destructive]",
        "Kill Process Tree [off] [destructive]",
        "Quit Gracefully (SIGTERM) [off]",
        "-",
        "Resume Process (SIGCONT)",
        "Throttle CPU Priority (renice +15) [off]",
        "Restore Normal Priority (renice 0) [off]",
        "Kill with Administrator Privileges [off] [destructive]",
        "-",
        "Show in File Manager",
        "Copy File Path",
        "Open Folder in Terminal",
        "Copy Command Line",
        "Copy PID (4321)",
        "Jump to Parent Process (PID 77)",
        "Protect in Guard List",
    };
    EXPECT_EQ(shape(buildProcessMenu(process, context)), expected);

    // Back in a running state, the place of resume is taken by suspend, and that one is disabled
    // for the own process.
    process.bsdState = "S";
    const auto running = buildProcessMenu(process, context);
    // Has to be fatal, because the next line dereferences the pointer.
    ASSERT_NE(find(running, Command::suspend), nullptr);
    EXPECT_FALSE(find(running, Command::suspend)->enabled);
}

TEST(ProcessMenuModel, CriticalProcessGetsTheSameItems) {
    ProcessEntry process = sampleProcess();
    const ProcessMenuContext context;
    const auto ordinary = buildProcessMenu(process, context);
    // Only the critical flag differs between the two menus, so the whole lists must compare equal.
    // Such a process loses no entry through this function.
    process.isCriticalSystemProcess = true;
    EXPECT_EQ(buildProcessMenu(process, context), ordinary);
}

TEST(ProcessMenuModel, ItemsThatDependOnOneField) {
    struct Case {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers. Each one
        // receives the case's own process and context.
        void (*change)(ProcessEntry&, ProcessMenuContext&);
        Command command;
        bool present;
        const char* title; // checked when present and not empty
    };
    // The cases fix the edges of the rules. A capital T means stopped even with a letter after it,
    // a small t does not, and a stopped health state is enough while the letter is still S.
    // Parents 0 and 1 give no jump, so 2 is the lowest PID that does. A child count of -1 leaves
    // the number out of the title, while 1 gives "(+1 children)".
    const Case cases[] = {
        {"stopped by state letter", [](ProcessEntry& p, ProcessMenuContext&) { p.bsdState = "TX"; }, Command::resume,
         true, "Resume Process (SIGCONT)"},
        {"stopped letter gives no pause", [](ProcessEntry& p, ProcessMenuContext&) { p.bsdState = "T"; },
         Command::suspend, false, ""},
        {"lower-case t is running", [](ProcessEntry& p, ProcessMenuContext&) { p.bsdState = "t"; }, Command::suspend,
         true, ""},
        {"stopped by health", [](ProcessEntry& p, ProcessMenuContext&) { p.healthState = ProcessHealthState::stopped; },
         Command::resume, true, ""},
        {"empty bundle path relaunches", [](ProcessEntry& p, ProcessMenuContext&) { p.bundlePath = ""; },
         Command::repairAndRelaunch, true, ""},
        {"no bundle path", [](ProcessEntry&, ProcessMenuContext&) {}, Command::killAndRelaunch, false, ""},
        {"no path at all keeps reveal", [](ProcessEntry& p, ProcessMenuContext&) { p.executablePath.clear(); },
         Command::revealInFinder, true, ""},
        {"no path at all hides copy", [](ProcessEntry& p, ProcessMenuContext&) { p.executablePath.clear(); },
         Command::copyPath, false, ""},
        {"no path at all hides terminal", [](ProcessEntry& p, ProcessMenuContext&) { p.executablePath.clear(); },
         Command::openFolderInTerminal, false, ""},
        {"no file manager app", [](ProcessEntry&, ProcessMenuContext&) {}, Command::revealInZorvFinder, false, ""},
        {"ppid 1", [](ProcessEntry& p, ProcessMenuContext&) { p.ppid = 1; }, Command::jumpToParent, false, ""},
        {"ppid 0", [](ProcessEntry& p, ProcessMenuContext&) { p.ppid = 0; }, Command::jumpToParent, false, ""},
        {"ppid 2", [](ProcessEntry& p, ProcessMenuContext&) { p.ppid = 2; }, Command::jumpToParent, true,
         "Jump to Parent Process (PID 2)"},
        {"one child", [](ProcessEntry& p, ProcessMenuContext&) { p.childCount = 1; }, Command::killTree, true,
         "Kill Process Tree (+1 children)"},
        {"negative children", [](ProcessEntry& p, ProcessMenuContext&) { p.childCount = -1; }, Command::killTree, true,
         "Kill Process Tree"},
        {"auto-freeze on", [](ProcessEntry&, ProcessMenuContext& c) { c.isAutoFreezeEnabled = true; },
         Command::toggleAutoFreeze, true, "Disable Auto-Freeze in Background"},
        {"agent has no auto-freeze", [](ProcessEntry& p, ProcessMenuContext&) { p.kind = ProcessKind::menuBarAgent; },
         Command::toggleAutoFreeze, false, ""},
        {"frozen by the RAM app",
         [](ProcessEntry&, ProcessMenuContext& c) {
             // The thaw entry needs both flags. The next case sets only the frozen one and must
             // find no entry.
             c.isZorvRAMAvailable = true;
             c.isFrozenByZorvRAM = true;
         },
         Command::thawAllInZorvRAM, true, "ZorvRAM: Resume Frozen Apps"},
        {"RAM app missing", [](ProcessEntry&, ProcessMenuContext& c) { c.isFrozenByZorvRAM = true; },
         Command::thawAllInZorvRAM, false, ""},
        {"guarded", [](ProcessEntry&, ProcessMenuContext& c) { c.isGuarded = true; }, Command::toggleGuard, true,
         "Remove from Guard List"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Built anew for each case, so one change cannot leak into the next.
        ProcessEntry process = sampleProcess();
        ProcessMenuContext context;
        test.change(process, context);
        const auto entries = buildProcessMenu(process, context);
        const ProcessMenuEntry* entry = find(entries, test.command);
        EXPECT_EQ(entry != nullptr, test.present);
        // The presence check above does not stop the test, so the pointer can still be null here.
        // An empty title in the table means that the text is not compared.
        if (entry && std::string(test.title).size() > 0) {
            EXPECT_EQ(entry->title, test.title);
        }
    }
}

TEST(ProcessMenuModel, NoSiblingsLeaveOnlyAutoFreezeBetweenPriorityAndAdminKill) {
    ProcessEntry process = sampleProcess();
    // Collects the commands strictly between restoring normal priority and the administrator kill,
    // leaving out dividers.
    auto between = [](const std::vector<ProcessMenuEntry>& entries) {
        std::vector<Command> commands;
        bool inside = false;
        for (const auto& entry : entries) {
            if (!entry.isDivider && entry.command == Command::adminForceKill) {
                break;
            }
            if (inside && !entry.isDivider) {
                commands.push_back(entry.command);
            }
            // Set at the end of the pass, after the collecting step. Set any earlier, the priority
            // command itself would land in the result.
            inside = inside || (!entry.isDivider && entry.command == Command::restoreNormalPriority);
        }
        return commands;
    };
    EXPECT_EQ(between(buildProcessMenu(process, {})), std::vector<Command>{Command::toggleAutoFreeze});
    // A daemon gets no auto-freeze, and without sibling apps nothing is left between the two
    // markers.
    process.kind = ProcessKind::backgroundDaemon;
    EXPECT_TRUE(between(buildProcessMenu(process, {})).empty());
}

TEST(ProcessMenuModel, CompletionMarksAndTurkishTexts) {
    ProcessEntry process = sampleProcess();
    // The count must reach the translated title as well: 2 gives "(+2 alt süreç)".
    process.childCount = 2;
    ProcessMenuContext context;
    context.language = ZorvLanguage::tr;
    const auto entries = buildProcessMenu(process, context);
    EXPECT_EQ(find(entries, Command::killTree)->title, "Tüm Alt Süreçlerle Öldür (+2 alt süreç)");
    EXPECT_EQ(find(entries, Command::copyPID)->title, "PID Kopyala (4321)");
    EXPECT_EQ(find(entries, Command::jumpToParent)->title, "Üst Sürece Git (PID 77)");
    EXPECT_EQ(find(entries, Command::toggleAutoFreeze)->title, "Arka Planda Otomatik Uyut (Auto-Freeze)");
    for (const auto& entry : entries) {
        if (entry.isDivider) {
            continue;
        }
        // Relies on the order in which ProcessMenuCommand declares its values. Commands before
        // revealInFinder call the completion, those from it onwards do not, and toggleAutoFreeze
        // is the one exception. A new command has to be declared on the matching side, or this
        // check fails once its entry appears in this menu. Relaunch and sibling entries are not
        // covered here, since the sample has no bundle path and the context names no sibling app.
        const bool handsOverWork =
            entry.command < Command::revealInFinder && entry.command != Command::toggleAutoFreeze;
        EXPECT_EQ(entry.callsCompletion, handsOverWork) << entry.title;
    }
}
