/*
 * Checks how a window is asked to float on every workspace, against a private X server started by
 * each test that needs one. One connection both owns the window and listens on the root window, so
 * the test can read the properties left on the window and also collect the client messages sent
 * about it. The server has to be up before a Desktop is built, since the connection goes to
 * whatever DISPLAY names. The last test takes DISPLAY away and expects a refusal.
 */
#include "Support/XvfbServer.hpp"
#include "ZorvPlatform/FloatingWindows.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

using zorv::testing::XvfbServer;
namespace floatingWindows = zorv::platform::floatingWindows;

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 lets the server create a name it has not seen yet, so on a fresh server the result is
    // still a usable atom.
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::string(name).size()), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

// Reads at most 64 values of a property, whatever its type, so it serves lists of atoms as well as
// cardinals. A property that is not set comes back with format 0 and gives an empty vector.
std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes: three atoms are 12 bytes, and 12 / 4 gives 3 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    free(reply);
    return values;
}

// A client window of the test's own, and a stand-in window manager that takes the root window's
// redirected requests, so requests for a mapped window arrive here as client messages.
struct Desktop {
    // Members are initialised in this order, and both root and window need the connection.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_window_t window = xcb_generate_id(connection);

    Desktop() {
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 64, 64, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // X lets only one client at a time select substructure redirection on a root window, so a
        // second Desktop on the same server would not get it.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
    }
    ~Desktop() { xcb_disconnect(connection); }

    // The client messages the window manager received within a second, as (type, first datum).
    std::set<std::pair<xcb_atom_t, uint32_t>> requests() {
        std::set<std::pair<xcb_atom_t, uint32_t>> seen;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        // Runs for the full second even when messages came early, because nothing marks the last
        // one.
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                // The top bit marks events sent by another client with SendEvent; without the mask
                // such messages would not match.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->window == window) {
                        seen.insert({message->type, message->data.data32[0]});
                        // The second and third data are stored under the same type, so {1, sticky,
                        // above} yields (state, 1), (state, sticky) and (state, above). One
                        // message naming both states and two messages naming one each therefore
                        // pass alike. Zero means an unused slot.
                        if (message->data.data32[1] != 0) {
                            seen.insert({message->type, message->data.data32[1]});
                        }
                        if (message->data.data32[2] != 0) {
                            seen.insert({message->type, message->data.data32[2]});
                        }
                    }
                }
                free(event);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen;
    }
};

} // namespace

TEST(FloatingWindows, AsksForEveryWorkspaceAndTheTopLayerBeforeAndAfterMapping) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    Desktop desktop;
    const xcb_atom_t state = atom(desktop.connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(desktop.connection, "_NET_WM_STATE_STICKY");
    const xcb_atom_t above = atom(desktop.connection, "_NET_WM_STATE_ABOVE");
    const xcb_atom_t modal = atom(desktop.connection, "_NET_WM_STATE_MODAL");
    const xcb_atom_t workspace = atom(desktop.connection, "_NET_WM_DESKTOP");
    // A state the window already asks for is kept.
    xcb_change_property(desktop.connection, XCB_PROP_MODE_REPLACE, desktop.window, state, XCB_ATOM_ATOM, 32, 1, &modal);
    // Sends the buffered property change now; until then the server knows nothing of the modal
    // state that has to survive the call.
    xcb_flush(desktop.connection);

    ASSERT_TRUE(floatingWindows::showOnEveryWorkspace(desktop.window));
    std::vector<uint32_t> states = cardinals(desktop.connection, desktop.window, state);
    // Atom numbers depend on the server and the order in the property does not matter, so both
    // lists are sorted before they are compared.
    std::sort(states.begin(), states.end());
    std::vector<uint32_t> expected{modal, sticky, above};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(states, expected);
    EXPECT_EQ(cardinals(desktop.connection, desktop.window, workspace), std::vector<uint32_t>{0xFFFFFFFF});
    // The requests a mapped window needs: add sticky and above, move to every desktop.
    const auto requests = desktop.requests();
    EXPECT_TRUE(requests.count({state, 1})) << "the add action";
    EXPECT_TRUE(requests.count({state, sticky}));
    EXPECT_TRUE(requests.count({state, above}));
    EXPECT_TRUE(requests.count({workspace, 0xFFFFFFFF}));

    // Asking twice adds nothing twice.
    ASSERT_TRUE(floatingWindows::showOnEveryWorkspace(desktop.window));
    EXPECT_EQ(cardinals(desktop.connection, desktop.window, state).size(), 3u);
    // Zero is no window, so the call has to report failure.
    EXPECT_FALSE(floatingWindows::showOnEveryWorkspace(0));
}

TEST(FloatingWindows, WithoutADisplayNothingIsAsked) {
    const char* saved = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may not outlive the change to the environment.
    const std::string previous = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(floatingWindows::showOnEveryWorkspace(0x2a00007));
    if (saved != nullptr) {
        ::setenv("DISPLAY", previous.c_str(), 1);
    }
}
