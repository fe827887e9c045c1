/*
 * Derives the cut-out paint for either kind of tone and holds the shared white-glass tone.
 */
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"

#include <algorithm>

namespace zorv {

ZorvFlatPaint ZorvEmblemTone::cutout(double alpha) const {
    if (isWhiteGlass) {
        // An alpha of 0.4 gives 0.46, raised to 0.55; 0.9 gives 1.035, lowered to 1.
        return ZorvFlatPaint::cutout(std::min(std::max(1.15 * alpha, 0.55), 1.0));
    }
    return ZorvFlatPaint::color(lightColor.withOpacity(alpha));
}

const ZorvEmblemTone& ZorvEmblemTone::whiteGlass() {
    static const ZorvEmblemTone tone{ZorvColor::white(0.98), ZorvColor::white(0.72), true};
    return tone;
}

} // namespace zorv
