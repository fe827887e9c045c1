#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How the programs' key codes and modifier bits become X11 keysyms and modifier masks.
namespace zorv::platform::x11 {

using Keysym = std::uint32_t;

// The keysym of a virtual key code (40 → k, 7 → x); none for a code without one here.
std::optional<Keysym> keysymForKeyCode(std::uint32_t keyCode);

// Which X modifier bits the Super, Alt and Num Lock keys set on this server.
struct ModifierMasks {
    std::uint16_t super = 0x40;   // Mod4 on most servers
    std::uint16_t alt = 0x08;     // Mod1
    std::uint16_t numLock = 0x10; // Mod2

    bool operator==(const ModifierMasks&) const = default;
};

// Reads the server's modifier mapping: for each of the eight modifiers (Shift, Lock, Control,
// Mod1 … Mod5) the keysyms of the keys bound to it. A key found on no modifier keeps its usual bit.
ModifierMasks modifierMasks(const std::array<std::vector<Keysym>, 8>& keysymsByModifier);

// The X modifier mask for the programs' modifier bits; none when a bit has no X counterpart.
std::optional<std::uint16_t> xModifiers(std::uint32_t modifiers, const ModifierMasks& masks);

// The combinations one hot key is grabbed with, so it still works with Caps Lock or Num Lock on.
std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers, const ModifierMasks& masks);

// The part of a key event's state that decides which hot key it is: the modifier keys without the
// lock modifiers and without the pointer buttons.
std::uint16_t significantModifiers(std::uint16_t state, const ModifierMasks& masks);

} // namespace zorv::platform::x11
