/*
 * Checks that an activation request reaches a window manager in the right form, and that title bar
 * settings map to a fixed set of words. The activation test starts a private X server, then a
 * listener on its root window, and only then sends the request and reads it back from the
 * listener's event queue. Another test removes DISPLAY and expects a refusal. The preference
 * checks need no X server of their own.
 */
#include "Support/XvfbServer.hpp"
#include "ZorvPlatform/DesktopPreferences.hpp"
#include "ZorvPlatform/WindowActivation.hpp"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <xcb/xcb.h>

using zorv::testing::XvfbServer;
namespace windowActivation = zorv::platform::windowActivation;

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the name if it is missing, so a fresh server still returns a
    // usable atom.
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::string(name).size()), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return value;
}

// Stands in for a window manager: it takes the root window's redirected requests, so the activation
// request arrives here as a client message.
class FakeWindowManager {
public:
    FakeWindowManager() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        // Waiting for this reply also proves the mask change was handled, since a server processes
        // one connection's requests in order. The manager is therefore listening once the
        // constructor returns.
        activeWindow_ = atom(connection_, "_NET_ACTIVE_WINDOW");
        xcb_flush(connection_);
    }
    ~FakeWindowManager() { xcb_disconnect(connection_); }

    // The window and source indication of the first activation request within two seconds.
    std::optional<std::pair<uint32_t, uint32_t>> nextActivationRequest() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            // Polling never blocks, so the queue is drained first and the deadline is looked at
            // again after each short sleep.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                std::optional<std::pair<uint32_t, uint32_t>> found;
                // The top bit marks an event sent by another client: a sent client message arrives
                // as 161, and 161 & 0x7f gives 33, XCB_CLIENT_MESSAGE.
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->type == activeWindow_) {
                        found = std::make_pair(message->window, message->data.data32[0]);
                    }
                }
                // The pair holds copied numbers, so the event can be freed before returning.
                free(event);
                if (found) {
                    return found;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE;
};

} // namespace

TEST(WindowActivation, AsksTheWindowManagerAsAPager) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    FakeWindowManager manager;
    // Window 0 must be refused without sending: a message for it would be the first one read below
    // and fail the comparison.
    EXPECT_FALSE(windowActivation::requestActive(0));
    ASSERT_TRUE(windowActivation::requestActive(0x2a00007));
    const auto request = manager.nextActivationRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->first, 0x2a00007u);
    // Source indication 2: a pager, which window managers obey even against focus stealing.
    EXPECT_EQ(request->second, 2u);
}

TEST(WindowActivation, WithoutADisplayNothingIsSent) {
    const char* saved = std::getenv("DISPLAY");
    // Copied because changing the environment may invalidate the pointer getenv returned.
    const std::string previous = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(windowActivation::requestActive(0x2a00007));
    if (saved != nullptr) {
        ::setenv("DISPLAY", previous.c_str(), 1);
    }
}

TEST(DesktopPreferences, TitlebarDoubleClickSettingsBecomeTheWordsCompared) {
    using zorv::platform::desktopPreferences::titlebarDoubleClickActionFromSetting;
    EXPECT_EQ(titlebarDoubleClickActionFromSetting("minimize"), "Minimize");
    EXPECT_EQ(titlebarDoubleClickActionFromSetting("none"), "None");
    for (const char* zooming : {"toggle-maximize", "toggle-maximize-vertically", "lower", "menu", ""}) {
        EXPECT_EQ(titlebarDoubleClickActionFromSetting(zooming), "Maximize") << zooming;
    }
    // Whatever the machine keeps, the answer is one of the three words or nothing.
    const auto current = zorv::platform::desktopPreferences::titlebarDoubleClickAction();
    if (current) {
        EXPECT_TRUE(*current == "Maximize" || *current == "Minimize" || *current == "None") << *current;
    }
}
