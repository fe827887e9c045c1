#include "ToolRun.hpp"
#include "ZorvKillCLI/CommandLine.hpp"

#include <gtest/gtest.h>

using zorv::testing::runTool;

TEST(ZorvKillProgram, UsageAndErrorsReachTheRightStreamsWithTheRightStatus) {
    auto usage = runTool({});
    EXPECT_EQ(usage.exitCode, 0);
    EXPECT_EQ(usage.stdout, zorv::cli::usageText() + "\n");

    auto unknown = runTool({"Foo"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.stdout, "");
    EXPECT_EQ(unknown.stderr, "Unknown command 'foo'. Run 'zorvkill help'.\n");

    auto usageError = runTool({"pause", "--json"});
    EXPECT_EQ(usageError.exitCode, 1);
    EXPECT_EQ(usageError.stderr, "");
    EXPECT_EQ(usageError.stdout, "{\"error\":\"Usage: zorvkill pause <pid|name> [--json]\",\"ok\":false,"
                                 "\"summary\":\"Usage: zorvkill pause <pid|name> [--json]\"}\n");
}
