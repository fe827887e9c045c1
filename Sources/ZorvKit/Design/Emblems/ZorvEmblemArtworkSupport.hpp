#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemPath.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"
#include "ZorvKit/Design/Emblems/ZorvFlatDraw.hpp"

// Short names the three artwork collections draw with; included only by their sources.
namespace zorv::emblem_artwork {

using Canvas = ZorvEmblemCanvas;
using Path = ZorvEmblemPath;
using Tone = ZorvEmblemTone;
using Paint = ZorvFlatPaint;

inline void fill(Canvas& canvas, const Path& path, const Paint& paint) {
    ZorvFlatDraw::fill(canvas, path, paint);
}

inline void stroke(Canvas& canvas, const Path& path, const Paint& paint, double width) {
    ZorvFlatDraw::stroke(canvas, path, paint, width);
}

inline Path roundedRect(double x, double y, double width, double height, double radius) {
    return Path::roundedRect(x, y, width, height, radius);
}

inline Path circle(double centreX, double centreY, double diameter) {
    return Path::circle(centreX, centreY, diameter);
}

inline Path line(double x1, double y1, double x2, double y2) {
    return Path::line(x1, y1, x2, y2);
}

// A separation halo: in white glass only, a full cut-out of the front shape's slightly larger outline,
// drawn just before the front shape so a clear gap parts it from what lies behind.
inline void halo(Canvas& canvas, const Tone& tone, const Path& outline) {
    if (tone.isWhiteGlass) {
        fill(canvas, outline, Paint::cutout(1));
    }
}

// A pair the table names instead of a role: one paint in white glass, another in flat light.
inline Paint glassOr(const Tone& tone, const Paint& whiteGlass, const Paint& flatLight) {
    return tone.isWhiteGlass ? whiteGlass : flatLight;
}

} // namespace zorv::emblem_artwork
