#pragma once

#include "ZorvPlatform/linux/DesktopEntryMatching.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace zorv::platform::x11 {

// One connection to the X server named by DISPLAY, with the EWMH atoms resolved.
class Session {
public:
    // None when DISPLAY is unset or the server cannot be reached.
    static std::unique_ptr<Session> open();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    xcb_connection_t* connection() const { return connection_; }
    xcb_ewmh_connection_t& ewmh() { return ewmh_; }
    xcb_window_t root() const { return root_; }
    int screen() const { return screen_; }

    // The window manager's client list (_NET_CLIENT_LIST) with each window's facts; all property
    // requests go out before the first reply is awaited.
    std::vector<desktop::ClientWindow> clientWindows();

    std::optional<xcb_window_t> activeWindow();

    // The process of each window: the X client that created it, as the server knows it through the
    // X-Resource extension. A window's own _NET_WM_PID is only a claim any client can make, so a
    // window whose claim differs from its owner names no process at all; one without a claim names
    // its owner. None where the server cannot say (a client from another machine, or a server
    // without the extension), and for every window when the server's process numbers are not this
    // program's (it runs in another process namespace: a sandbox, a container), where its number would
    // name some unrelated process here. All requests go out before the first reply is awaited.
    std::vector<std::optional<int32_t>> windowProcesses(const std::vector<xcb_window_t>& windows);

    // Whether the server's process numbers are this program's: what it reports for our own connection
    // (`reportedForSelf`, none when it could not say) is our own id.
    static bool sharesProcessNumbers(std::optional<int32_t> reportedForSelf, int32_t ownPID);

    // The rule above for one window: `claimed` is its _NET_WM_PID, `owner` its client's process.
    static std::optional<int32_t> confirmedProcess(std::optional<uint32_t> claimed, std::optional<int32_t> owner);

    // Waits for one round trip, so every request sent so far has reached the server: a server may
    // drop requests it has not read yet from a client that disconnects.
    void sync();

private:
    Session() = default;
    // The process the server reports for the client of each resource, without the namespace check.
    std::vector<std::optional<int32_t>> clientProcesses(const std::vector<uint32_t>& resources);

    xcb_connection_t* connection_ = nullptr;
    xcb_ewmh_connection_t ewmh_{};
    bool ewmhReady_ = false;
    bool resourcesReady_ = false;       // the server speaks X-Resource 1.2 or later
    bool sharesProcessNumbers_ = false; // and numbers processes as this program does
    int screen_ = 0;
    xcb_window_t root_ = 0;
};

// One session kept open from call to call, for a reader that asks the server something at every
// refresh: a new connection costs a handshake and the EWMH atoms each time. It is opened again when
// its connection has failed (the server went away) or DISPLAY names another server.
class KeptSession {
public:
    // Runs `use` with the open session, or with none when the server cannot be reached; one caller
    // at a time.
    template <typename Use> auto with(Use&& use) {
        std::lock_guard guard(mutex_);
        return use(current());
    }

private:
    Session* current(); // the caller holds mutex_

    std::mutex mutex_; // guards the two below
    std::unique_ptr<Session> session_;
    std::string display_; // DISPLAY when session_ was opened
};

// The window manager's client list with each window's facts (see `Session::clientWindows`), kept from
// call to call through a session of its own and read again only when the server says something it
// holds changed: the root's client list, or one of the properties read of a listed window. A window
// manager fills in a new window's properties a step at a time, so the call after a reading that followed
// a change reads once more. Opened again when its connection failed or DISPLAY names another server.
class ClientWindowWatch {
public:
    // Runs `use` with the list as it is now (none when the server cannot be reached) and whether this
    // call read it anew; one caller at a time.
    template <typename Use> auto with(Use&& use) {
        std::lock_guard guard(mutex_);
        const bool readNow = refresh(true);
        return use(session_ ? &windows_ : nullptr, readNow);
    }

    // Whether the server can be reached, without reading the list.
    bool reachable() {
        std::lock_guard guard(mutex_);
        refresh(false);
        return session_ != nullptr;
    }

private:
    // A first reading watches nothing, so a program that asks once (the tool) costs no more than one
    // reading; the server is asked to tell of changes from the second on. The caller holds mutex_.
    bool refresh(bool readList);
    bool heardChange() const; // reads every waiting event without waiting; the caller holds mutex_
    void watch(const std::vector<desktop::ClientWindow>& windows); // the caller holds mutex_

    std::mutex mutex_; // guards everything below
    std::unique_ptr<Session> session_;
    std::string display_; // DISPLAY when session_ was opened
    std::vector<desktop::ClientWindow> windows_;
    bool unread_ = true;     // windows_ was not read through session_ yet
    bool changed_ = false;   // a change was heard since the latest reading
    bool readAgain_ = false; // the latest reading followed a change, or was the first
    bool watching_ = false;  // the server tells session_ of changes
};

} // namespace zorv::platform::x11
