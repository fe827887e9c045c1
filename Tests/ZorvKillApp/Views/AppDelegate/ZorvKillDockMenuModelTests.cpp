/*
 * Pins the exact contents of the dock menu model: which entries appear, in what order, with which
 * titles, commands and tags. Each test builds lists of made-up processes, passes the troubled ones
 * and the running apps to makeDockMenuModel as separate arguments, and reads the returned items.
 * No menu is shown and no process is touched.
 */
#include "ZorvKillApp/Views/AppDelegate/ZorvKillDockMenuModel.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::app::makeDockMenuModel;
using zorv::app::ZorvKillDockMenuItem;
using Kind = ZorvKillDockMenuItem::Kind;
using Command = ZorvKillDockMenuItem::Command;

namespace {

// Pids count up from firstPID and names from p0, so an entry's place in the list can be read from
// either: processes(12, 100, ...) gives p0 with PID 100 up to p11 with PID 111.
std::vector<ProcessEntry> processes(int count, int firstPID, ProcessHealthState health) {
    std::vector<ProcessEntry> out;
    for (int i = 0; i < count; ++i) {
        ProcessEntry process;
        process.pid = firstPID + i;
        process.name = "p" + std::to_string(i);
        process.healthState = health;
        out.push_back(process);
    }
    return out;
}

// Reduces the items to their kinds, so one comparison covers both the number of entries and their
// order.
std::vector<Kind> kinds(const std::vector<ZorvKillDockMenuItem>& items) {
    std::vector<Kind> out;
    for (const auto& item : items) {
        out.push_back(item.kind);
    }
    return out;
}

} // namespace

TEST(ZorvKillDockMenuModel, ListsTheFirstEightTroubledAndTheFirstTenHealthyApps) {
    auto apps = processes(15, 500, ProcessHealthState::healthy);
    // PID 900 lands third among the apps and is not in the troubled list of PIDs 100 to 111. Its
    // absence from the submenu thus comes from its health state, not from a match between the two
    // lists.
    apps.insert(apps.begin() + 2, processes(1, 900, ProcessHealthState::notResponding)[0]);
    const auto model = makeDockMenuModel(processes(12, 100, ProcessHealthState::notResponding), apps, ZorvLanguage::en);

    EXPECT_EQ(model.title, "ZorvKill");
    // Two actions, a separator and header, eight kill entries, then a separator and submenu make
    // 14. The fixed indexes below rest on this sum, so a new entry shifts those after it.
    ASSERT_EQ(model.items.size(), 2u + 2u + 8u + 2u);
    EXPECT_EQ(model.items[0].title, "Quick Kill HUD (Alt+Super+K)");
    EXPECT_EQ(model.items[0].command, Command::quickKillPanel);
    EXPECT_EQ(model.items[1].title, "Target Window & Right-Click Kill (Alt+Super+X)");
    EXPECT_EQ(model.items[1].command, Command::crosshair);
    EXPECT_EQ(model.items[2].kind, Kind::separator);
    EXPECT_EQ(model.items[3].kind, Kind::header);
    EXPECT_EQ(model.items[3].title, "⚠️ Frozen / Troubled — Click to Kill");
    for (int i = 0; i < 8; ++i) {
        const auto& item = model.items[4 + i];
        EXPECT_EQ(item.title, "Kill p" + std::to_string(i) + " (PID " + std::to_string(100 + i) + ")");
        EXPECT_EQ(item.command, Command::killProcess);
        EXPECT_EQ(item.tag, 100 + i);
    }
    EXPECT_EQ(model.items[12].kind, Kind::separator);
    const auto& submenu = model.items[13];
    EXPECT_EQ(submenu.kind, Kind::submenu);
    EXPECT_EQ(submenu.title, "Force Kill Running App");
    // The troubled app among them is left out; ten healthy ones follow in order.
    ASSERT_EQ(submenu.children.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(submenu.children[i].title, "p" + std::to_string(i) + " (PID " + std::to_string(500 + i) + ")");
        EXPECT_EQ(submenu.children[i].tag, 500 + i);
    }
}

TEST(ZorvKillDockMenuModel, LeavesOutWhatHasNothingToList) {
    const auto onlyInstruments = makeDockMenuModel({}, {}, ZorvLanguage::en);
    EXPECT_EQ(kinds(onlyInstruments.items), (std::vector<Kind>{Kind::action, Kind::action}));

    // A stopped app does not count as troubled here: both still reach the submenu, and no header
    // appears.
    const auto onlyApps = makeDockMenuModel({}, processes(2, 10, ProcessHealthState::stopped), ZorvLanguage::tr);
    EXPECT_EQ(kinds(onlyApps.items), (std::vector<Kind>{Kind::action, Kind::action, Kind::separator, Kind::submenu}));
    EXPECT_EQ(onlyApps.items[0].title, "Hızlı Öldürme Paneli (Alt+Super+K)");
    EXPECT_EQ(onlyApps.items[3].title, "Çalışan Uygulamayı Öldür");
    EXPECT_EQ(onlyApps.items[3].children[0].title, "p0 (PID 10)");

    // Every running app troubled: they are listed once, under the header, and there is no submenu.
    const auto troubled = processes(2, 10, ProcessHealthState::highLoad);
    const auto model = makeDockMenuModel(troubled, troubled, ZorvLanguage::tr);
    EXPECT_EQ(kinds(model.items), (std::vector<Kind>{Kind::action, Kind::action, Kind::separator, Kind::header,
                                                     Kind::action, Kind::action}));
    EXPECT_EQ(model.items[3].title, "⚠️ Donmuş / Sorunlu — Öldürmek İçin Tıkla");
    EXPECT_EQ(model.items[4].title, "Öldür: p0 (PID 10)");
}
