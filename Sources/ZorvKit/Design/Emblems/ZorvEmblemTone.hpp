#pragma once

#include "ZorvKit/Design/Emblems/ZorvFlatPaint.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"

namespace zorv {

// The colours an emblem is drawn in and the paints (roles) the artwork takes from them. In white glass
// secondary shapes are cut out of the primary shapes instead of being painted in a second colour.
struct ZorvEmblemTone {
    ZorvColor primaryColor;
    ZorvColor accentColor;
    bool isWhiteGlass = false;

    // The light colour that cut-outs become in flat light.
    static constexpr ZorvColor lightColor = ZorvColor::rgb(238, 241, 247);

    ZorvFlatPaint primary() const { return ZorvFlatPaint::color(primaryColor); }
    ZorvFlatPaint accent() const { return ZorvFlatPaint::color(accentColor); }
    ZorvFlatPaint mid() const { return primaryAlpha(0.46); }
    ZorvFlatPaint soft() const { return primaryAlpha(isWhiteGlass ? 0.16 : 0.11); }
    ZorvFlatPaint stroke() const { return primaryAlpha(isWhiteGlass ? 0.42 : 0.28); }
    ZorvFlatPaint primaryAlpha(double alpha) const { return ZorvFlatPaint::color(primaryColor.withOpacity(alpha)); }
    ZorvFlatPaint accentAlpha(double alpha) const { return ZorvFlatPaint::color(accentColor.withOpacity(alpha)); }
    // White glass: a cut-out of 1.15 × alpha held between 0.55 and 1; flat light: the light colour.
    ZorvFlatPaint cutout(double alpha) const;
    ZorvFlatPaint onPrimaryAccent() const { return isWhiteGlass ? ZorvFlatPaint::cutout(0.86) : accent(); }

    // White at 0.98 and white at 0.72, white glass: the tone of every emblem image.
    static const ZorvEmblemTone& whiteGlass();
    static ZorvEmblemTone flatLight(const ZorvColor& primary, const ZorvColor& accent) {
        return {primary, accent, false};
    }

    bool operator==(const ZorvEmblemTone&) const = default;
};

} // namespace zorv
