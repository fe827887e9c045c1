#pragma once

#include <cstdint>

namespace zorv {

// A colour as the design system states it: sRGB components from 0 to 1 and an opacity. The kit keeps
// colours as plain numbers so the tool links no drawing library; the widgets turn them into their
// toolkit's colours.
struct ZorvColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    // A packed 24-bit RGB number: red in bits 16 to 23, green 8 to 15, blue 0 to 7; the top byte is
    // ignored. Each component is its byte divided by 255; the opacity is taken as given.
    static constexpr ZorvColor fromHex(std::uint32_t hex, double opacity = 1) {
        return {static_cast<double>((hex >> 16) & 0xFF) / 255.0, static_cast<double>((hex >> 8) & 0xFF) / 255.0,
                static_cast<double>(hex & 0xFF) / 255.0, opacity};
    }

    // Three integer components from 0 to 255, opaque.
    static constexpr ZorvColor rgb(int red, int green, int blue) {
        return {red / 255.0, green / 255.0, blue / 255.0, 1};
    }

    // White with an opacity applied: the translucent whites of the glass look.
    static constexpr ZorvColor white(double opacity) { return {1, 1, 1, opacity}; }

    // The same colour at another opacity.
    constexpr ZorvColor withOpacity(double value) const { return {red, green, blue, value}; }

    bool operator==(const ZorvColor&) const = default;
};

} // namespace zorv
