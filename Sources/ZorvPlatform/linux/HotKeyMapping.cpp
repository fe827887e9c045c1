/*
 * Translates hot keys from virtual key codes and modifier flags to X11 keysyms and modifier bits,
 * and reduces X11 states for comparison. The masks come first: `modifierMasks` finds which
 * modifier bits carry super, alt and Num Lock in the given mapping, and the other modifier
 * functions take its result. The same masks must be used throughout, since `significantModifiers`
 * strips exactly the lock bits that `lockVariants` adds. No state is kept here.
 */
#include "ZorvPlatform/linux/HotKeyMapping.hpp"

#include "ZorvPlatform/HotKeys.hpp"

#include <algorithm>
#include <utility>

namespace zorv::platform::x11 {
namespace {

constexpr std::uint16_t shiftMask = 0x01;
constexpr std::uint16_t lockMask = 0x02;
// The low eight bits of an X state are Shift, Lock, Control and Mod1 to Mod5; pointer buttons are
// reported above them.
constexpr std::uint16_t allModifiersMask = 0xff;

// Keysyms of the keys we look for on the modifier mapping.
constexpr Keysym superLeft = 0xffeb, superRight = 0xffec;
constexpr Keysym altLeft = 0xffe9, altRight = 0xffea;
constexpr Keysym numLockKey = 0xff7f;

// Virtual key code → keysym for the US layout's keys (letters as their lower-case keysym).
constexpr std::pair<std::uint32_t, Keysym> keyTable[] = {
    {0x00, 'a'},    {0x01, 's'}, {0x02, 'd'},  {0x03, 'f'}, {0x04, 'h'}, {0x05, 'g'},  {0x06, 'z'},
    {0x07, 'x'},    {0x08, 'c'}, {0x09, 'v'},  {0x0B, 'b'}, {0x0C, 'q'}, {0x0D, 'w'},  {0x0E, 'e'},
    {0x0F, 'r'},    {0x10, 'y'}, {0x11, 't'},  {0x12, '1'}, {0x13, '2'}, {0x14, '3'},  {0x15, '4'},
    {0x16, '6'},    {0x17, '5'}, {0x18, '='},  {0x19, '9'}, {0x1A, '7'}, {0x1B, '-'},  {0x1C, '8'},
    {0x1D, '0'},    {0x1E, ']'}, {0x1F, 'o'},  {0x20, 'u'}, {0x21, '['}, {0x22, 'i'},  {0x23, 'p'},
    {0x25, 'l'},    {0x26, 'j'}, {0x27, '\''}, {0x28, 'k'}, {0x29, ';'}, {0x2A, '\\'}, {0x2B, ','},
    {0x2C, '/'},    {0x2D, 'n'}, {0x2E, 'm'},  {0x2F, '.'}, {0x31, ' '}, {0x32, '`'},  {0x24, 0xff0d}, // Return
    {0x30, 0xff09},                                                                                    // Tab
    {0x33, 0xff08}, // Delete (backspace)
    {0x35, 0xff1b}, // Escape
    {0x75, 0xffff}, // forward Delete
    {0x73, 0xff50}, // Home
    {0x77, 0xff57}, // End
    {0x74, 0xff55}, // Page Up
    {0x79, 0xff56}, // Page Down
    {0x7B, 0xff51}, // Left
    {0x7E, 0xff52}, // Up
    {0x7C, 0xff53}, // Right
    {0x7D, 0xff54}, // Down
    {0x7A, 0xffbe}, // F1
    {0x78, 0xffbf}, // F2
    {0x63, 0xffc0}, // F3
    {0x76, 0xffc1}, // F4
    {0x60, 0xffc2}, // F5
    {0x61, 0xffc3}, // F6
    {0x62, 0xffc4}, // F7
    {0x64, 0xffc5}, // F8
    {0x65, 0xffc6}, // F9
    {0x6D, 0xffc7}, // F10
    {0x67, 0xffc8}, // F11
    {0x6F, 0xffc9}, // F12
};

// Gives the bit of the lowest such modifier that carries one of the `wanted` keysyms. A modifier's
// index is also its bit position, so a match at index 6 (Mod4) gives 1 << 6 = 0x40.
std::optional<std::uint16_t> modifierHolding(const std::array<std::vector<Keysym>, 8>& keysymsByModifier,
                                             std::initializer_list<Keysym> wanted) {
    // Only Mod1 … Mod5 (indices 3 to 7) can stand for these keys.
    for (std::size_t index = 3; index < keysymsByModifier.size(); ++index) {
        for (Keysym keysym : keysymsByModifier[index]) {
            if (std::find(wanted.begin(), wanted.end(), keysym) != wanted.end()) {
                return static_cast<std::uint16_t>(1u << index);
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Key code 0 is a real key ('a'), so a missing entry is told by none and not by a zero.
std::optional<Keysym> keysymForKeyCode(std::uint32_t keyCode) {
    for (const auto& [code, keysym] : keyTable) {
        if (code == keyCode) {
            return keysym;
        }
    }
    return std::nullopt;
}

ModifierMasks modifierMasks(const std::array<std::vector<Keysym>, 8>& keysymsByModifier) {
    ModifierMasks masks;
    // A key that is on no modifier leaves the mask at the default `ModifierMasks` gives it.
    masks.super = modifierHolding(keysymsByModifier, {superLeft, superRight}).value_or(masks.super);
    masks.alt = modifierHolding(keysymsByModifier, {altLeft, altRight}).value_or(masks.alt);
    masks.numLock = modifierHolding(keysymsByModifier, {numLockKey}).value_or(masks.numLock);
    return masks;
}

std::optional<std::uint16_t> xModifiers(std::uint32_t modifiers, const ModifierMasks& masks) {
    std::uint16_t result = 0;
    if (modifiers & hotkeys::commandModifier) {
        result |= masks.super;
    }
    if (modifiers & hotkeys::shiftModifier) {
        result |= shiftMask;
    }
    if (modifiers & hotkeys::optionModifier) {
        result |= masks.alt;
    }
    constexpr std::uint32_t known = hotkeys::commandModifier | hotkeys::shiftModifier | hotkeys::optionModifier;
    // A flag with no translation refuses the whole combination, since dropping it would yield a
    // different, broader hot key. Zero is a valid result and means no modifiers.
    if ((modifiers & ~known) != 0) {
        return std::nullopt;
    }
    return result;
}

// An X key grab matches one exact modifier state, so a hot key that should work whatever Caps Lock
// and Num Lock are doing needs one state for each combination. With modifiers 0x40 and Num Lock on
// 0x10 the result is 0x40, 0x42, 0x50 and 0x52.
std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers, const ModifierMasks& masks) {
    std::vector<std::uint16_t> variants;
    for (std::uint16_t extra :
         {std::uint16_t{0}, lockMask, masks.numLock, static_cast<std::uint16_t>(lockMask | masks.numLock)}) {
        const auto variant = static_cast<std::uint16_t>(modifiers | extra);
        // Variants coincide when the Num Lock mask is 0 or a lock bit is already in `modifiers`;
        // each state is listed once.
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) {
            variants.push_back(variant);
        }
    }
    return variants;
}

// Brings an event's state back to the form `xModifiers` gives: with Num Lock on 0x10, a state of
// 0x152 loses the button bit 0x100 and both lock bits, leaving 0x40.
std::uint16_t significantModifiers(std::uint16_t state, const ModifierMasks& masks) {
    return static_cast<std::uint16_t>(state & allModifiersMask & ~(lockMask | masks.numLock));
}

} // namespace zorv::platform::x11
