/*
 * Checks how the tool rewords the messages of process actions for a terminal: advice to use a menu
 * becomes advice to use sudo, and other messages stay as they are. The attempts are filled in by
 * hand, so no process is signalled.
 */
#include "ZorvKillCLI/ToolActions.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

// Process ID and name match those written in the messages below.
ProcessActionAttempt attempt(KillAction action, bool succeeded, bool requiresAdmin, std::string message) {
    ProcessActionAttempt tried;
    tried.process.pid = 321;
    tried.process.name = "Editor";
    tried.result.action = action;
    tried.result.succeeded = succeeded;
    tried.result.requiresAdminPrivilege = requiresAdmin;
    tried.result.message = std::move(message);
    return tried;
}

} // namespace

TEST(ZorvKillToolActions, ADeniedSignalSaysWhatTheToolCanDoInstead) {
    const std::string appText = "Permission denied for Editor (PID 321). Right-click → Kill as Admin.";
    const std::string toolText = "Permission denied for Editor (PID 321). Run the command again with sudo to act on "
                                 "another user's process.";
    for (auto action : {KillAction::killTree, KillAction::forceKill, KillAction::suspend, KillAction::resume}) {
        EXPECT_EQ(cli::toolMessage(attempt(action, false, true, appText)), toolText) << rawValue(action);
    }
    // A priority denial already says what it needs, a tree partly ended is a success, others stay.
    const std::string priority = "Permission denied changing priority for Editor (elevated priority requires root).";
    // Failed and in need of admin rights, just like the attempts in the loop, so the action alone
    // makes the difference.
    EXPECT_EQ(cli::toolMessage(attempt(KillAction::throttleLowPriority, false, true, priority)), priority);
    // Needing admin rights does not matter once the action succeeded.
    EXPECT_EQ(cli::toolMessage(attempt(KillAction::killTree, true, true, "Killed Editor process tree (2 processes).")),
              "Killed Editor process tree (2 processes).");
    ProcessActionBatchResult batch;
    // A mixed batch gives one message per attempt, in the same order, and rewords just the denied
    // one.
    batch.attempts = {attempt(KillAction::suspend, true, false, "Suspended Editor (PID 321)."),
                      attempt(KillAction::suspend, false, true, appText)};
    EXPECT_EQ(cli::toolMessages(batch), (std::vector<std::string>{"Suspended Editor (PID 321).", toolText}));
}
