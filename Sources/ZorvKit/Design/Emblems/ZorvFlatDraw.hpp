#pragma once

#include "ZorvKit/Design/Emblems/ZorvEmblemCanvas.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemPath.hpp"
#include "ZorvKit/Design/Emblems/ZorvEmblemTone.hpp"
#include "ZorvKit/Design/Emblems/ZorvFlatPaint.hpp"

namespace zorv {

// Painting one emblem shape, and the motifs several emblems build on. Every shape is painted between a
// save and a restore of the canvas state, so its paint never reaches the next shape.
namespace ZorvFlatDraw {

// A colour paint fills in its colour; a cut-out fills in black at its strength with the
// destination-out blend, erasing that fraction of what lies beneath.
void fill(ZorvEmblemCanvas& canvas, const ZorvEmblemPath& path, const ZorvFlatPaint& paint);
// The same for a stroke of the given width (round caps and joins).
void stroke(ZorvEmblemCanvas& canvas, const ZorvEmblemPath& path, const ZorvFlatPaint& paint, double width);

// A screen on a stand: the screen (21, 25) 58 by 39, radius 8.5, filled `soft` and outlined in the
// primary colour at width 3; the stand (38, 70) 24 by 4.6, radius 2.3, in the primary at alpha 0.82.
void displayFrame(ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone);
// A page from x 27 to 73 and y 22 to 78 with its top-right corner folded; the fold in the accent
// colour, or cut out at 0.55 in white glass.
void foldedSheet(ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone);
// A shield from x 27 to 73 and y 23 to 76 in two halves with a gap of 2.6 down the middle: the left
// half in the primary colour, the right half in the primary at alpha 0.46.
void splitShield(ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone);

} // namespace ZorvFlatDraw

} // namespace zorv
