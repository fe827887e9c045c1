#include "Support/ListedWindow.hpp"
#include "Support/ProcessTreeSupport.hpp"
#include "Support/XvfbServer.hpp"
#include "ToolRun.hpp"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <xcb/xcb.h>

using namespace zorv::testing;

namespace {

// Shows a listed top-level window whose _NET_WM_PID claims `claimedPID` and whose class is `wmClass`,
// made by this test's own connection, as any client of the display could.
xcb_connection_t* showForgedWindow(std::uint32_t claimedPID, const std::string& wmClass) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c) == 0) {
        showListedWindow(c, claimedPID, wmClass, wmClass);
    }
    return c;
}

} // namespace

// A client of the display cannot lend a process a name: a window claiming the test's sleeper under a
// made-up class neither names nor targets it.
TEST(ZorvKillWindowOwners, AForgedWindowCannotNameAnotherProcess) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    StartedProcesses processes;
    const auto sleeper = processes.start("/bin/sleep", {"30"});
    ASSERT_TRUE(waitUntilAsleep(sleeper));
    xcb_connection_t* forger = showForgedWindow(static_cast<std::uint32_t>(sleeper), "ZorvForgedName");
    ASSERT_EQ(xcb_connection_has_error(forger), 0);

    const auto result = runTool({"kill", "ZorvForgedName"});
    EXPECT_EQ(result.exitCode, 1) << result.stdout << result.stderr;
    EXPECT_EQ(processStateLetter(sleeper), 'S');
    xcb_disconnect(forger);
}
