/*
 * Checks how a screen point with y counted upwards becomes the window under it. Selection is tried
 * first on hand-built lists that run front to back, then the coordinate flip is tried with a fixed
 * list of screens and windows, and last the whole path runs against a virtual X server. Each
 * target carries its frame twice, in y-up and in y-down coordinates, and the primary screen's
 * height links the two.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvKillCore/Services/WindowTargetingService.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace zorv;
using platform::WindowListEntry;
using platform::WindowRect;

namespace {

// The defaults describe a window that selection accepts: level 0, a positive owner and both names
// filled in. A test then spoils one trait at a time.
WindowListEntry window(std::uint32_t number, WindowRect bounds, std::int64_t owner = 77) {
    WindowListEntry entry;
    entry.layer = 0;
    entry.ownerPID = owner;
    entry.bounds = bounds;
    entry.number = number;
    entry.ownerName = "Owner";
    entry.name = "Title";
    return entry;
}

// Takes the entry by value, so the change lands on a copy. The change must take its argument by
// reference, or its edit would be lost.
WindowListEntry with(WindowListEntry entry, auto change) {
    change(entry);
    return entry;
}

// A window list handed over whole, for the steps around the selection.
class FixedWindowList : public platform::WindowList {
public:
    std::vector<WindowRect> screens;
    std::optional<WindowRect> main;
    // Front-most window first, the order selection relies on.
    std::optional<std::vector<WindowListEntry>> windows;

    std::vector<WindowRect> screenFrames() override { return screens; }
    std::optional<WindowRect> mainScreenFrame() override { return main; }
    std::optional<std::vector<WindowListEntry>> onScreenWindows() override { return windows; }
};

} // namespace

TEST(WindowTargetingService, SelectsTheFrontMostOrdinaryWindowUnderThePoint) {
    // Covers the probed point (100, 100), so the window behind is the answer whenever the front
    // one is turned down.
    const WindowRect big{0, 0, 500, 500};
    const WindowListEntry behind = window(1, big);
    struct Case {
        const char* what;
        std::vector<WindowListEntry> windows;
        std::optional<std::uint32_t> found;
    };
    // Most rows alter one trait of front window 2: an answer of 2 means it was accepted, 1 that
    // selection passed over it to the window behind. The small windows start at 90, so the 29 wide
    // one spans 90 to 119 and still covers x = 100; only its size rules it out. Right and bottom
    // edges are exclusive: width 100 from 0 misses x = 100, width 101 holds it.
    const std::vector<Case> cases = {
        {"front-most wins", {window(2, big), behind}, 2},
        {"transparent", {with(window(2, big), [](auto& w) { w.alpha = 0.0; }), behind}, 1},
        {"alpha 0.01", {with(window(2, big), [](auto& w) { w.alpha = 0.01; }), behind}, 1},
        {"alpha 0.02", {with(window(2, big), [](auto& w) { w.alpha = 0.02; }), behind}, 2},
        {"exactly 30 x 24", {window(2, {90, 90, 30, 24}), behind}, 2},
        {"29 wide", {window(2, {90, 90, 29, 200}), behind}, 1},
        {"23 high", {window(2, {90, 90, 200, 23}), behind}, 1},
        {"ignored owner", {window(2, big, 4242), behind}, 1},
        {"panel level", {with(window(2, big), [](auto& w) { w.layer = 20; }), behind}, 1},
        {"no level", {with(window(2, big), [](auto& w) { w.layer.reset(); }), behind}, 1},
        {"no owner", {with(window(2, big), [](auto& w) { w.ownerPID.reset(); }), behind}, 1},
        {"owner 0", {window(2, big, 0), behind}, 1},
        {"owner -1", {window(2, big, -1), behind}, 1},
        {"owner beyond 32 bits", {window(2, big, 4294967296), behind}, 1},
        {"no bounds", {with(window(2, big), [](auto& w) { w.bounds.reset(); }), behind}, 1},
        {"point on the right edge", {window(2, {0, 0, 100, 100}), behind}, 1},
        {"point just inside", {window(2, {0, 0, 101, 101}), behind}, 2},
        {"nothing under the point", {window(2, {200, 200, 50, 50})}, std::nullopt},
        {"empty list", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The point is already in y-down coordinates here. The height 1000 serves the y-up frame
        // of the result and has no part in which window is chosen.
        const auto target = WindowTargetingService::selectWindow(c.windows, {100, 100}, {4242}, 1000);
        EXPECT_EQ(target ? std::optional<std::uint32_t>(target->windowID) : std::nullopt, c.found) << c.what;
    }
}

TEST(WindowTargetingService, FillsTheTargetFromTheWindow) {
    // A window without a class name is named by its process (here the test's own), never "PID <pid>".
    const std::int32_t self = ::getpid();
    // All optional labels are removed but the owner and bounds stay, as selection refuses a window
    // without them.
    auto nameless = with(window(0, {100, 50, 400, 300}, self), [](auto& w) {
        w.ownerName.reset();
        w.name.reset();
        w.number.reset();
    });
    const auto target = WindowTargetingService::selectWindow({nameless}, {150, 100}, {}, 1000);
    ASSERT_TRUE(target.has_value());
    // Read from the running executable, so the expectation holds whatever the test binary is
    // called.
    const std::string ownName = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // A missing number becomes 0 and a missing title an empty string. The y-up frame starts at
    // 1000 - 50 - 300 = 650, the height less the window's top and its own height.
    EXPECT_EQ(*target, (ScreenWindowTarget{0, self, ownName, "", {100, 650, 400, 300}, {100, 50, 400, 300}}));
    // An owner that is gone by now keeps its number as its name.
    EXPECT_EQ(WindowTargetingService::processName(2147483600), "PID 2147483600");
}

TEST(WindowTargetingService, FlipsCoordinatesAroundThePrimaryScreen) {
    // A second screen above the primary one: its points have y above H with y upwards and a negative
    // y with y downwards.
    FixedWindowList list;
    // The primary screen is the one with its origin at (0, 0), not the first in the list. The main
    // screen is set to the other one, 900 high, so a result of 1000 shows that the origin decides.
    list.screens = {{0, -900, 1440, 900}, {0, 0, 1920, 1000}};
    list.main = WindowRect{0, -900, 1440, 900};
    list.windows = std::vector<WindowListEntry>{window(5, {100, -800, 400, 300}), window(6, {100, 50, 400, 300})};

    EXPECT_EQ(WindowTargetingService::primaryScreenHeight(list.screens, list.main), 1000);
    // A point flips as height minus y: 1000 - 1500 = -500. A rectangle must also give up its own
    // height, because its origin moves from the top edge to the bottom one.
    EXPECT_EQ(WindowTargetingService::quartzPoint({200, 1500}, 1000), (ScreenPoint{200, -500}));
    EXPECT_EQ(WindowTargetingService::cocoaFrame({100, 50, 400, 300}, 1000), (ScreenRect{100, 650, 400, 300}));

    // y = 1600 flips to -600, inside window 5, which spans -800 to -500. Its y-up origin is 1000 +
    // 800 - 300 = 1500.
    const auto upper = WindowTargetingService::windowTarget({200, 1600}, {}, list);
    ASSERT_TRUE(upper.has_value());
    EXPECT_EQ(upper->windowID, 5u);
    EXPECT_EQ(upper->cocoaFrame, (ScreenRect{100, 1500, 400, 300}));
    // y = 800 flips to 200, inside window 6, which spans 50 to 350.
    const auto lower = WindowTargetingService::windowTarget({200, 800}, {}, list);
    ASSERT_TRUE(lower.has_value());
    EXPECT_EQ(lower->windowID, 6u);

    // No screen at the origin: the main screen's height links the two systems.
    EXPECT_EQ(WindowTargetingService::primaryScreenHeight({{10, 0, 800, 600}}, WindowRect{10, 0, 800, 600}), 600);
    EXPECT_EQ(WindowTargetingService::primaryScreenHeight({}, std::nullopt), std::nullopt);
    // The windows stay in the list, so the empty answer comes from the missing screen height
    // alone.
    list.screens.clear();
    list.main.reset();
    EXPECT_EQ(WindowTargetingService::windowTarget({200, 800}, {}, list), std::nullopt);
}

TEST(WindowTargetingService, WithoutADisplayFindsNothing) {
    zorv::testing::ScopedEnvironment environment;
    // With no list passed in, the service must look for a display itself, and finding none has to
    // give an empty answer.
    environment.set("DISPLAY", std::nullopt);
    EXPECT_EQ(WindowTargetingService::windowTarget({10, 10}, {}), std::nullopt);
}

namespace {

// Waits for the server's reply. The 0 asks for the atom to be created if it does not exist yet.
// The reply belongs to the caller and must be freed; a failed request gives a null reply and
// XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// A top-level window of this process, mapped at a fixed place, as a toolkit would describe it.
xcb_window_t createWindow(xcb_connection_t* c, int16_t x, int16_t y, uint16_t width, uint16_t height,
                          const std::string& title, std::optional<uint32_t> opacity = std::nullopt) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t id = xcb_generate_id(c);
    // The border width is 0, so the size given here is the window's whole extent.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, screen->root, x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    // WM_CLASS holds two strings, instance then class, each ended by a zero byte. The zeros are
    // appended as characters because a zero inside a literal would cut the string short.
    const std::string wmClass = std::string("zorv-test") + '\0' + "ZorvTest" + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(wmClass.size()), wmClass.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                        static_cast<uint32_t>(title.size()), title.data());
    // Without a value the property is left off altogether, which differs from setting it to 0,
    // fully transparent.
    if (opacity) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, atom(c, "_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 32, 1,
                            &*opacity);
    }
    xcb_map_window(c, id);
    return id;
}

} // namespace

TEST(WindowTargetingService, FindsATestWindowOnAVirtualDisplay) {
    zorv::testing::XvfbServer server; // 640 x 480
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    // A null name makes xcb read DISPLAY, so the virtual server has to be up before this line.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    const xcb_window_t target = createWindow(c, 100, 80, 200, 150, "Target window");
    // An invisible window in front of it, as a compositor's overlay might be.
    const xcb_window_t veil = createWindow(c, 0, 0, 640, 480, "Veil", 0u);
    // Stand in for the window manager: the stacking list runs bottom to top.
    const xcb_window_t stacking[] = {target, veil};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW,
                        32, 2, stacking);
    // The server handles one connection's requests in order, so this reply proves the earlier ones
    // were carried out before another connection looks.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // everything has reached the server

    // The centre of the window, (200, 155) from the top, is 480 - 155 = 325 from the bottom.
    const auto found = WindowTargetingService::windowTarget({200, 325}, {});
    ASSERT_TRUE(found.has_value());
    // The y-up origin is 480 - 80 - 150 = 250, and the owner's name is the class half of WM_CLASS.
    EXPECT_EQ(*found, (ScreenWindowTarget{
                          target, ::getpid(), "ZorvTest", "Target window", {100, 250, 200, 150}, {100, 80, 200, 150}}));

    // Both windows carry this process's id, so ignoring it leaves no candidate.
    EXPECT_EQ(WindowTargetingService::windowTarget({200, 325}, {::getpid()}), std::nullopt);
    EXPECT_EQ(WindowTargetingService::windowTarget({500, 50}, {}), std::nullopt); // only the veil there
    xcb_disconnect(c);
}
