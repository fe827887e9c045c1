/*
 * Checks that an observer of the active window reports the process behind it. Child processes own
 * the windows, so each window leads to a different pid, and the test plays the window manager by
 * writing the active window on the root. Reports are gathered while the test turns the GLib main
 * loop itself, so nothing can be expected before pumpUntil has run. The children, the observer and
 * the test's own writes all reach the same server through DISPLAY.
 */
#include "Support/ProcessTreeSupport.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvPlatform/FrontmostApplication.hpp"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

using namespace zorv::platform;
using zorv::testing::XvfbServer;

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// A child process with one top-level window of its own whose _NET_WM_PID names it; it waits until
// it is killed.
class WindowOwner {
public:
    // Returns once the child has sent its window id through the pipe, by which time the window is
    // mapped and carries its pid. If anything fails, window() stays 0, which the test checks
    // before going on.
    WindowOwner() {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            run(ready[1]);
        }
        ::close(ready[1]);
        // The parent has closed its own write end, so a child that exits early gives end of file
        // here and not an endless wait.
        if (::read(ready[0], &window_, sizeof(window_)) != sizeof(window_)) {
            window_ = 0;
        }
        ::close(ready[0]);
    }
    ~WindowOwner() {
        // After a failed pipe or fork pid_ is -1, and kill with -1 would signal every process the
        // user may signal.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and reap the same child twice.
    WindowOwner(const WindowOwner&) = delete;
    WindowOwner& operator=(const WindowOwner&) = delete;

    pid_t pid() const { return pid_; }
    xcb_window_t window() const { return window_; }

private:
    // Runs only in the child and must not return, or the child would carry on with the parent's
    // test.
    [[noreturn]] static void run(int readyFd) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            ::_exit(1);
        }
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_window_t window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 40, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        uint32_t pid = static_cast<uint32_t>(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, window);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // round trip: all is applied
        if (::write(readyFd, &window, sizeof(window)) != sizeof(window)) {
            ::_exit(1);
        }
        ::close(readyFd);
        // The connection has to stay open, as the server destroys a client's windows when it
        // disconnects.
        while (true) {
            ::pause();
        }
    }

    pid_t pid_ = -1;
    xcb_window_t window_ = 0;
};

// Sets the root window's _NET_ACTIVE_WINDOW, as a window manager does when it activates a window.
void setActiveWindow(xcb_window_t window) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &window);
    // Waits for a reply so that the server has handled the change before the connection closes and
    // the function returns.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Turns the main loop until `reports` has `count` entries (or two seconds have passed).
bool pumpUntil(const std::vector<std::optional<std::int32_t>>& reports, std::size_t count) {
    return zorv::testing::waitUntil([&] {
        // FALSE keeps each turn from blocking, so the loop ends when no source is ready and the
        // count is looked at again.
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        return reports.size() >= count;
    });
}

} // namespace

TEST(FrontmostApplication, EachChangeOfTheActiveWindowIsToldWithItsProcess) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    // Both children are forked before the observer is made, so neither inherits anything it opens.
    WindowOwner first;
    WindowOwner second;
    ASSERT_NE(first.window(), 0u);
    ASSERT_NE(second.window(), 0u);

    // Declared before the observer because the callback holds a reference to it and must not
    // outlive it.
    std::vector<std::optional<std::int32_t>> reports;
    auto observer = observeFrontmostApplication([&](std::optional<std::int32_t> pid) { reports.push_back(pid); });
    ASSERT_NE(observer, nullptr);

    setActiveWindow(first.window());
    ASSERT_TRUE(pumpUntil(reports, 1));
    EXPECT_EQ(reports[0], first.pid());

    setActiveWindow(first.window()); // set again to the same window: no change to tell
    setActiveWindow(second.window());
    // Had the repeated write been told, reports[1] would hold the first pid and the next check
    // would fail.
    ASSERT_TRUE(pumpUntil(reports, 2));
    EXPECT_EQ(reports[1], second.pid());

    // No active window is a change too: it adds an entry without a pid.
    setActiveWindow(XCB_WINDOW_NONE);
    ASSERT_TRUE(pumpUntil(reports, 3));
    EXPECT_EQ(reports[2], std::nullopt);

    setActiveWindow(first.window());
    ASSERT_TRUE(pumpUntil(reports, 4));
    // The wait accepts four or more entries, so the exact count is checked to rule out extra
    // reports.
    EXPECT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[3], first.pid());

    // Released, it tells nothing more.
    observer.reset();
    setActiveWindow(second.window());
    // Stops at the first turn that dispatches nothing, and after 20 turns at the latest.
    for (int turn = 0; turn < 20 && g_main_context_iteration(nullptr, FALSE); ++turn) {
    }
    EXPECT_EQ(reports.size(), 4u);
}

TEST(FrontmostApplication, WithoutADisplayNothingIsObserved) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    EXPECT_EQ(observeFrontmostApplication([](std::optional<std::int32_t>) {}), nullptr);
    // Tells a variable that was unset from one that was empty, so an unset DISPLAY is not put back
    // as an empty one.
    if (display != nullptr) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    }
}
