#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace zorv {

// A symbol name the screens use, and the freedesktop icon (from the Adwaita theme's symbolic set)
// that stands for it. The symbolic icons are one-colour drawings, so the painter tints them to the
// colour a screen asks for.
struct ZorvSymbolMapping {
    std::string_view symbolName;
    std::string_view themeIconName;
};

// Every mapped symbol, sorted by symbol name.
std::span<const ZorvSymbolMapping> zorvSymbolTable();

// The theme icon that stands for `symbolName`; none for a name only our own drawings know.
std::optional<std::string_view> zorvThemeIconName(std::string_view symbolName);

} // namespace zorv
