#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <sys/uio.h>
#include <thread>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xcbext.h>

namespace zorv::testing {

// A second X client that acts as the user through the XTEST extension (keys, buttons, pointer moves)
// and probes the server's grabs. Every call waits until the server has handled it.
class XTestClient {
public:
    XTestClient() : connection_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        symbols_ = xcb_key_symbols_alloc(connection_);
    }
    ~XTestClient() {
        xcb_key_symbols_free(symbols_);
        xcb_disconnect(connection_);
    }
    XTestClient(const XTestClient&) = delete;
    XTestClient& operator=(const XTestClient&) = delete;

    bool hasTestExtension() {
        auto* reply = xcb_query_extension_reply(connection_, xcb_query_extension(connection_, 5, "XTEST"), nullptr);
        const bool present = reply != nullptr && reply->present;
        std::free(reply);
        return present;
    }

    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        return code;
    }

    // Presses the keys in order and releases them in reverse.
    void type(std::initializer_list<xcb_keysym_t> chord) {
        // A release and a press at the same server millisecond read as auto-repeat.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        for (xcb_keysym_t key : chord) {
            fake(keyPress, keycode(key), 0, 0);
        }
        for (auto key = std::rbegin(chord); key != std::rend(chord); ++key) {
            fake(keyRelease, keycode(*key), 0, 0);
        }
    }

    void movePointer(std::int16_t x, std::int16_t y) { fake(motion, 0, x, y); }

    // A press and release of a pointer button (1 left, 3 right) where the pointer is.
    void click(std::uint8_t button) {
        fake(buttonPress, button, 0, 0);
        fake(buttonRelease, button, 0, 0);
    }

    // Whether this client could take the pointer or keyboard now: not while another client holds it.
    bool canGrabPointer() {
        auto* reply = xcb_grab_pointer_reply(connection_,
                                             xcb_grab_pointer(connection_, 0, root_, XCB_EVENT_MASK_BUTTON_PRESS,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                              XCB_NONE, XCB_CURRENT_TIME),
                                             nullptr);
        const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (granted) {
            xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
            sync();
        }
        return granted;
    }
    bool canGrabKeyboard() {
        auto* reply = xcb_grab_keyboard_reply(
            connection_,
            xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        if (granted) {
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
            sync();
        }
        return granted;
    }

private:
    static constexpr std::uint8_t keyPress = 2;
    static constexpr std::uint8_t keyRelease = 3;
    static constexpr std::uint8_t buttonPress = 4;
    static constexpr std::uint8_t buttonRelease = 5;
    static constexpr std::uint8_t motion = 6;

    // XTEST FakeInput: one key, button or absolute pointer move, as if done by hand.
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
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
        request.type = type;
        request.detail = detail;
        request.root = type == motion ? root_ : XCB_NONE;
        request.rootX = x;
        request.rootY = y;
        iovec parts[4]{};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof(request);
        xcb_protocol_request_t protocol{2, &xtest, 2, 1};
        xcb_send_request(connection_, 0, parts + 2, &protocol);
        sync();
    }

    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_key_symbols_t* symbols_ = nullptr;
};

} // namespace zorv::testing
