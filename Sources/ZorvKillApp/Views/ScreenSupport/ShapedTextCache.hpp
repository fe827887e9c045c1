#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QRgba64>
#include <QString>
#include <QTextLayout>
#include <Qt>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;

namespace zorv::app {

// Draws one-line texts in a box exactly as `QPainter::drawText(box, alignment, text)` does, keeping
// each text's layout (its shaped glyphs) for the next time the same text is drawn in the same font:
// shaping a text again at each draw cost a list's figures more than the drawing did. Texts the kept
// layouts do not draw the same way (empty, several lines, tabs, right to left, justified) are left
// to `QPainter::drawText`. A text drawn again in the same colour at the same place within a pixel is
// drawn from a picture of its glyphs, made the second time: putting a picture down costs a fraction of
// drawing the glyphs one by one, and its pixels are the ones the glyphs would have given. Keeps the
// layouts drawn since the last time it had `keptTexts` of them, and those of the round before. One
// cache serves the one thread that paints with it.
class ShapedTextCache {
public:
    static constexpr std::size_t keptTexts = 256;

    void draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);
    // How many layouts are kept.
    std::size_t size() const { return current_.size() + previous_.size(); }

private:
    struct Key {
        QString text;
        QFont font; // as the painter holds it: resolved for its device
        int dpi = 0;
        Qt::LayoutDirection direction = Qt::LayoutDirectionAuto;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    // The glyphs of a text as drawn in one colour, from an origin at `part` 64ths of a device pixel
    // past a whole pixel; `origin` is where that origin lies in `image`. An empty image: drawn once
    // so, not yet kept.
    struct Picture {
        QRgba64 colour;
        QPoint part;
        qreal ratio = 1;
        bool antialiased = true;
        QImage image;
        QPoint origin;
    };
    struct Kept {
        std::unique_ptr<QTextLayout> layout;
        std::vector<Picture> pictures;
    };
    using Layouts = std::unordered_map<Key, Kept, KeyHash>;
    Kept& keptFor(Key key);
    static bool drawPicture(QPainter& painter, Kept& kept, QPointF origin);

    Layouts current_;
    Layouts previous_;
};

} // namespace zorv::app
