#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace zorv {

// A rectangle in screen points, as the window system gives frames: an origin and a size that may
// be negative (the far edge then lies before the origin). The geometry below works on the
// standardized rectangle, as the window system's own rectangle functions do.
struct ZorvRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ZorvRect&) const = default;

    double minX() const { return width < 0 ? x + width : x; }
    double maxX() const { return width < 0 ? x : x + width; }
    double minY() const { return height < 0 ? y + height : y; }
    double maxY() const { return height < 0 ? y : y + height; }
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }

    // No area (a zero width or height).
    bool isEmpty() const { return width == 0 || height == 0; }

    // The near edges belong to the rectangle, the far edges do not; an empty rectangle holds nothing.
    bool contains(double pointX, double pointY) const;

    // The common part; none when the two do not meet (touching edges give an empty rectangle).
    std::optional<ZorvRect> intersection(const ZorvRect& other) const;
};

// A window frame one suite app tells another, in screen points. Built frames have no negative
// size; read frames are taken as stored.
struct ZorvScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ZorvScreenRect&) const = default;

    // Holds width and height to 0 or more (NaN reads as 0).
    static ZorvScreenRect make(double x, double y, double width, double height);
    static ZorvScreenRect make(const ZorvRect& rect);

    // The frame unchanged, as the window system's rectangle.
    ZorvRect nsRect() const { return {x, y, width, height}; }
};

void to_json(nlohmann::json& json, const ZorvScreenRect& rect);
void from_json(const nlohmann::json& json, ZorvScreenRect& rect);

} // namespace zorv
