#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using zorv::app::KillSidebarTab;

namespace zorv {
namespace {

class KillStudioSelectionTest : public testing::StudioViewModelFixture {
protected:
    KillStudioSelectionTest() {
        fake->nextSnapshot.processes = {process(100, "Editor"), process(200, "Player"),
                                        process(300, "indexd", ProcessKind::backgroundDaemon)};
        fake->details[100].commandLine = "/usr/bin/editor --a";
        fake->details[200].commandLine = "/usr/bin/player --b";
    }
};

TEST_F(KillStudioSelectionTest, OnlyTheDetailOfTheProcessStillSelectedIsPublished) {
    auto& model = make();
    model.selectProcess(process(100, "Editor"));
    model.selectProcess(process(200, "Player")); // before the first load has finished
    EXPECT_TRUE(model.isLoadingDetail());
    EXPECT_EQ(model.selectedProcess()->name, "Player");

    executor.runUntilIdle();

    ASSERT_TRUE(model.selectedDetail().has_value());
    EXPECT_EQ(model.selectedDetail()->pid, 200);
    EXPECT_EQ(model.selectedDetail()->commandLine, "/usr/bin/player --b");
    EXPECT_FALSE(model.isLoadingDetail());

    // Selecting again loads again; the old detail stays until the new one is published.
    model.selectProcess(process(100, "Editor"));
    EXPECT_EQ(model.selectedDetail()->pid, 200);
    EXPECT_TRUE(model.isLoadingDetail());
    // Clearing the selection drops the detail but leaves the loading flag to the load in flight.
    model.selectProcess(std::nullopt);
    EXPECT_FALSE(model.selectedPID().has_value());
    EXPECT_FALSE(model.selectedDetail().has_value());
    EXPECT_TRUE(model.isLoadingDetail());
    executor.runUntilIdle();
    EXPECT_FALSE(model.selectedDetail().has_value());
    EXPECT_FALSE(model.selectedProcess().has_value());
}

TEST_F(KillStudioSelectionTest, ABurstOfSelectionsRunsOneLoadPerProcessAndFewInAll) {
    auto& model = make();
    const auto inspections = [this](std::int32_t pid) {
        return std::count(fake->journal.begin(), fake->journal.end(), "inspectProcess " + std::to_string(pid));
    };
    const std::size_t before = executor.submitted(app::WorkPool::blocking);

    // Clicks on one row while its load runs share that load.
    for (int i = 0; i < 25; ++i) {
        model.selectProcess(process(100, "Editor"));
    }
    EXPECT_EQ(executor.submitted(app::WorkPool::blocking) - before, 1u);
    executor.runUntilIdle();
    EXPECT_EQ(inspections(100), 1);
    ASSERT_TRUE(model.selectedDetail().has_value());
    EXPECT_EQ(model.selectedDetail()->pid, 100);
    EXPECT_FALSE(model.isLoadingDetail());

    // Hopping between rows: the loads in flight are capped, and of the selections that found no free
    // place only the newest loads, after one ends; only the newest selection's detail is published.
    for (int i = 0; i < 10; ++i) {
        model.selectProcess(process(100, "Editor"));
        model.selectProcess(process(300, "indexd", ProcessKind::backgroundDaemon));
        model.selectProcess(process(200, "Player"));
    }
    EXPECT_EQ(executor.submitted(app::WorkPool::blocking) - before,
              1u + app::KillStudioViewModel::maxDetailLoadsInFlight);
    executor.runUntilIdle();
    EXPECT_EQ(inspections(100), 2);
    EXPECT_EQ(inspections(300), 1);
    EXPECT_EQ(inspections(200), 1);
    ASSERT_TRUE(model.selectedDetail().has_value());
    EXPECT_EQ(model.selectedDetail()->pid, 200);
    EXPECT_FALSE(model.isLoadingDetail());
}

TEST_F(KillStudioSelectionTest, AJumpChoosesTheTabThatListsTheProcessAndAnUnknownIdChangesNothing) {
    struct Case {
        KillSidebarTab from;
        std::int32_t pid;
        KillSidebarTab to;
    };
    const std::vector<Case> cases{{KillSidebarTab::apps, 100, KillSidebarTab::apps},
                                  {KillSidebarTab::apps, 300, KillSidebarTab::allProcesses},
                                  {KillSidebarTab::allProcesses, 300, KillSidebarTab::allProcesses},
                                  {KillSidebarTab::settings, 100, KillSidebarTab::allProcesses},
                                  {KillSidebarTab::analytics24h, 200, KillSidebarTab::allProcesses}};
    auto& model = make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pid);
        model.selectedTab.set(c.from);
        model.jumpToProcess(c.pid);
        executor.runUntilIdle();
        EXPECT_EQ(model.selectedTab(), c.to);
        EXPECT_EQ(model.selectedPID(), c.pid);
        ASSERT_TRUE(model.selectedDetail().has_value());
        EXPECT_EQ(model.selectedDetail()->pid, c.pid);
    }

    model.selectedTab.set(KillSidebarTab::settings);
    model.jumpToProcess(999);
    executor.runUntilIdle();
    EXPECT_EQ(model.selectedTab(), KillSidebarTab::settings);
    EXPECT_EQ(model.selectedPID(), 200);
}

TEST_F(KillStudioSelectionTest, TheSelectionAndTheMarksEndWithTheirProcess) {
    auto& model = make();
    model.selectProcess(process(200, "Player"));
    model.selectedPIDs.set({200, 100});
    executor.runUntilIdle();

    fake->nextSnapshot.processes = {process(100, "Editor")};
    model.refreshNow();
    executor.runUntilIdle();

    EXPECT_FALSE(model.selectedPID().has_value());
    EXPECT_FALSE(model.selectedDetail().has_value());
    // A mark never outlives its row: "Kill Selected" must not reach a later process under the id.
    EXPECT_EQ(model.selectedPIDs(), (std::set<std::int32_t>{100}));
}

// Each list tab keeps its own search text: one typed on Running Apps does not filter All Processes,
// and it is there again on the way back. A search that alone empties a tab is told apart from a tab
// that has nothing to show.
TEST_F(KillStudioSelectionTest, EachTabKeepsItsOwnSearchAndKnowsWhenTheSearchEmptiesIt) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::apps);
    model.searchQuery.set("zzz");
    EXPECT_TRUE(model.filteredProcesses().empty());
    EXPECT_TRUE(model.searchHidesEveryProcess());

    model.selectedTab.set(KillSidebarTab::allProcesses);
    EXPECT_EQ(model.searchQuery(), "");
    EXPECT_EQ(model.filteredProcesses().size(), 3u);
    EXPECT_FALSE(model.searchHidesEveryProcess());
    model.searchQuery.set("index");

    model.selectedTab.set(KillSidebarTab::apps);
    EXPECT_EQ(model.searchQuery(), "zzz");
    model.selectedTab.set(KillSidebarTab::allProcesses);
    EXPECT_EQ(model.searchQuery(), "index");

    // Nothing troubled: the empty Frozen & Troubled tab is empty whatever its search says.
    model.selectedTab.set(KillSidebarTab::frozenAndIssues);
    model.searchQuery.set("Editor");
    EXPECT_TRUE(model.filteredProcesses().empty());
    EXPECT_FALSE(model.searchHidesEveryProcess());
    model.searchQuery.set("   ");
    EXPECT_FALSE(model.searchHidesEveryProcess());
}

} // namespace
} // namespace zorv
