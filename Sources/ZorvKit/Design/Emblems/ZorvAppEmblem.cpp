/*
 * Shows an app's emblem in a widget of fixed size, fetching the picture at each paint and
 * recolouring it first when it is a template.
 */
#include "ZorvKit/Design/Emblems/ZorvAppEmblem.hpp"

#include "ZorvKit/Design/Emblems/ZorvEmblemRenderer.hpp"

#include <QPainter>
#include <cmath>

namespace zorv {

ZorvAppEmblem::ZorvAppEmblem(ZorvAppIdentity app, double size, bool asTemplate, QWidget* parent)
    : QWidget(parent), app_(app), size_(size), asTemplate_(asTemplate) {
    // Rounding up leaves room for a fractional size: 22.5 gives a side of 23, and paintEvent
    // centres the emblem with 0.25 free on each edge.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize ZorvAppEmblem::sizeHint() const {
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void ZorvAppEmblem::paintEvent(QPaintEvent*) {
    const ZorvEmblemImage emblem = ZorvEmblemRenderer::image(app_, size_, 2, asTemplate_);
    QImage picture = emblem.image;
    if (emblem.isTemplate) {
        // A template keeps only its coverage and takes the foreground colour.
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // With a ratio of 1 a painter unit is one pixel, the unit picture.rect() counts in.
        picture.setDevicePixelRatio(1);
        QPainter tint(&picture);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(picture.rect(), palette().color(QPalette::WindowText));
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    // The source rectangle is in pixels, so the whole picture fills the square.
    painter.drawImage(square, picture, QRectF(picture.rect()));
}

} // namespace zorv
