#include "Support/XvfbServer.hpp"
#include "ZorvPlatform/HotKeys.hpp"
#include "ZorvPlatform/linux/HotKeyMapping.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/uio.h>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xcbext.h>

using namespace zorv::platform;
using zorv::testing::XvfbServer;

namespace {

constexpr std::uint32_t optionCommand = hotkeys::commandModifier | hotkeys::optionModifier;
constexpr std::uint32_t keyK = 40;

} // namespace

TEST(HotKeyMapping, KeyCodesBecomeKeysyms) {
    const std::pair<std::uint32_t, std::optional<x11::Keysym>> cases[] = {
        {40, 'k'}, {7, 'x'},      {0, 'a'},           {29, '0'},           {36, 0xff0d},
        {49, ' '}, {122, 0xffbe}, {10, std::nullopt}, {200, std::nullopt},
    };
    for (const auto& [keyCode, keysym] : cases) {
        EXPECT_EQ(x11::keysymForKeyCode(keyCode), keysym) << keyCode;
    }
}

TEST(HotKeyMapping, ModifiersFollowTheServersMapping) {
    const x11::ModifierMasks usual;
    EXPECT_EQ(x11::xModifiers(optionCommand, usual), std::uint16_t{0x40 | 0x08});
    EXPECT_EQ(x11::xModifiers(hotkeys::commandModifier | hotkeys::shiftModifier, usual), std::uint16_t{0x40 | 0x01});
    EXPECT_EQ(x11::xModifiers(0, usual), std::uint16_t{0});
    EXPECT_EQ(x11::xModifiers(4096, usual), std::nullopt); // control: no such bit here
    EXPECT_EQ(x11::xModifiers(optionCommand | 1024, usual), std::nullopt);

    // A server with Super on Mod3, Alt on Mod1 and Num Lock on Mod5; Meta is no Alt.
    std::array<std::vector<x11::Keysym>, 8> mapping;
    mapping[3] = {0xffe7, 0xffe9}; // Meta_L, Alt_L
    mapping[5] = {0xffec};         // Super_R
    mapping[7] = {0xff7f};         // Num_Lock
    const auto masks = x11::modifierMasks(mapping);
    EXPECT_EQ(masks, (x11::ModifierMasks{0x20, 0x08, 0x80}));
    EXPECT_EQ(x11::modifierMasks({}), usual);

    EXPECT_EQ(x11::lockVariants(0x28, masks), (std::vector<std::uint16_t>{0x28, 0x2a, 0xa8, 0xaa}));
    // Lock, Num Lock and pointer buttons do not change which hot key a press is.
    EXPECT_EQ(x11::significantModifiers(0x28 | 0x02 | 0x80 | 0x100, masks), 0x28);
}

namespace {

// A second X client: holds grabs of its own and types through the XTEST extension, as a user would.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
    ~OtherClient() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // Whether this client can grab the key itself: not while another client holds it.
    bool canGrab(xcb_keycode_t keycode, std::uint16_t modifiers) {
        xcb_generic_error_t* error =
            xcb_request_check(connection_, xcb_grab_key_checked(connection_, 0, root_, modifiers, keycode,
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        if (error != nullptr) {
            std::free(error);
            return false;
        }
        xcb_ungrab_key(connection_, keycode, root_, modifiers);
        sync();
        return true;
    }

    void grab(xcb_keycode_t keycode, std::uint16_t modifiers) {
        xcb_grab_key(connection_, 0, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        sync();
    }

    bool hasTestExtension() {
        auto* reply = xcb_query_extension_reply(connection_, xcb_query_extension(connection_, 5, "XTEST"), nullptr);
        const bool present = reply != nullptr && reply->present;
        std::free(reply);
        return present;
    }

    // XTEST FakeInput: a key press (2) or release (3) of one keycode, as if typed.
    void fakeKey(bool press, xcb_keycode_t keycode) {
        static xcb_extension_t xtest = {"XTEST", 0};
        struct {
            std::uint8_t majorOpcode, minorOpcode;
            std::uint16_t length;
            std::uint8_t type, detail;
            std::uint8_t pad0[2];
            std::uint32_t time;
            xcb_window_t root;
            std::uint8_t pad1[8];
            std::int16_t rootX, rootY;
            std::uint8_t pad2[7];
            std::uint8_t deviceId;
        } request{};
        static_assert(sizeof(request) == 36);
        request.type = press ? 2 : 3;
        request.detail = keycode;
        request.root = XCB_NONE;
        iovec parts[4]{};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof(request);
        xcb_protocol_request_t protocol{2, &xtest, 2, 1};
        xcb_send_request(connection_, 0, parts + 2, &protocol);
        sync();
    }

    void type(std::initializer_list<xcb_keycode_t> chord) {
        // A release and a press of one key at the same server millisecond read as auto-repeat, as
        // they would from a real keyboard; let the server's clock move on before a new chord.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        for (xcb_keycode_t key : chord) {
            fakeKey(true, key);
        }
        for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) {
            fakeKey(false, *key);
        }
    }

private:
    // Waits until the server has handled everything sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;
};

// Turns the default main context until `done` or the time-out.
bool turnMainLoopUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return done();
}

} // namespace

TEST(X11HotKeys, GrabsTheKeyDeliversPressesOnTheMainLoopAndReleasesIt) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    auto hotKeys = makeHotKeys();
    OtherClient other;
    const xcb_keycode_t k = other.keycode('k');
    const xcb_keycode_t superKey = other.keycode(0xffeb);
    const xcb_keycode_t altKey = other.keycode(0xffe9);
    const xcb_keycode_t numLock = other.keycode(0xff7f);
    ASSERT_NE(k, 0);
    ASSERT_TRUE(other.canGrab(k, 0x48)); // Super (Mod4) + Alt (Mod1) is free before we take it

    std::vector<std::optional<HotKeyIdentity>> presses;
    ASSERT_TRUE(hotKeys->installHandler([&](const auto& pressed) {
        presses.push_back(pressed);
        return HotKeyEventStatus::handled;
    }));
    const auto reference = hotKeys->registerHotKey(keyK, optionCommand, {0x5A4F5256, 1});
    ASSERT_TRUE(reference);
    // Held by us now, with and without Caps Lock and Num Lock, but not without a modifier.
    for (std::uint16_t variant : {0x48, 0x4a, 0x58, 0x5a}) {
        EXPECT_FALSE(other.canGrab(k, variant)) << variant;
    }
    EXPECT_TRUE(other.canGrab(k, 0x40));

    ASSERT_TRUE(other.hasTestExtension());
    ASSERT_NE(superKey, 0);
    ASSERT_NE(altKey, 0);
    ASSERT_NE(numLock, 0);
    other.type({superKey, altKey, k});
    ASSERT_TRUE(turnMainLoopUntil([&] { return presses.size() == 1; }));
    EXPECT_EQ(presses[0], (HotKeyIdentity{0x5A4F5256, 1}));

    // With Num Lock on, the same chord still counts; K alone or with one modifier does nothing. The
    // X server delivers events in order, so once the chord typed after them has arrived, so has
    // anything they could have caused.
    other.type({numLock});
    other.type({superKey, altKey, k});
    ASSERT_TRUE(turnMainLoopUntil([&] { return presses.size() == 2; }));
    other.type({numLock});
    other.type({k});
    other.type({superKey, k});
    other.type({superKey, altKey, k});
    ASSERT_TRUE(turnMainLoopUntil([&] { return presses.size() >= 3; }));
    EXPECT_EQ(presses.size(), 3u);

    // Held past the keyboard's auto-repeat delay, the chord still counts once.
    for (xcb_keycode_t key : {superKey, altKey, k}) {
        other.fakeKey(true, key);
    }
    turnMainLoopUntil([] { return false; }, std::chrono::milliseconds(900));
    for (xcb_keycode_t key : {k, altKey, superKey}) {
        other.fakeKey(false, key);
    }
    other.type({superKey, altKey, k});
    ASSERT_TRUE(turnMainLoopUntil([&] { return presses.size() >= 5; }));
    EXPECT_EQ(presses.size(), 5u);

    hotKeys->unregisterHotKey(*reference);
    for (std::uint16_t variant : {0x48, 0x4a, 0x58, 0x5a}) {
        EXPECT_TRUE(other.canGrab(k, variant)) << variant;
    }
}

TEST(X11HotKeys, AKeyAnotherProgramHoldsIsRefused) {
    XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    OtherClient holder, observer;
    holder.grab(holder.keycode('x'), 0x48);
    auto hotKeys = makeHotKeys();
    EXPECT_FALSE(hotKeys->registerHotKey(7, optionCommand, {1, 1}));
    // Our failed attempt left the other program's grab in place.
    EXPECT_FALSE(observer.canGrab(observer.keycode('x'), 0x48));
    EXPECT_TRUE(hotKeys->registerHotKey(keyK, optionCommand, {1, 2}));
    EXPECT_FALSE(hotKeys->registerHotKey(10, optionCommand, {1, 3})); // a key code without a keysym
}

TEST(X11HotKeys, WithoutADisplayEveryRegistrationIsRefused) {
    const char* saved = std::getenv("DISPLAY");
    std::string previous = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    auto hotKeys = makeHotKeys();
    EXPECT_FALSE(hotKeys->registerHotKey(keyK, optionCommand, {1, 1}));
    if (saved != nullptr) {
        ::setenv("DISPLAY", previous.c_str(), 1);
    }
}
