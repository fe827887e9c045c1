/*
 * Checks that running an entry of the process context menu reaches the view model and the
 * recording fake behind it, and that the Qt menu shows the right texts, enabled states and
 * colours. The fixture queues a snapshot of two processes before make() builds the model, and the
 * tests take their process from that model's snapshot. Tests drain the executor before they read
 * the fake's recorded actions or suite commands, while confirmations, copies and selection are
 * checked straight after the call.
 */
#include "Support/QtTestApplication.hpp"
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QAction>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <filesystem>

#include <gtest/gtest.h>

namespace zorv {
namespace {

using app::ProcessMenuCommand;
using app::ProcessMenuEntry;

class ProcessContextMenuTest : public testing::StudioViewModelFixture {
protected:
    // The editor has to come first, because the tests take processes.front() and expect PID 100.
    // Its parent, PID 40, is in the same snapshot so that jumping to the parent has a process to
    // select.
    ProcessContextMenuTest() {
        ProcessEntry editor = process(100, "Editor");
        editor.ppid = 40;
        editor.executablePath = "/opt/editor/editor";
        fake->nextSnapshot.processes = {editor, process(40, "session")};
    }

    // Takes the entry from the real menu, built with a default context, so its flags are the ones
    // users get. Dividers have a command field too and are ruled out before the comparison. A
    // missing command records a failure and returns a default entry, so the test runs on.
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

    // The completion has run once although the kill still waits for an answer and nothing was
    // sent. It therefore means that the command was handed over, not that the process has ended.
    app::runProcessMenuEntry(model, editor, entryFor(editor, ProcessMenuCommand::forceKill), completed);
    ASSERT_TRUE(model.pendingConfirmation().has_value());
    EXPECT_EQ(model.pendingConfirmation()->action, KillAction::forceKill);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(fake->actions.empty());

    // Pausing is never confirmed.
    app::runProcessMenuEntry(model, editor, entryFor(editor, ProcessMenuCommand::suspend), completed);
    // Draining comes before the check of the recorded actions. Exactly one action also shows that
    // the unconfirmed force kill above was still not sent.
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
    // Both calls were given the callback, so zero shows that the chosen entry decides whether it
    // runs, not the caller.
    EXPECT_EQ(completions, 0);
}

TEST_F(ProcessContextMenuTest, TheQtMenuDisablesKillsOfTheOwnProcess) {
    zorv::testing::qtTestApplication();
    auto& model = make();
    // A copy of the editor with one flag changed. The PID stays 100 and the model's snapshot stays
    // unmarked, so the disabled kill can only come from the flag on the entry passed in.
    ProcessEntry self = model.snapshot().processes.front();
    self.isOwnProcess = true;
    // With a null parent no other widget owns the menu, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(app::makeProcessContextMenu(model, self, nullptr));
    const auto actions = menu->actions();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.front()->text(), "Kill (Force Quit - SIGKILL)");
    EXPECT_FALSE(actions.front()->isEnabled());
    EXPECT_TRUE(actions.back()->isEnabled());
    EXPECT_EQ(actions.back()->text(), "Protect in Guard List");
}

TEST_F(ProcessContextMenuTest, AutoFreezeAndSiblingHandOffsReachTheViewModel) {
    auto& model = make();
    const ProcessEntry editor = model.snapshot().processes.front();
    struct Case {
        ProcessMenuCommand command;
        std::optional<ZorvSuiteCommandKind> sent;
        bool callsCompletion;
    };
    // An empty sent marks a command that the model handles itself, without a message to a sibling
    // app.
    const Case cases[] = {
        {ProcessMenuCommand::toggleAutoFreeze, std::nullopt, false},
        {ProcessMenuCommand::freezeInZorvRAM, ZorvSuiteCommandKind::ramFreezePID, true},
        {ProcessMenuCommand::thawAllInZorvRAM, ZorvSuiteCommandKind::ramThawAll, true},
        {ProcessMenuCommand::blockInZorvWall, ZorvSuiteCommandKind::wallBlockProcess, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.command));
        // The cases share one fake. Without the clear, the check for exactly one command would
        // also count those of earlier cases.
        fake->executedSuiteCommands.clear();
        // Built by hand because a menu with a default context holds no entries for the sibling
        // apps.
        ProcessMenuEntry entry;
        entry.command = test.command;
        entry.callsCompletion = test.callsCompletion;
        int completions = 0;
        app::runProcessMenuEntry(model, editor, entry, [&completions] { ++completions; });
        executor.runUntilIdle();
        EXPECT_EQ(completions, test.callsCompletion ? 1 : 0);
        if (!test.sent) {
            EXPECT_TRUE(model.isAutoFreezeEnabled(editor));
            EXPECT_TRUE(fake->executedSuiteCommands.empty());
            continue;
        }
        ASSERT_EQ(fake->executedSuiteCommands.size(), 1u);
        EXPECT_EQ(fake->executedSuiteCommands.front().kind, *test.sent);
        // Thawing applies to all frozen apps, so its target PID is left unchecked.
        if (test.command != ProcessMenuCommand::thawAllInZorvRAM) {
            EXPECT_EQ(fake->executedSuiteCommands.front().targetPID, 100);
        }
    }
}

TEST_F(ProcessContextMenuTest, TheQtMenuOffersTheHandOffsAndDrawsDestructiveItemsInRed) {
    zorv::testing::qtTestApplication();
    // The firewall app is installed in the test's home; the RAM app is not.
    const std::filesystem::path installed = zorv::testing::isolatedHome() / "Applications" / "ZorvWall.app";
    std::filesystem::create_directories(installed);
    auto& model = make();
    const ProcessEntry editor = model.snapshot().processes.front();
    std::unique_ptr<QMenu> menu(app::makeProcessContextMenu(model, editor, nullptr));
    // The menu is already built and keeps its entry. Removing the folder before the first
    // assertion means that a failing one cannot leave it behind.
    std::filesystem::remove_all(installed);
    // Holds the unique_ptr by reference, so after the reset below it searches the new menu. The
    // text is copied first because replace() changes the string it is called on.
    auto find = [&menu](const QString& text) -> QAction* {
        for (QAction* action : menu->actions()) {
            // Ampersands are doubled so the menu shows them.
            if (QString(action->text()).replace("&&", "&") == text) {
                return action;
            }
        }
        return nullptr;
    };
    EXPECT_EQ(find("ZorvRAM: Freeze & Offload to Swap"), nullptr);
    QAction* block = find("ZorvWall: Block Network Access");
    ASSERT_NE(block, nullptr);
    block->trigger();
    executor.runUntilIdle();
    ASSERT_EQ(fake->executedSuiteCommands.size(), 1u);
    EXPECT_EQ(fake->executedSuiteCommands.front().kind, ZorvSuiteCommandKind::wallBlockProcess);

    QAction* autoFreeze = find("Auto-Freeze in Background (0% CPU)");
    ASSERT_NE(autoFreeze, nullptr);
    autoFreeze->trigger();
    // The title follows the state at the time of building, so the toggle is checked on a second
    // menu. The reset deletes the first menu, and actions found in it must not be used afterwards.
    menu.reset(app::makeProcessContextMenu(model, editor, nullptr));
    EXPECT_NE(find("Disable Auto-Freeze in Background"), nullptr);

    auto* actionMenu = dynamic_cast<app::ProcessActionMenu*>(menu.get());
    ASSERT_NE(actionMenu, nullptr);
    // Reads the colour from the style option prepared for the action, so nothing has to be
    // painted.
    auto textColour = [actionMenu](QAction* action) {
        QStyleOptionMenuItem option;
        actionMenu->initStyleOption(&option, action);
        return option.palette.color(QPalette::Active, QPalette::Text);
    };
    const QColor danger = toQColor(ZorvGlassTokens::danger);
    EXPECT_EQ(textColour(find("Kill (Force Quit - SIGKILL)")), danger);
    EXPECT_EQ(textColour(find("Kill with Administrator Privileges")), danger);
    // Quitting also ends the process, but its entry is not marked destructive and keeps an
    // ordinary colour.
    EXPECT_NE(textColour(find("Quit Gracefully (SIGTERM)")), danger);
}

} // namespace
} // namespace zorv
