/*
 * Draws paths in flat paints and builds a few larger motifs from them. Every motif goes through
 * the fill and stroke helpers, which save the canvas state, apply the paint, draw and restore, so
 * no colour, line width or blend mode leaks into the next shape.
 */
#include "ZorvKit/Design/Emblems/ZorvFlatDraw.hpp"

namespace zorv::ZorvFlatDraw {

namespace {

void applyFillPaint(ZorvEmblemCanvas& canvas, const ZorvFlatPaint& paint) {
    if (paint.isCutout()) {
        // Destination-out erases what is already drawn in proportion to the paint's alpha. Nothing
        // here sets the mode back, so callers must wrap this in a saved state.
        canvas.setBlendMode(ZorvEmblemBlendMode::destinationOut);
    }
    canvas.setFillColor(paint.colour());
}

void applyStrokePaint(ZorvEmblemCanvas& canvas, const ZorvFlatPaint& paint) {
    if (paint.isCutout()) {
        canvas.setBlendMode(ZorvEmblemBlendMode::destinationOut);
    }
    canvas.setStrokeColor(paint.colour());
}

} // namespace

void fill(ZorvEmblemCanvas& canvas, const ZorvEmblemPath& path, const ZorvFlatPaint& paint) {
    canvas.saveState();
    applyFillPaint(canvas, paint);
    canvas.fillPath(path);
    canvas.restoreState();
}

void stroke(ZorvEmblemCanvas& canvas, const ZorvEmblemPath& path, const ZorvFlatPaint& paint, double width) {
    canvas.saveState();
    applyStrokePaint(canvas, paint);
    canvas.setLineWidth(width);
    canvas.strokePath(path);
    canvas.restoreState();
}

void displayFrame(ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone) {
    const auto screen = ZorvEmblemPath::roundedRect(21, 25, 58, 39, 8.5);
    fill(canvas, screen, tone.soft());
    // The outline is centred on the edge, reaching 1.5 units to either side, and goes over the
    // soft fill.
    stroke(canvas, screen, tone.primary(), 3);
    fill(canvas, ZorvEmblemPath::roundedRect(38, 70, 24, 4.6, 2.3), tone.primaryAlpha(0.82));
}

void foldedSheet(ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone) {
    ZorvEmblemPath page;
    page.moveTo(33, 22)
        .lineTo(56, 22)
        .lineTo(73, 39)
        .lineTo(73, 72)
        .curveTo(73, 75.3, 70.3, 78, 67, 78)
        .lineTo(33, 78)
        .curveTo(29.7, 78, 27, 75.3, 27, 72)
        .lineTo(27, 28)
        .curveTo(27, 24.7, 29.7, 22, 33, 22)
        .close();
    fill(canvas, page, tone.primary());

    ZorvEmblemPath fold;
    fold.moveTo(56, 22).lineTo(56, 34).curveTo(56, 36.8, 58.2, 39, 61, 39).lineTo(73, 39).close();
    // The fold must follow the page: in white glass it erases part of the page's corner, which has
    // to be there already.
    fill(canvas, fold, tone.isWhiteGlass ? ZorvFlatPaint::cutout(0.55) : tone.accent());
}

// The halves mirror each other about x = 50, with inner edges at 48.7 and 51.3 leaving a gap of
// 2.6 units.
void splitShield(ZorvEmblemCanvas& canvas, const ZorvEmblemTone& tone) {
    ZorvEmblemPath left;
    left.moveTo(48.7, 23).lineTo(27, 31.4).curveTo(27, 49.4, 33.8, 65.4, 48.7, 76).close();
    fill(canvas, left, tone.primary());

    ZorvEmblemPath right;
    right.moveTo(51.3, 23).lineTo(73, 31.4).curveTo(73, 49.4, 66.2, 65.4, 51.3, 76).close();
    fill(canvas, right, tone.mid());
}

} // namespace zorv::ZorvFlatDraw
