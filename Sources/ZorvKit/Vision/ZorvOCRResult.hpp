#pragma once

#include <string>
#include <vector>

namespace zorv {

// A rectangle in image coordinates normalised to 0…1, origin at the lower left.
struct ZorvRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const ZorvRect&) const = default;
};

// A translation in pixels: dx to the right, dy upwards.
struct ZorvVector {
    double dx = 0;
    double dy = 0;

    bool operator==(const ZorvVector&) const = default;
};

// One recognised line of text: its best reading, where it sits and how sure the recogniser is (0…1).
struct ZorvOCRLine {
    std::string text;
    ZorvRect boundingBox;
    float confidence = 0;

    bool operator==(const ZorvOCRLine&) const = default;
};

// The lines of one image in the recogniser's reading order.
struct ZorvOCRResult {
    std::vector<ZorvOCRLine> lines;

    // The lines' texts joined by line feeds, with none at the end; empty for no lines.
    std::string fullText() const;

    bool operator==(const ZorvOCRResult&) const = default;
};

} // namespace zorv
