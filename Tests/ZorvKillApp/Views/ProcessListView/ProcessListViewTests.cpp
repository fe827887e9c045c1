#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbolButton.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::KillSidebarTab;
using app::ProcessListView;

class ProcessListViewTest : public testing::StudioViewModelFixture {
protected:
    ProcessListViewTest() {
        zorv::testing::qtTestApplication();
        for (std::int32_t pid = 1000; pid < 1300; ++pid) {
            ProcessEntry entry = process(pid, "worker-" + std::to_string(pid));
            entry.startTime = static_cast<std::uint64_t>(pid) * 10;
            entry.cpuPercent = (pid % 17) * 1.5;
            fake->nextSnapshot.processes.push_back(entry);
        }
    }

    app::ProcessSymbolButton* killSelectedButton(ProcessListView& list) {
        return list.findChild<app::ProcessSymbolButton*>("killSelected");
    }
};

TEST_F(ProcessListViewTest, TicksFillSelectedPIDsAndKillSelectedCountsThem) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    ProcessListView list(model);
    list.resize(700, 600);
    ASSERT_EQ(list.listModel().rowCount(), 300);
    EXPECT_TRUE(killSelectedButton(list)->isHidden());

    list.toggleTick(0);
    list.toggleTick(5);
    list.toggleTick(299);
    EXPECT_EQ(model.selectedPIDs().size(), 3u);
    EXPECT_FALSE(killSelectedButton(list)->isHidden());
    EXPECT_EQ(killSelectedButton(list)->title(), "Kill Selected (3)");
    // Ticking is not selecting.
    EXPECT_FALSE(model.selectedPID().has_value());

    list.toggleTick(5);
    EXPECT_EQ(killSelectedButton(list)->title(), "Kill Selected (2)");

    // A search that hides the ticked processes keeps them counted.
    model.searchQuery.set("worker-1200");
    EXPECT_EQ(list.listModel().rowCount(), 1);
    EXPECT_EQ(killSelectedButton(list)->title(), "Kill Selected (2)");

    model.setLanguage(ZorvLanguage::tr);
    EXPECT_EQ(killSelectedButton(list)->title().toStdString(), "Seçilileri Öldür (2)");
}

TEST_F(ProcessListViewTest, ATapSelectsAndARefreshKeepsScrollAndRows) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::allProcesses);
    model.sortMode.set(app::ProcessSortMode::pid);
    ProcessListView list(model);
    list.resize(700, 600);
    list.show();
    QApplication::processEvents();
    list.selectRow(40);
    EXPECT_EQ(model.selectedPID(), 1040);
    EXPECT_TRUE(model.selectedPIDs().empty());

    list.cardList().verticalScrollBar()->setValue(900);
    const QPersistentModelIndex row(list.listModel().index(40));
    fake->nextSnapshot.processes[3].cpuPercent = 99;
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(list.cardList().verticalScrollBar()->value(), 900);
    EXPECT_TRUE(row.isValid());
    EXPECT_EQ(row.row(), 40);
}

TEST_F(ProcessListViewTest, EmptyStateTextsFollowTheTab) {
    auto& model = make();
    model.selectedTab.set(KillSidebarTab::frozenAndIssues);
    ProcessListView list(model);
    auto* stack = list.findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentIndex(), 1);
    auto labels = list.findChildren<QLabel*>();
    auto hasText = [&labels](const char* text) {
        return std::any_of(labels.begin(), labels.end(), [text](QLabel* label) { return label->text() == text; });
    };
    EXPECT_TRUE(hasText("No frozen or crashing apps detected"));
    model.selectedTab.set(KillSidebarTab::allProcesses);
    EXPECT_EQ(stack->currentIndex(), 0);
    model.searchQuery.set("nothing matches this");
    EXPECT_EQ(stack->currentIndex(), 1);
    EXPECT_TRUE(hasText("No matching processes found"));
}

} // namespace
} // namespace zorv
