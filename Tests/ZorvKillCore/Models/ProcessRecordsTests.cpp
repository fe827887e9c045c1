/*
 * Checks what a process record derives from its raw fields: the app it belongs to, the key it is
 * grouped under, its display paths, its stopped state and its equality. The cases build their
 * records through one helper and then alter single fields, so each expectation hangs on few
 * inputs. The last test covers the raw names of the enums and the order of the health states by
 * severity.
 */
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zorv;

namespace {

// Fixes the fields the tests don't vary. The default name "Foo" is what appears as "proc:foo" when
// neither a bundle path, an app folder in the executable path nor a bundle identifier gives a
// better key.
ProcessEntry entry(std::optional<std::string> bundlePath, std::string executablePath, std::string name = "Foo") {
    ProcessEntry fields;
    fields.pid = 42;
    fields.uid = 501;
    fields.name = std::move(name);
    fields.executablePath = std::move(executablePath);
    fields.bundlePath = std::move(bundlePath);
    fields.cpuPercent = 12.5;
    fields.memoryBytes = 1000;
    return ProcessEntry::make(fields);
}

} // namespace

TEST(ProcessEntry, BuildingFillsUserNameAndTreeTotals) {
    auto built = entry(std::nullopt, "/usr/bin/top");
    EXPECT_EQ(built.userName, "uid:501");
    // Without totals passed in, a process counts as a tree of one, so its own 12.5 percent and
    // 1000 bytes become the tree's.
    EXPECT_EQ(built.treeCPUPercent, 12.5);
    EXPECT_EQ(built.treeMemoryBytes, 1000);
    auto withTree = ProcessEntry::make(built, 30.0, std::int64_t{5000});
    EXPECT_EQ(withTree.treeCPUPercent, 30.0);
    EXPECT_EQ(withTree.treeMemoryBytes, 5000);
}

TEST(ProcessEntry, DerivesAppBundleKeysAndNames) {
    struct Case {
        std::optional<std::string> bundlePath;
        std::string executablePath;
        std::optional<std::string> root;
        std::string key;
        std::string appName;
    };
    // A given bundle path is taken as it is, even without an .app ending, but an empty one falls
    // back to the executable path. There the outermost folder ending in .app wins, so Bar.app
    // nested inside Foo.app is grouped with Foo. The search is case-sensitive and wants the whole
    // ending: Foo.APP and tool.application are not found. Keys are lowercased, while the root path
    // and the name keep their case.
    const std::vector<Case> cases = {
        {"/Applications/Foo.app", "/x", "/Applications/Foo.app", "app:/applications/foo.app", "Foo"},
        {"/Applications/Foo Bar.app", "/x", "/Applications/Foo Bar.app", "app:/applications/foo bar.app", "Foo Bar"},
        {std::nullopt, "/Applications/Foo.app/Contents/MacOS/Foo", "/Applications/Foo.app", "app:/applications/foo.app",
         "Foo"},
        {std::nullopt, "/Applications/Foo.app/Contents/Frameworks/Bar.app/Contents/MacOS/Bar", "/Applications/Foo.app",
         "app:/applications/foo.app", "Foo"},
        {"/opt/tool.application/bin", "/x", "/opt/tool.application/bin", "app:/opt/tool.application/bin", "bin"},
        {std::nullopt, "/opt/tool.application/bin", std::nullopt, "proc:foo", "Foo"},
        {"", "/usr/bin/top", std::nullopt, "proc:foo", "Foo"},
        {std::nullopt, "/Applications/Foo.APP/Contents/MacOS/Foo", std::nullopt, "proc:foo", "Foo"},
        {"/usr/share/applications/org.gnome.Terminal.desktop", "/usr/libexec/gnome-terminal-server",
         "/usr/share/applications/org.gnome.Terminal.desktop", "app:/usr/share/applications/org.gnome.terminal.desktop",
         "org.gnome.Terminal"},
    };
    for (const auto& c : cases) {
        auto e = entry(c.bundlePath, c.executablePath);
        SCOPED_TRACE(c.executablePath + " / " + c.bundlePath.value_or("(none)"));
        EXPECT_EQ(e.rootAppBundlePath(), c.root);
        EXPECT_EQ(e.logicalAppKey(), c.key);
        EXPECT_EQ(e.logicalAppName(), c.appName);
    }
}

TEST(ProcessEntry, BundleIdentifierKeysWhenThereIsNoBundlePath) {
    auto e = entry(std::nullopt, "/usr/bin/helper");
    e.bundleIdentifier = "Com.Example.Helper";
    EXPECT_EQ(e.logicalAppKey(), "bundle:com.example.helper");
    // An empty identifier counts as none; otherwise all such processes would share the single key
    // "bundle:".
    e.bundleIdentifier = "";
    EXPECT_EQ(e.logicalAppKey(), "proc:foo");
}

TEST(ProcessEntry, DisplayPathsAndRelaunch) {
    auto empty = entry("", "/usr/bin/top");
    EXPECT_EQ(empty.displayPath(), "/usr/bin/top");
    EXPECT_TRUE(empty.canRelaunch()); // an empty bundle path still counts as present
    EXPECT_FALSE(entry(std::nullopt, "/usr/bin/top").canRelaunch());

    // The home folder is asked for at run time, since its path differs from one machine to the
    // next.
    auto home = zorv::platform::paths::home().string();
    EXPECT_EQ(entry(std::nullopt, home + "/bin/tool").shortenedDisplayPath(), "~/bin/tool");
    EXPECT_EQ(entry(std::nullopt, "/usr/bin/tool").shortenedDisplayPath(), "/usr/bin/tool");
}

TEST(ProcessEntry, StoppedFromStateLettersOrHealth) {
    auto e = entry(std::nullopt, "/x");
    e.bsdState = "T";
    EXPECT_TRUE(e.isStopped());
    e.bsdState = "S+";
    EXPECT_FALSE(e.isStopped());
    // The state letters still read "S+" here, so the health state alone is enough to count as
    // stopped.
    e.healthState = ProcessHealthState::stopped;
    EXPECT_TRUE(e.isStopped());
}

TEST(ProcessEntry, EqualityIgnoresStartTimeOnly) {
    auto a = entry(std::nullopt, "/x");
    auto b = a;
    b.startTime = 99;
    EXPECT_EQ(a, b);
    b.isOwnedByCurrentUser = true;
    EXPECT_NE(a, b);
}

TEST(ProcessHealthState, RawValuesAndSeverityOrder) {
    EXPECT_EQ(json::enumFromRawValue<ProcessHealthState>("notResponding"), ProcessHealthState::notResponding);
    // Raw names are matched by exact case, and an unknown one gives no value instead of a default.
    EXPECT_EQ(json::enumFromRawValue<ProcessHealthState>("NotResponding"), std::nullopt);
    EXPECT_EQ(json::enumFromRawValue<ProcessKind>("menuBarAgent"), ProcessKind::menuBarAgent);
    // The states start out of order so that the sort has work to do. This form of std::equal takes
    // its length from the first range, so allProcessHealthStates must hold at least these seven
    // elements.
    std::vector<ProcessHealthState> states{ProcessHealthState::healthy,        ProcessHealthState::highLoad,
                                           ProcessHealthState::notResponding,  ProcessHealthState::stopped,
                                           ProcessHealthState::zombie,         ProcessHealthState::recentCrashOrHang,
                                           ProcessHealthState::uninterruptible};
    std::sort(states.begin(), states.end());
    EXPECT_TRUE(std::equal(states.begin(), states.end(), allProcessHealthStates.begin()));
    for (auto state : allProcessHealthStates) {
        // A rank below 5 marks a problem, so moving a state across that bound changes what
        // isProblematic must answer.
        EXPECT_EQ(isProblematic(state), severityRank(state) < 5);
        EXPECT_EQ(json::enumFromRawValue<ProcessHealthState>(rawValue(state)), state);
    }
    EXPECT_FALSE(isProblematic(ProcessHealthState::stopped));
}
