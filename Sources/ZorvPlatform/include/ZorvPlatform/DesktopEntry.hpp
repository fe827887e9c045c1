#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Reading freedesktop desktop entries (the ".desktop" files that stand for installed apps).
namespace zorv::platform::desktop {

// The unlocalised value of `key` in the entry's "Desktop Entry" group, with the format's escapes
// undone; none when the file cannot be read or has no such key.
std::optional<std::string> entryValue(const std::filesystem::path& file, const std::string& key);

} // namespace zorv::platform::desktop
