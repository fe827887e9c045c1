/*
 * Provides hit testing and intersection for rectangles whose size may be negative, and builds and
 * converts the frame that is exchanged as JSON.
 */
#include "ZorvKit/System/ZorvScreenRect.hpp"

#include "ZorvKit/System/ZorvLiveStatusBounds.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <algorithm>

namespace zorv {

bool ZorvRect::contains(double pointX, double pointY) const {
    // With x 20 and width -10 the span is 10 to 20: 10 is inside, 20 is not.
    return !isEmpty() && pointX >= minX() && pointX < maxX() && pointY >= minY() && pointY < maxY();
}

std::optional<ZorvRect> ZorvRect::intersection(const ZorvRect& other) const {
    const double left = std::max(minX(), other.minX());
    const double right = std::min(maxX(), other.maxX());
    const double top = std::max(minY(), other.minY());
    const double bottom = std::min(maxY(), other.maxY());
    // Negated so that an edge that came out as NaN also gives none. Spans 0 to 10 and 10 to 15
    // pass, with a width of 0.
    if (!(left <= right && top <= bottom)) {
        return std::nullopt;
    }
    return ZorvRect{left, top, right - left, bottom - top};
}

ZorvScreenRect ZorvScreenRect::make(double x, double y, double width, double height) {
    return {x, y, livestatus::atLeast(width, 0.0), livestatus::atLeast(height, 0.0)};
}

ZorvScreenRect ZorvScreenRect::make(const ZorvRect& rect) {
    // A negative size becomes 0 here; the rectangle is not standardized first, so the origin
    // stays.
    return make(rect.x, rect.y, rect.width, rect.height);
}

void to_json(nlohmann::json& json, const ZorvScreenRect& rect) {
    json = {{"x", rect.x}, {"y", rect.y}, {"width", rect.width}, {"height", rect.height}};
}

void from_json(const nlohmann::json& json, ZorvScreenRect& rect) {
    rect.x = json::required<double>(json, "x");
    rect.y = json::required<double>(json, "y");
    rect.width = json::required<double>(json, "width");
    rect.height = json::required<double>(json, "height");
}

} // namespace zorv
