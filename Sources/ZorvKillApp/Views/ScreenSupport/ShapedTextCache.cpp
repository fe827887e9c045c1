#include "ZorvKillApp/Views/ScreenSupport/ShapedTextCache.hpp"

#include <QHashFunctions>
#include <QPaintDevice>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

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

} // namespace

std::size_t ShapedTextCache::KeyHash::operator()(const Key& key) const noexcept {
    return qHashMulti(0, key.text, key.font, key.dpi, static_cast<int>(key.direction));
}

const QTextLayout& ShapedTextCache::layoutFor(Key key) {
    if (const auto found = current_.find(key); found != current_.end()) {
        return *found->second;
    }
    std::unique_ptr<QTextLayout> layout;
    if (auto found = previous_.find(key); found != previous_.end()) {
        layout = std::move(found->second);
        previous_.erase(found);
    } else {
        // Laid out as the painter lays out a text it draws in a box: one line as long as the text, the
        // alignment applied by placing the line.
        layout = std::make_unique<QTextLayout>(key.text, key.font);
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
    }
    if (current_.size() >= keptTexts) {
        previous_ = std::move(current_);
        current_.clear();
    }
    return *current_.emplace(std::move(key), std::move(layout)).first->second;
}

void ShapedTextCache::draw(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    if (!drawsAsPainter(painter, alignment, text)) {
        painter.drawText(box, static_cast<int>(alignment), text);
        return;
    }
    const int dpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 0;
    const QTextLayout& layout = layoutFor({text, painter.font(), dpi, painter.layoutDirection()});
    const QTextLine line = layout.lineAt(0);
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
    line.draw(&painter, QPointF(box.x() + left, box.y() + top));
    if (clips) {
        painter.restore();
    }
}

} // namespace zorv::app
