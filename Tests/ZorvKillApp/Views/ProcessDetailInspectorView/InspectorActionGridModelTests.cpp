/*
 * Checks the rows of action buttons that the inspector derives from a process and the same context
 * type as the menu. For each case a change is applied to a fresh sample, and the resulting grid is
 * flattened to text and compared row by row. Four rows of two are always expected, and a fifth
 * appears when a sibling app is available and the process is not the own one.
 */
#include "ZorvKillApp/Views/ProcessDetailInspectorView/InspectorActionGridModel.hpp"

#include <gtest/gtest.h>

using zorv::ProcessEntry;
using zorv::ProcessHealthState;
using zorv::app::buildInspectorActionGrid;
using zorv::app::InspectorActionButton;
using zorv::app::InspectorActionGrid;
using zorv::app::ProcessMenuContext;

namespace {

// Each row as "title[/off][/active]" joined by " | ".
std::vector<std::string> shape(const InspectorActionGrid& grid) {
    std::vector<std::string> rows;
    for (const auto& row : grid.rows) {
        std::string line;
        for (const auto& button : row) {
            // The separator is added only once the line has text, so a row never starts with one.
            // A disabled button in the active style reads "Kill Tree/off/active".
            line += (line.empty() ? "" : " | ") + button.entry.title;
            line += button.entry.enabled ? "" : "/off";
            line += button.style == InspectorActionButton::Style::glassActive ? "/active" : "";
        }
        rows.push_back(line);
    }
    return rows;
}

// Sets no path, bundle or children. Kill Tree is still expected in its active style, so that style
// does not depend on having children.
ProcessEntry sample() {
    ProcessEntry process;
    process.pid = 50;
    process.bsdState = "S";
    return process;
}

} // namespace

TEST(InspectorActionGridModel, RowsByBundleStateAndOwnership) {
    struct Case {
        const char* name;
        void (*change)(ProcessEntry&, ProcessMenuContext&);
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"plain running process",
         [](ProcessEntry&, ProcessMenuContext&) {},
         {"Force Kill | Kill Tree/active", "Quit | Pause", "CPU Brake | Normal CPU", "Admin Kill | Guard App"}},
        {"stopped by state letter",
         [](ProcessEntry& p, ProcessMenuContext&) { p.bsdState = "T"; },
         {"Force Kill | Kill Tree/active", "Quit | Resume", "CPU Brake | Normal CPU", "Admin Kill | Guard App"}},
        {"empty bundle path",
         [](ProcessEntry& p, ProcessMenuContext& c) {
             // Being set is what counts, even when empty. Restart then takes the place of Pause or
             // Resume, although the process is stopped, and Repair & Open takes the place of
             // Normal CPU.
             p.bundlePath = "";
             p.healthState = ProcessHealthState::stopped;
             c.isGuarded = true;
         },
         {"Force Kill | Kill Tree/active", "Quit | Restart", "CPU Brake | Repair & Open", "Admin Kill | Unguard"}},
        {"own stopped process with siblings",
         [](ProcessEntry& p, ProcessMenuContext& c) {
             // Ownership removes the sibling row even though both apps are available. Guard App is
             // the one button left enabled.
             p.isOwnProcess = true;
             p.bsdState = "T";
             c.isZorvRAMAvailable = true;
             c.isZorvWallAvailable = true;
         },
         {"Force Kill/off | Kill Tree/off/active", "Quit/off | Resume/off", "CPU Brake/off | Normal CPU/off",
          "Admin Kill/off | Guard App"}},
        {"siblings, frozen",
         [](ProcessEntry&, ProcessMenuContext& c) {
             c.isZorvRAMAvailable = true;
             c.isZorvWallAvailable = true;
             // Being frozen turns the RAM button into a resume in the active style.
             c.isFrozenByZorvRAM = true;
         },
         {"Force Kill | Kill Tree/active", "Quit | Pause", "CPU Brake | Normal CPU", "Admin Kill | Guard App",
          "ZorvRAM: Resume/active | ZorvWall: Block Net"}},
        {"only the firewall app",
         [](ProcessEntry&, ProcessMenuContext& c) { c.isZorvWallAvailable = true; },
         {"Force Kill | Kill Tree/active", "Quit | Pause", "CPU Brake | Normal CPU", "Admin Kill | Guard App",
          "ZorvWall: Block Net"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ProcessEntry process = sample();
        ProcessMenuContext context;
        test.change(process, context);
        const InspectorActionGrid grid = buildInspectorActionGrid(process, context);
        EXPECT_EQ(shape(grid), test.rows);
        // The fixed part has four rows, so a count of five and the flag must agree.
        EXPECT_EQ(grid.hasSuiteRow, test.rows.size() == 5);
        for (const auto& row : grid.rows) {
            for (const auto& button : row) {
                // Unlike the menu's entries, even the kill buttons carry neither flag here, so
                // code that runs them cannot rely on a completion call.
                EXPECT_FALSE(button.entry.destructive || button.entry.callsCompletion);
            }
        }
    }
}
