/*
 * Produces emblem bitmaps by running the artwork routines through a QPainter-backed canvas. An
 * image request is first reduced to a pixel side and a key; a cache hit ends there, while a miss
 * renders the bitmap, sets its device pixel ratio and stores it. PNG requests render afresh each
 * time and bypass the cache. Both use the white-glass tone.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemRenderer.hpp"

#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkMedia.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkProductivity.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemArtworkSystemNet.hpp"
#include "ZorvKit/Design/Emblems/ZorvPainterCanvas.hpp"

#include <QBuffer>
#include <QCache>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace zorv {

namespace {

// The emblem images of the whole program. The view asks from the GUI thread, but nothing stops a
// test or a worker from asking too, so the cache guards itself.
class EmblemImageCache {
public:
    // The result is copied while the lock is held, because the cache owns the stored object and a
    // later insert may delete it.
    std::optional<ZorvEmblemImage> find(const std::string& key) {
        std::lock_guard lock(mutex_);
        const ZorvEmblemImage* found = cache_.object(QString::fromStdString(key));
        return found ? std::optional<ZorvEmblemImage>(*found) : std::nullopt;
    }

    void insert(const std::string& key, const ZorvEmblemImage& image) {
        std::lock_guard lock(mutex_);
        cache_.insert(QString::fromStdString(key), new ZorvEmblemImage(image));
    }

    static EmblemImageCache& shared() {
        static EmblemImageCache cache;
        return cache;
    }

private:
    // Entries are inserted at QCache's default cost of 1, so this limit counts images, and the
    // least recently used ones go first.
    static constexpr int countLimit = 256;
    std::mutex mutex_; // guards cache_
    QCache<QString, ZorvEmblemImage> cache_{countLimit};
};

} // namespace

bool ZorvEmblemRenderer::drawFlatEmblem(ZorvAppIdentity identity, ZorvEmblemCanvas& canvas,
                                        const ZorvEmblemTone& tone) {
    if (ZorvEmblemArtworkProductivity::draw(identity, canvas, tone)) {
        return true;
    }
    if (const auto routine = ZorvEmblemArtworkMedia::routineFor(identity)) {
        routine(canvas, tone);
        return true;
    }
    return ZorvEmblemArtworkSystemNet::draw(identity, canvas, tone);
}

double ZorvEmblemRenderer::effectivePointSize(double pointSize) {
    return std::max(pointSize, 10.0);
}

int ZorvEmblemRenderer::pixelSize(double pointSize, double scale) {
    // NaN is tested first because clamp's comparisons with it are all false, which would pass it
    // on to the integer conversion below.
    const double clampedScale = std::isnan(scale) ? 3.0 : std::clamp(scale, 1.0, 3.0);
    const double pixels = std::round(effectivePointSize(pointSize) * clampedScale);
    return std::max(static_cast<int>(pixels), 16);
}

std::string ZorvEmblemRenderer::cacheKey(ZorvAppIdentity identity, int pixelSize, bool asTemplate) {
    return std::string(identity.rawValue()) + "_" + std::to_string(pixelSize) + "_" + (asTemplate ? "tpl" : "glass");
}

QImage ZorvEmblemRenderer::renderBitmap(ZorvAppIdentity identity, int pixelSize, const ZorvEmblemTone& tone) {
    if (pixelSize <= 0) {
        return {};
    }
    QImage bitmap(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    // QImage comes back null when its memory cannot be allocated.
    if (bitmap.isNull()) {
        return {};
    }
    bitmap.fill(Qt::transparent);
    QPainter painter(&bitmap);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The bitmap starts transparent and holds nothing but this emblem, so it is the layer the
    // cut-outs erase from. Qt's y already grows downwards, as in the artwork space.
    const double side = pixelSize;
    // At 64 pixels a unit is about 0.94 pixels. At any size the bitmap spans 60 / 0.88, about 68
    // units, so artwork outside roughly 16 to 84 on either axis is cut off.
    const double unit = side * 0.88 / 60.0;
    // Points pass through these calls in reverse: the artwork centre moves to the origin, is
    // scaled, then lands mid-bitmap. Changing the order would shift the emblem.
    painter.translate(side / 2, side / 2);
    painter.scale(unit, unit);
    painter.translate(-50, -50);
    ZorvPainterCanvas canvas(painter);
    drawFlatEmblem(identity, canvas, tone);
    painter.end();
    return bitmap;
}

ZorvEmblemImage ZorvEmblemRenderer::image(ZorvAppIdentity identity, double pointSize, double scale, bool asTemplate) {
    const double points = effectivePointSize(pointSize);
    const int pixels = pixelSize(pointSize, scale);
    const std::string key = cacheKey(identity, pixels, asTemplate);
    auto& cache = EmblemImageCache::shared();
    if (auto cached = cache.find(key)) {
        return *cached;
    }
    ZorvEmblemImage made{renderBitmap(identity, pixels, ZorvEmblemTone::whiteGlass()), QSizeF(points, points),
                         asTemplate};
    // The ratio comes from the real pixel side, not the requested scale: 12 points at scale 1 is
    // raised to 16 pixels, and 16 / 12 still shows it at 12 points.
    made.image.setDevicePixelRatio(pixels / points);
    // Lookup and insert lock separately, so two threads may both render the same key; the later
    // insert replaces the earlier entry.
    cache.insert(key, made);
    return made;
}

std::optional<QByteArray> ZorvEmblemRenderer::pngData(ZorvAppIdentity identity, int pixelSize) {
    const QImage bitmap = renderBitmap(identity, pixelSize, ZorvEmblemTone::whiteGlass());
    if (bitmap.isNull()) {
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!bitmap.save(&buffer, "PNG") || bytes.isEmpty()) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace zorv
