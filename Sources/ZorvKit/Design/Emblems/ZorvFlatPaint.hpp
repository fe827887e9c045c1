#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <variant>

namespace zorv {

// How one emblem shape is painted: in a colour, or as a cut-out that erases a fraction (its strength,
// 0 to 1) of whatever the emblem has already drawn beneath it.
class ZorvFlatPaint {
public:
    static ZorvFlatPaint color(const ZorvColor& colour) { return ZorvFlatPaint(colour); }
    static ZorvFlatPaint cutout(double strength) { return ZorvFlatPaint(Cutout{strength}); }

    bool isCutout() const { return std::holds_alternative<Cutout>(value_); }
    // The colour of a colour paint; for a cut-out, black at its strength (what the erasing blend uses).
    ZorvColor colour() const { return isCutout() ? ZorvColor{0, 0, 0, strength()} : std::get<ZorvColor>(value_); }
    // The strength of a cut-out; 0 for a colour paint.
    double strength() const { return isCutout() ? std::get<Cutout>(value_).strength : 0; }

    bool operator==(const ZorvFlatPaint&) const = default;

private:
    struct Cutout {
        double strength = 1;
        bool operator==(const Cutout&) const = default;
    };
    explicit ZorvFlatPaint(std::variant<ZorvColor, Cutout> value) : value_(value) {}

    std::variant<ZorvColor, Cutout> value_;
};

} // namespace zorv
