#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Finding a running program by its well-known name on the session bus, and bringing a running
// program's window forward. Starting programs is the app launcher's part.
namespace zorv::platform {

class AppActivation {
public:
    virtual ~AppActivation() = default;

    // None when `name` has no owner on the session bus or there is no bus; otherwise the owner's
    // process id, 0 when the bus does not tell it.
    virtual std::optional<std::int32_t> sessionBusNameOwner(const std::string& name) = 0;

    // Asks the window manager to activate the process's window (EWMH _NET_ACTIVE_WINDOW; a task-bar
    // window first). False without a display or when the process shows no window.
    virtual bool activate(std::int32_t pid) = 0;
};

// Session bus through GIO, windows through X11.
std::shared_ptr<AppActivation> makeAppActivation();

} // namespace zorv::platform
