/*
 * Turns a symbol name into a tinted pixmap: the symbol table gives the theme icon's name, the
 * search folders give its SVG file, and Qt's icon engine draws it before the colour is laid over
 * its shape. Two memories save work, a table of file paths that lasts for the process and Qt's
 * pixmap cache for finished pictures. An empty result at any stage tells the caller that there is
 * no themed picture.
 */
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"

#include "ZorvKit/DesignData/ZorvSymbolTable.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmapCache>
#include <QStringList>
#include <QThread>

namespace zorv {

namespace {

const QString kSymbolThemeName = QStringLiteral("Adwaita");
const QString kSystemIconFolder = QStringLiteral("/usr/share/icons");
// The theme every other theme falls back to; it holds no symbolic set of its own.
const QString kBaseThemeName = QStringLiteral("hicolor");

QStringList searchPaths() {
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(kSystemIconFolder)) {
        paths.append(kSystemIconFolder);
    }
    return paths;
}

// Takes the first match: search roots in their listed order, then the folders under "scalable" by
// name. A file found under an earlier root therefore hides one of the same name under a later
// root.
QString findIcon(const QString& fileName) {
    for (const QString& root : searchPaths()) {
        const QDir scalable(root + QLatin1Char('/') + kSymbolThemeName + QStringLiteral("/scalable"));
        if (!scalable.exists()) {
            continue;
        }
        for (const QString& context : scalable.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QFileInfo candidate(scalable.filePath(context + QLatin1Char('/') + fileName));
            if (candidate.isFile()) {
                return candidate.filePath();
            }
        }
    }
    return {};
}

} // namespace

void zorvUseSymbolIconTheme() {
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(kSystemIconFolder)) {
        paths.append(kSystemIconFolder);
        QIcon::setThemeSearchPaths(paths);
    }
    // Only an unset fallback or the bare base theme is replaced; any other fallback theme already
    // chosen stays.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == kBaseThemeName) {
        QIcon::setFallbackThemeName(kSymbolThemeName);
    }
}

QString zorvSymbolIconPath(std::string_view themeIconName) {
    // Only the GUI thread draws, so the remembered paths need no lock.
    static QHash<QString, QString> found;
    const QString name = QString::fromUtf8(themeIconName.data(), static_cast<qsizetype>(themeIconName.size()));
    const auto known = found.constFind(name);
    if (known != found.constEnd()) {
        return *known;
    }
    const QString path = findIcon(name + QStringLiteral(".svg"));
    // A miss is stored too, as an empty path, so the folders are walked once per name, and an icon
    // installed later is not noticed while the program runs.
    found.insert(name, path);
    return path;
}

QPixmap zorvThemedSymbolPixmap(std::string_view symbolName, int pixelSize, const QColor& colour) {
    const auto iconName = zorvThemeIconName(symbolName);
    // Pixmaps, the icon engine and the pixmap cache belong to the GUI thread; a picture painted
    // elsewhere gets our own drawings.
    const QCoreApplication* application = QCoreApplication::instance();
    if (!iconName || pixelSize <= 0 || application == nullptr || QThread::currentThread() != application->thread()) {
        return {};
    }
    // The colour enters the key as eight hex digits with alpha first, so opaque red at 32 pixels
    // ends in ":32:ffff0000", and the same red at half alpha gets its own entry.
    const QString key = QStringLiteral("zorv-symbol:%1:%2:%3")
                            .arg(QString::fromUtf8(symbolName.data(), static_cast<qsizetype>(symbolName.size())))
                            .arg(pixelSize)
                            .arg(colour.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap tinted;
    if (QPixmapCache::find(key, &tinted)) {
        return tinted;
    }
    const QString path = zorvSymbolIconPath(*iconName);
    if (path.isEmpty()) {
        return {};
    }
    // A device pixel ratio of 1.0 makes pixelSize count real pixels; the caller has to allow for
    // the screen's scale.
    const QPixmap drawn = QIcon(path).pixmap(QSize(pixelSize, pixelSize), 1.0);
    if (drawn.isNull()) {
        return {};
    }
    tinted = QPixmap(pixelSize, pixelSize);
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(QRect(0, 0, pixelSize, pixelSize), drawn);
    // SourceIn keeps the fill only where the icon has coverage, multiplied by it: an edge pixel at
    // 50% coverage ends as the colour at 50% alpha, and empty pixels stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), colour);
    painter.end();
    QPixmapCache::insert(key, tinted);
    return tinted;
}

} // namespace zorv
