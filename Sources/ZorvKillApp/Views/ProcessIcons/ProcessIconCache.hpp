#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <QIcon>
#include <QPixmap>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

namespace zorv::app {

// A small icon for any sampled process, for the rows and headers that redraw after every refresh.
// An app's icon is its desktop entry's `Icon=` (a theme name looked up in the icon theme, or a file);
// a program with no entry gets the theme's generic executable icon; a process whose files are gone
// gets a terminal symbol. Each is looked up once per key (the entry's path, else the executable's)
// and kept; when a new key would make the map hold more than `capacity` images, the map is emptied
// first. GUI thread only.
class ProcessIconCache {
public:
    static constexpr std::size_t capacity = 251;
    static constexpr int iconPoints = 28;

    // Where the icons come from; the defaults read the desktop entry and the icon theme. Tests give
    // their own so a lookup can be counted.
    struct Lookup {
        // The `Icon=` value of a desktop entry; none when it has none or cannot be read.
        std::function<std::optional<std::string>(const std::filesystem::path& entry)> entryIconName;
        // A theme icon by name; a null icon when the theme has none.
        std::function<QIcon(const std::string& name)> themeIcon;
    };

    // The one cache the screens share.
    static ProcessIconCache& shared();

    explicit ProcessIconCache(Lookup lookup = {});

    // Always an image of 28 by 28 points (drawn at twice that for dense screens). Images of one key
    // share their data: a repeated key returns the same pixmap (`cacheKey()` equal).
    QPixmap icon(const ProcessEntry& process);
    QPixmap icon(const std::optional<std::string>& bundlePath, const std::string& executablePath);

    std::size_t size() const { return cache_.size(); }

private:
    QPixmap produce(const std::optional<std::string>& bundlePath, const std::string& executablePath) const;
    QPixmap fromIcon(const QIcon& icon) const;
    QPixmap drawnSymbol(const char* symbol) const;

    Lookup lookup_;
    std::unordered_map<std::string, QPixmap> cache_;
};

} // namespace zorv::app
