#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::ProcessMenuCommand;
using app::ProcessMenuEntry;

class ProcessContextMenuTest : public testing::StudioViewModelFixture {
protected:
    ProcessContextMenuTest() {
        ProcessEntry editor = process(100, "Editor");
        editor.ppid = 40;
        editor.executablePath = "/opt/editor/editor";
        fake->nextSnapshot.processes = {editor, process(40, "session")};
    }

    ProcessMenuEntry entryFor(const ProcessEntry& process, ProcessMenuCommand command) {
        for (const auto& entry : app::buildProcessMenu(process, {})) {
            if (!entry.isDivider && entry.command == command) {
                return entry;
            }
        }
        ADD_FAILURE() << "no such item";
        return {};
    }
};

TEST_F(ProcessContextMenuTest, KillsAskFirstAndRunTheCompletionAtOnce) {
    auto& model = make();
    setConfirmBeforeKill(true);
    const ProcessEntry editor = model.snapshot().processes.front();
    int completions = 0;
    auto completed = [&completions] { ++completions; };

    app::runProcessMenuEntry(model, editor, entryFor(editor, ProcessMenuCommand::forceKill), completed);
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    EXPECT_EQ(model.pendingConfirmation()->action, KillAction::forceKill);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(fake->actions.empty());

    // Pausing is never confirmed.
    app::runProcessMenuEntry(model, editor, entryFor(editor, ProcessMenuCommand::suspend), completed);
    executor.runUntilIdle();
    ASSERT_EQ(fake->actions.size(), 1u);
    EXPECT_EQ(fake->actions.front(), std::make_pair(KillAction::suspend, 100));
    EXPECT_EQ(completions, 2);
}

TEST_F(ProcessContextMenuTest, RevealCopyAndNavigationLeaveTheCompletionAlone) {
    auto& model = make();
    const ProcessEntry editor = model.snapshot().processes.front();
    int completions = 0;
    auto completed = [&completions] { ++completions; };
    app::runProcessMenuEntry(model, editor, entryFor(editor, ProcessMenuCommand::copyPath), completed);
    EXPECT_EQ(fake->desktopFake.copied.back(), "/opt/editor/editor");
    app::runProcessMenuEntry(model, editor, entryFor(editor, ProcessMenuCommand::jumpToParent), completed);
    EXPECT_EQ(model.selectedPID(), 40);
    EXPECT_EQ(completions, 0);
}

TEST_F(ProcessContextMenuTest, TheQtMenuDisablesKillsOfTheOwnProcess) {
    zorv::testing::qtTestApplication();
    auto& model = make();
    ProcessEntry self = model.snapshot().processes.front();
    self.isOwnProcess = true;
    std::unique_ptr<QMenu> menu(app::makeProcessContextMenu(model, self, nullptr));
    const auto actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front()->text(), "Kill (Force Quit - SIGKILL)");
    EXPECT_FALSE(actions.front()->isEnabled());
    EXPECT_TRUE(actions.back()->isEnabled());
    EXPECT_EQ(actions.back()->text(), "Protect in Guard List");
}

} // namespace
} // namespace zorv
