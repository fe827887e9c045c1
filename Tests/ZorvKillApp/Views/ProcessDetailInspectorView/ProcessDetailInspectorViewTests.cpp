#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessDetailInspectorView.hpp"

#include <QStackedWidget>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::ProcessInspectorState;

class ProcessDetailInspectorViewTest : public testing::StudioViewModelFixture {
protected:
    ProcessDetailInspectorViewTest() {
        zorv::testing::qtTestApplication();
        fake->nextSnapshot.processes = {process(100, "Editor"), process(200, "Player")};
        fake->details[100].bundleVersion = "1.0";
        fake->details[200].bundleVersion = "2.0";
    }

    static bool showsLoadingCard(app::ProcessDetailInspectorView& view) {
        return view.findChild<QWidget*>("inspectorLoading") != nullptr;
    }
};

TEST_F(ProcessDetailInspectorViewTest, FollowsTheSelectionAndNeverShowsAnotherProcesssDetail) {
    auto& model = make();
    app::ProcessDetailInspectorView view(model);
    EXPECT_EQ(view.display().state, ProcessInspectorState::nothingSelected);
    auto* stack = view.findChild<QStackedWidget*>();
    EXPECT_EQ(stack->currentIndex(), 0);

    model.selectProcess(process(100, "Editor"));
    EXPECT_EQ(view.display().state, ProcessInspectorState::loading);
    EXPECT_TRUE(showsLoadingCard(view));
    executor.runUntilIdle();
    EXPECT_EQ(view.display().state, ProcessInspectorState::loaded);
    EXPECT_EQ(view.display().versionTag, "v1.0");
    EXPECT_FALSE(showsLoadingCard(view));

    // B is selected while A's detail is still published: B at once, without A's version.
    model.selectProcess(process(200, "Player"));
    EXPECT_EQ(view.display().process->pid, 200);
    EXPECT_EQ(view.display().state, ProcessInspectorState::loading);
    EXPECT_FALSE(view.display().versionTag.has_value());
    executor.runUntilIdle();
    EXPECT_EQ(view.display().versionTag, "v2.0");

    // The selected process exits: the next snapshot empties the pane.
    fake->nextSnapshot.processes = {process(100, "Editor")};
    model.refreshNow();
    executor.runUntilIdle();
    EXPECT_EQ(view.display().state, ProcessInspectorState::nothingSelected);
    EXPECT_EQ(stack->currentIndex(), 0);
}

} // namespace
} // namespace zorv
