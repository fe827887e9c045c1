#include "ZorvKillApp/Views/ProcessIcons/ProcessIconCache.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"

#include <QPainter>
#include <system_error>

namespace zorv::app {

namespace {

// Icons are drawn at twice their size, so they stay sharp on a screen of scale 2.
constexpr qreal pixelRatio = 2.0;

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// A file icon is not null even when its file cannot be read: only a drawn pixmap tells.
bool usable(const QIcon& icon) {
    return !icon.isNull() && !icon.pixmap(ProcessIconCache::iconPoints).isNull();
}

// Qt knows the desktop's theme and its folders only under a desktop's own platform theme; elsewhere
// (a bare X session, offscreen) it is given the system's folders and the theme every system installs.
void prepareIconTheme() {
    static const bool prepared = [] {
        QStringList searchPaths = QIcon::themeSearchPaths();
        for (const auto& folder : platform::desktop::iconThemeFolders()) {
            const QString path = QString::fromStdString(folder.string());
            if (!searchPaths.contains(path)) {
                searchPaths.append(path);
            }
        }
        QIcon::setThemeSearchPaths(searchPaths);
        if (QIcon::themeName().isEmpty()) {
            QIcon::setThemeName("Adwaita");
        }
        return true;
    }();
    (void)prepared;
}

ProcessIconCache::Lookup withDefaults(ProcessIconCache::Lookup lookup) {
    if (!lookup.entryIconName) {
        lookup.entryIconName = [](const std::filesystem::path& entry) {
            return platform::desktop::entryValue(entry, "Icon");
        };
    }
    if (!lookup.themeIcon) {
        lookup.themeIcon = [](const std::string& name) {
            prepareIconTheme();
            return QIcon::fromTheme(QString::fromStdString(name));
        };
    }
    return lookup;
}

} // namespace

ProcessIconCache& ProcessIconCache::shared() {
    static ProcessIconCache cache;
    return cache;
}

ProcessIconCache::ProcessIconCache(Lookup lookup) : lookup_(withDefaults(std::move(lookup))) {}

QPixmap ProcessIconCache::icon(const ProcessEntry& process) {
    return icon(process.bundlePath, process.executablePath);
}

QPixmap ProcessIconCache::icon(const std::optional<std::string>& bundlePath, const std::string& executablePath) {
    // The key is used even when its file is gone, or empty: such a process asks again every redraw.
    const std::string key = bundlePath ? *bundlePath : executablePath;
    if (auto found = cache_.find(key); found != cache_.end()) {
        return found->second;
    }
    QPixmap image = produce(bundlePath, executablePath);
    if (cache_.size() >= capacity) {
        cache_.clear();
    }
    cache_.emplace(key, image);
    return image;
}

QPixmap ProcessIconCache::produce(const std::optional<std::string>& bundlePath,
                                  const std::string& executablePath) const {
    if (bundlePath && fileExists(*bundlePath)) {
        if (auto name = lookup_.entryIconName(*bundlePath); name && !name->empty()) {
            // `Icon=` holds a theme name or, less often, a file of its own.
            const QIcon icon = name->front() == '/' ? QIcon(QString::fromStdString(*name)) : lookup_.themeIcon(*name);
            if (usable(icon)) {
                return fromIcon(icon);
            }
        }
        if (const QIcon generic = lookup_.themeIcon("application-x-executable"); usable(generic)) {
            return fromIcon(generic);
        }
        return drawnSymbol("app.dashed");
    }
    if (fileExists(executablePath)) {
        if (const QIcon generic = lookup_.themeIcon("application-x-executable"); usable(generic)) {
            return fromIcon(generic);
        }
        return drawnSymbol("terminal");
    }
    if (const QIcon terminal = lookup_.themeIcon("utilities-terminal"); usable(terminal)) {
        return fromIcon(terminal);
    }
    return drawnSymbol("terminal");
}

QPixmap ProcessIconCache::fromIcon(const QIcon& icon) const {
    const int pixels = static_cast<int>(iconPoints * pixelRatio);
    QPixmap image(pixels, pixels);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        icon.paint(&painter, QRect(0, 0, pixels, pixels));
    }
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

QPixmap ProcessIconCache::drawnSymbol(const char* symbol) const {
    const int pixels = static_cast<int>(iconPoints * pixelRatio);
    QPixmap image(pixels, pixels);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbolGlyph(painter, QRectF(0, 0, pixels, pixels), symbol, toQColor(ZorvGlassTokens::textSecondary));
    }
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

} // namespace zorv::app
