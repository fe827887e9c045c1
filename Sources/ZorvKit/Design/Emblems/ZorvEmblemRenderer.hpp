#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <optional>
#include <string>

namespace zorv {

// A finished emblem: the bitmap (its device pixel ratio set so it covers `pointSize`), the size it is
// shown at and whether it is a template, tinted by the view's foreground colour.
struct ZorvEmblemImage {
    QImage image;
    QSizeF pointSize;
    bool isTemplate = false;
};

// Turns an app identity into its emblem: picks the artwork routine, draws it into a square bitmap in
// the artwork space and keeps the images in a small cache shared by the whole program.
class ZorvEmblemRenderer {
public:
    // Draws into a canvas already set up for the artwork space: the productivity collection first, then
    // the media routine of rows 28 to 45, then the system and network collection, whose answer is
    // returned. Every identity has artwork.
    static bool drawFlatEmblem(ZorvAppIdentity identity, ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone);

    // The emblem at a point size (raised to at least 10) for a backing scale (held between 1 and 3, 3
    // when not a number): round(point size × scale) pixels, at least 16. Cached by id, pixel size and
    // template flag; a later request with the same pixels gets the first image, with its point size.
    static ZorvEmblemImage image(ZorvAppIdentity identity, double pointSize, double scale, bool asTemplate);

    // The white-glass emblem as PNG bytes of a square of the given side; none when no bitmap of that
    // side can be made (a side of zero or less) or encoding fails.
    static std::optional<QByteArray> pngData(ZorvAppIdentity identity, int pixelSize);

    // A square transparent bitmap of the given side with the emblem drawn in a tone: the origin at the
    // centre, 60 artwork units across 88 % of the side, the artwork's centre (50, 50) in the middle.
    // A null image for a side of zero or less.
    static QImage renderBitmap(ZorvAppIdentity identity, int pixelSize, const ZorvEmblemTone& tone);

    // The pixel side and cache key the image of a request uses ("zorvkill_64_glass", "zorvkill_64_tpl").
    static int pixelSize(double pointSize, double scale);
    static double effectivePointSize(double pointSize);
    static std::string cacheKey(ZorvAppIdentity identity, int pixelSize, bool asTemplate);
};

} // namespace zorv
