#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QKeySequence>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// A callback that gives a text, one that gives a flag, one that acts. All run on the GUI thread.
using ZorvTextProvider = std::function<std::string()>;
using ZorvMenuCondition = std::function<bool()>;
using ZorvMenuAction = std::function<void()>;

// Key-equivalent modifier masks, as menu descriptions give them. Command is the Control key here.
namespace zorvKeyModifiers {
inline constexpr std::uint32_t command = 0x100000;
inline constexpr std::uint32_t option = 0x80000;
inline constexpr std::uint32_t shift = 0x20000;
} // namespace zorvKeyModifiers

// The shortcut for a key equivalent ("q", ",") and modifier masks; an empty key gives no shortcut,
// whatever the modifiers.
QKeySequence zorvKeySequence(std::string_view keyEquivalent, std::uint32_t modifiers);

// One entry of a menu description: an item, a divider or a submenu.
struct ZorvMenuElement {
    enum class Kind { item, divider, submenu };

    Kind kind = Kind::divider;
    ZorvTextProvider title;
    std::string keyEquivalent;
    std::uint32_t modifiers = 0;
    ZorvMenuCondition isEnabled;
    ZorvMenuCondition isHidden;
    bool skipWhenEditingText = false;
    ZorvMenuAction action;
    // For a submenu: its elements, asked again on every opening.
    std::function<std::vector<ZorvMenuElement>()> items;

    static ZorvMenuElement item(ZorvTextProvider title, std::string keyEquivalent, std::uint32_t modifiers,
                                ZorvMenuCondition isEnabled, ZorvMenuCondition isHidden, bool skipWhenEditingText,
                                ZorvMenuAction action);
    static ZorvMenuElement divider(ZorvMenuCondition isHidden = {});
    static ZorvMenuElement submenu(ZorvTextProvider title, std::function<std::vector<ZorvMenuElement>()> items);

    // "Language" / "Dil": following the system, then every interface language; the one in force
    // carries a check mark. Choosing calls `onSelect` with the language now in force.
    static ZorvMenuElement languageSubmenu(std::function<ZorvLanguage()> current,
                                           std::function<void(ZorvLanguage)> onSelect);
};

// An extra top-level menu.
struct ZorvCustomMenu {
    ZorvTextProvider title;
    std::vector<ZorvMenuElement> elements;

    ZorvCustomMenu(ZorvTextProvider title, std::vector<ZorvMenuElement> elements)
        : title(std::move(title)), elements(std::move(elements)) {}
    ZorvCustomMenu(std::string fixedTitle, std::vector<ZorvMenuElement> elements)
        : title([fixedTitle = std::move(fixedTitle)] { return fixedTitle; }), elements(std::move(elements)) {}
};

} // namespace zorv
