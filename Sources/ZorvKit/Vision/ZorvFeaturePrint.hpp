#pragma once

#include <vector>

namespace zorv {

// A compact description of what an image looks like, for telling similar images from different ones.
//
// How it is made: the image is turned to grey (alpha ignored) and scaled to 32 × 32 pixels, whatever
// its shape. From that come three parts, each scaled to unit length and then weighted:
// - layout (weight 0.4): an 8 × 8 thumbnail with its mean taken away;
// - edges (weight 0.4): for each of 4 × 4 cells a histogram of gradient directions in 8 bins of
//   45°, weighted by gradient strength;
// - tone (weight 0.2): the square roots of a 16-bin histogram of the grey levels around their mean,
//   each level shared between its two nearest bins.
// Overall brightness does not count (layout and tone are taken around the mean), nor does contrast
// in the layout; two flat images of different greys have the same print.
// The weights apply to the squared length, so a whole print has length 1 at most. A part that is
// all zero (a flat image has no edges) stays zero.
//
// The distance between two prints is the Euclidean distance of their values: 0 for the same image,
// at most 2. The same picture scaled, re-encoded, slightly brightened or moved by a few pixels lies
// well within 0.3 of itself; unrelated pictures lie much further apart. It compares appearance only:
// it knows nothing of what the image shows.
struct ZorvFeaturePrint {
    static constexpr int layoutCount = 64;
    static constexpr int edgeCount = 128;
    static constexpr int toneCount = 16;
    static constexpr int elementCount = layoutCount + edgeCount + toneCount;

    std::vector<float> values; // `elementCount` values: layout, edges, tone

    // Throws std::invalid_argument when either print does not have `elementCount` values.
    float computeDistance(const ZorvFeaturePrint& other) const;

    bool operator==(const ZorvFeaturePrint&) const = default;
};

} // namespace zorv
