#include "ZorvKillApp/Views/ScreenSupport/ShapedTextCache.hpp"

#include <QGlyphRun>
#include <QHashFunctions>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

// Whether a kept layout draws `text` as `QPainter::drawText` would: one line of left-to-right text
// that the painter neither splits, nor expands, nor justifies.
bool drawsAsPainter(const QPainter& painter, Qt::Alignment alignment, const QString& text) {
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    if ((horizontal != Qt::AlignLeft && horizontal != Qt::AlignRight && horizontal != Qt::AlignHCenter) ||
        (vertical != Qt::AlignTop && vertical != Qt::AlignBottom && vertical != Qt::AlignVCenter) || text.isEmpty() ||
        painter.layoutDirection() == Qt::RightToLeft || text.isRightToLeft()) {
        return false;
    }
    // Line breaks, tabs and the mark of a text with several length variants each change the text
    // the painter lays out.
    return std::none_of(text.begin(), text.end(), [](QChar character) {
        return character == u'\n' || character == u'\r' || character == u'\t' || character == QChar(0x9c) ||
               character == QChar::LineSeparator || character == QChar::ParagraphSeparator;
    });
}

// The pictures kept of one text: its colours and places within a pixel are few.
constexpr std::size_t keptPictures = 4;

// Where a point falls in 64ths of a device pixel, as the raster engine places glyphs.
QPoint inSixtyFourths(QPointF point) {
    return {static_cast<int>(std::lround(point.x() * 64)), static_cast<int>(std::lround(point.y() * 64))};
}

// The whole pixel at or before a place in 64ths, and the 64ths past it.
std::pair<int, int> wholeAndPart(int sixtyFourths) {
    const int whole = sixtyFourths >= 0 ? sixtyFourths / 64 : -((-sixtyFourths + 63) / 64);
    return {whole, sixtyFourths - whole * 64};
}

// The device pixels the line's glyphs can touch, from an origin at (0, 0): its ink and its logical
// box, with a pixel more for the edges smoothing reaches.
QRect inkAround(const QTextLine& line, qreal ratio) {
    QRectF covered(0, 0, line.naturalTextWidth(), line.ascent() + line.descent());
    for (const QGlyphRun& run : line.glyphRuns()) {
        covered |= run.boundingRect();
    }
    const QRectF device(covered.topLeft() * ratio, covered.size() * ratio);
    return QRect(
        QPoint(static_cast<int>(std::floor(device.left())) - 1, static_cast<int>(std::floor(device.top())) - 1),
        QPoint(static_cast<int>(std::ceil(device.right())) + 1, static_cast<int>(std::ceil(device.bottom())) + 1));
}

} // namespace

std::size_t ShapedTextCache::KeyHash::operator()(const Key& key) const noexcept {
    return qHashMulti(0, key.text, key.font, key.dpi, static_cast<int>(key.direction));
}

ShapedTextCache::Kept& ShapedTextCache::keptFor(Key key) {
    if (const auto found = current_.find(key); found != current_.end()) {
        return found->second;
    }
    Kept kept;
    if (auto found = previous_.find(key); found != previous_.end()) {
        kept = std::move(found->second);
        previous_.erase(found);
    } else {
        // Laid out as the painter lays out a text it draws in a box: one line as long as the text, the
        // alignment applied by placing the line.
        auto layout = std::make_unique<QTextLayout>(key.text, key.font);
        QTextOption option;
        option.setTextDirection(key.direction);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        layout->endLayout();
        kept.layout = std::move(layout);
    }
    if (current_.size() >= keptTexts) {
        previous_ = std::move(current_);
        current_.clear();
    }
    return current_.emplace(std::move(key), std::move(kept)).first->second;
}

bool ShapedTextCache::drawPicture(QPainter& painter, Kept& kept, QPointF origin) {
    // Only where putting the picture down gives the very pixels the glyphs would: a raster device
    // drawn on plainly, moved but neither turned nor scaled beyond a whole pixel ratio.
    const QPaintEngine* engine = painter.paintEngine();
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0 ||
        painter.pen().style() != Qt::SolidLine || painter.pen().brush().style() != Qt::SolidPattern ||
        painter.worldTransform().type() > QTransform::TxTranslate || device.type() > QTransform::TxScale ||
        device.m22() != ratio || ratio < 1 || ratio != std::floor(ratio)) {
        return false;
    }
    const QPoint at = inSixtyFourths(device.map(origin));
    const auto [wholeX, partX] = wholeAndPart(at.x());
    const auto [wholeY, partY] = wholeAndPart(at.y());
    const QPoint part(partX, partY);
    const QRgba64 colour = painter.pen().color().rgba64();
    const bool antialiased = painter.testRenderHint(QPainter::TextAntialiasing);
    auto picture = std::find_if(kept.pictures.begin(), kept.pictures.end(), [&](const Picture& each) {
        return each.colour == colour && each.part == part && each.ratio == ratio && each.antialiased == antialiased;
    });
    if (picture == kept.pictures.end()) {
        // Drawn once here: the glyphs are drawn as they are, and a picture is made if it comes again.
        if (kept.pictures.size() >= keptPictures) {
            kept.pictures.erase(kept.pictures.begin());
        }
        kept.pictures.push_back({colour, part, ratio, antialiased, QImage(), QPoint()});
        return false;
    }
    if (picture->image.isNull()) {
        const QTextLine line = kept.layout->lineAt(0);
        const QRect ink = inkAround(line, ratio);
        QImage image(ink.size() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(ratio);
        const QPoint origin = -ink.topLeft();
        {
            QPainter glyphs(&image);
            glyphs.setRenderHint(QPainter::TextAntialiasing, antialiased);
            glyphs.setPen(painter.pen());
            line.draw(&glyphs, QPointF(origin.x() + partX / 64.0, origin.y() + partY / 64.0) / ratio);
        }
        picture->image = std::move(image);
        picture->origin = origin;
    }
    // Back through the painter's whole transform, which on a widget also holds the widget's place in
    // its window.
    const QPointF corner = device.inverted().map(QPointF(wholeX - picture->origin.x(), wholeY - picture->origin.y()));
    painter.drawImage(corner, picture->image);
    return true;
}

void ShapedTextCache::draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    if (!drawsAsPainter(painter, alignment, text)) {
        painter.drawText(box, static_cast<int>(alignment), text);
        return;
    }
    const int dpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 0;
    Kept& kept = keptFor({text, painter.font(), dpi, painter.layoutDirection()});
    const QTextLine line = kept.layout->lineAt(0);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal top = alignment.testFlag(Qt::AlignBottom)    ? box.height() - height
                      : alignment.testFlag(Qt::AlignVCenter) ? (box.height() - height) / 2
                                                             : 0;
    const qreal boundsLeft = alignment.testFlag(Qt::AlignRight)     ? box.width() - width
                             : alignment.testFlag(Qt::AlignHCenter) ? (box.width() - width) / 2
                                                                    : 0;
    const QRectF bounds(box.x() + boundsLeft, box.y() + top, width, height);
    // The painter clips a text that does not fit its box to the box.
    const bool clips = !box.contains(bounds);
    if (clips) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    const qreal advance = line.horizontalAdvance();
    const qreal left = alignment.testFlag(Qt::AlignRight)     ? box.width() - advance
                       : alignment.testFlag(Qt::AlignHCenter) ? (box.width() - advance) / 2
                                                              : 0;
    const QPointF origin(box.x() + left, box.y() + top);
    if (clips) {
        line.draw(&painter, origin);
        painter.restore();
    } else if (!drawPicture(painter, kept, origin)) {
        line.draw(&painter, origin);
    }
}

} // namespace zorv::app
