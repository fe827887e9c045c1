#pragma once

#include "ZorvKit/Vision/ZorvFeaturePrint.hpp"
#include "ZorvKit/Vision/ZorvImage.hpp"
#include "ZorvKit/Vision/ZorvOCRResult.hpp"
#include "ZorvKit/Vision/ZorvTextRecognizer.hpp"
#include "ZorvKit/Vision/ZorvVisionError.hpp"

#include <memory>
#include <string>
#include <vector>

namespace zorv {

// Text recognition, image feature prints and translational alignment. Stateless: each call builds
// its own work and blocks the calling thread until it is done. Errors are ZorvVisionError, in English.
class ZorvVisionServices {
public:
    ZorvVisionServices() = delete;

    // The lines of text in `image`. Runs a pass at the asked level; when it fails, the same level on
    // the processor only; when that fails too, the fast level on the processor only, whose error is
    // the one thrown. Earlier errors are dropped.
    static ZorvOCRResult recognizeText(const ZorvImage& image, const std::vector<std::string>& languages, bool accurate,
                                       ZorvTextRecognizer& recognizer = *ZorvTextRecognizer::tesseract());

    // The image's feature print (see ZorvFeaturePrint). An image without valid pixels has none:
    // error domain "ZorvVisionServices", code 1, "Could not compute image feature print.".
    static ZorvFeaturePrint featurePrint(const ZorvImage& image);

    // How far `to` has to move, in pixels (dx to the right, dy upwards), to line up with `from`,
    // found by phase correlation. Images of different sizes are compared on a common canvas, aligned
    // at their lower-left corners. When no alignment can be found (a flat image has nothing to line
    // up), the offset is (0, 0). Throws for an image without valid pixels.
    static ZorvVector translationalOffset(const ZorvImage& from, const ZorvImage& to);
};

} // namespace zorv
