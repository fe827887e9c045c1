#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// System-wide keyboard shortcuts: a key with modifiers that this program holds whichever window has
// the keyboard. Every call is made on the main thread, and presses are handled on the main loop (the
// GLib default main context, which Qt's event loop also runs).
namespace zorv::platform {

// Keys are named by the keyboard's virtual key codes as the programs store them (0 is A, 7 is X,
// 40 is K, 36 is Return, 49 is Space, ...); modifiers by these bits.
namespace hotkeys {
inline constexpr std::uint32_t commandModifier = 256; // the Super (logo) key on X11
inline constexpr std::uint32_t shiftModifier = 512;
inline constexpr std::uint32_t optionModifier = 2048; // Alt on X11
} // namespace hotkeys

// What a registration is known by when its key is pressed: a four-character owner code (its first
// character in the most significant byte) and the owner's number for it.
struct HotKeyIdentity {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;

    bool operator==(const HotKeyIdentity&) const = default;
};

enum class HotKeyEventStatus { handled, notHandled };

class HotKeys {
public:
    using Reference = std::uint64_t;
    using HandlerReference = std::uint64_t;
    // Called on the main loop for each press of a registered key with the identity given at
    // registration (none when the press cannot be read). Handlers are asked newest first; one that
    // answers `notHandled` lets the next one see the press.
    using Handler = std::function<HotKeyEventStatus(const std::optional<HotKeyIdentity>& pressed)>;

    virtual ~HotKeys() = default;

    // None when no handler can be installed (no display).
    virtual std::optional<HandlerReference> installHandler(Handler handler) = 0;
    virtual void removeHandler(HandlerReference handler) = 0;

    // Takes the key system-wide. None when it is refused: a key code or modifier this system cannot
    // express, a key another program already holds, or no display.
    virtual std::optional<Reference> registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                    HotKeyIdentity identity) = 0;
    // Gives the key back; an unknown reference changes nothing.
    virtual void unregisterHotKey(Reference hotKey) = 0;

    // Runs `task` on the main loop later, never inside the current call.
    virtual void post(std::function<void()> task) = 0;
};

// X11 key grabs on the root window (with the Caps Lock and Num Lock variants of each), read through
// the program's own connection to the display named by DISPLAY. Without a display every registration
// is refused.
std::shared_ptr<HotKeys> makeHotKeys();

} // namespace zorv::platform
