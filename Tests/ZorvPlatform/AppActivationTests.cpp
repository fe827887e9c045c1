/*
 * Checks that activating a process reaches its window through the window manager, and that the
 * owner of a session bus name can be found. The first test plays the window manager on an Xvfb
 * server, publishing a client list and then polling for the request sent to the root window. The
 * others cover the case with no display or bus, and a private bus on which the test itself takes a
 * name.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvPlatform/AppActivation.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace zorv::platform;

namespace {

// Creates the atom if the server does not know it yet (only_if_exists is 0) and waits for the
// reply, so each call is a full round trip. A failed request gives XCB_ATOM_NONE. The reply is
// allocated by xcb and has to be freed here.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

} // namespace

TEST(AppActivation, AsksTheWindowManagerToActivateTheProcesssWindow) {
    zorv::testing::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    // This connection plays the window manager: it lists one window in the client list and takes the
    // requests sent to the root window.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    // Client messages for the window manager are sent to the root window with these two masks, so
    // this connection receives them only after selecting them. X lets just one client hold the
    // redirect mask on a window, which is why the test needs a server without a window manager.
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 50, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const uint32_t pid = static_cast<uint32_t>(::getpid()); // a window names the process that made it
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, internAtom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, internAtom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                        1, &window);
    // The server handles one connection's requests in order, so once this reply is back the window
    // and both properties are in place for the activation, which looks from a connection of its
    // own.
    xcb_atom_t activeWindow = internAtom(c, "_NET_ACTIVE_WINDOW");
    xcb_flush(c);

    auto activation = makeAppActivation();
    EXPECT_FALSE(activation->activate(static_cast<int32_t>(pid) + 1)); // no window of that process
    EXPECT_TRUE(activation->activate(static_cast<int32_t>(pid)));

    bool asked = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!asked && std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (event == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // Events sent by another client have the top bit set. A client message is type 33 and
        // arrives as 161; masking with 0x7f gives 33 again.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            asked = message->type == activeWindow && message->window == window;
        }
        std::free(event);
    }
    EXPECT_TRUE(asked);
    xcb_disconnect(c);
}

TEST(AppActivation, WithoutADisplayOrABusNothingIsFoundOrActivated) {
    zorv::testing::ScopedEnvironment environment;
    environment.set("DISPLAY", std::nullopt);
    auto activation = makeAppActivation();
    EXPECT_FALSE(activation->activate(::getpid()));
    // On a private bus the name org.freedesktop.DBus does have an owner, the bus itself, so
    // finding none can be expected only without one.
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        EXPECT_FALSE(activation->sessionBusNameOwner("org.freedesktop.DBus"));
    }
}

TEST(AppActivationOnSessionBus, FindsTheProcessOwningAName) {
    if (std::getenv("ZORV_TEST_PRIVATE_BUS") == nullptr) {
        GTEST_SKIP() << "needs a private session bus";
    }
    auto activation = makeAppActivation();
    EXPECT_FALSE(activation->sessionBusNameOwner("com.vantorel.zorvtestapp"));
    // Text that is not a valid bus name has to give the same empty answer as a name nobody owns.
    EXPECT_FALSE(activation->sessionBusNameOwner("not a bus name"));

    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(connection, nullptr);
    GVariant* reply =
        g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", "com.vantorel.zorvtestapp", 4u),
                                    G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    // The name was requested over this process's own connection, so its owner must be this very
    // process. This also confirms the request, whose reply code is not looked at above.
    EXPECT_EQ(activation->sessionBusNameOwner("com.vantorel.zorvtestapp"), ::getpid());
    g_object_unref(connection);
}
