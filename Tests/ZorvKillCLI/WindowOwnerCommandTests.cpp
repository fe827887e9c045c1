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

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// Shows a listed top-level window whose _NET_WM_PID claims `claimedPID` and whose class is `wmClass`,
// made by this test's own connection, as any client of the display could.
xcb_connection_t* showForgedWindow(std::uint32_t claimedPID, const std::string& wmClass) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        return c;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &claimedPID);
    const std::string classText = wmClass + '\0' + wmClass + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(classText.size()), classText.data());
    xcb_map_window(c, window);
    xcb_change_property(c, XCB_PROP_MODE_APPEND, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32, 1,
                        &window);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // round trip: all is applied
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
