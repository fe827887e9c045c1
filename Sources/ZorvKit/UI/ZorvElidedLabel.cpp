/*
 * Wraps and shortens plain text to the room the label has, and measures it for layouts.
 * `shownLines` does the wrapping for the rest: `heightForWidth` counts its lines at a proposed
 * width, while `visibleLines` caps them by the present height for painting and for the elision
 * check. The tooltip is reconsidered on each resize and repaint, because the outcome depends on
 * text, font and size.
 */
#include "ZorvKit/UI/ZorvElidedLabel.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace zorv {

ZorvElidedLabel::ZorvElidedLabel(const QString& text, Qt::TextElideMode mode, int maxLines, QWidget* parent)
    : QLabel(text, parent), mode_(mode), maxLines_(std::max(1, maxLines)) {
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(maxLines_ > 1);
    setSizePolicy(policy);
}

QStringList ZorvElidedLabel::shownLines(qreal width, int lineLimit) const {
    const QString whole = text();
    const QFontMetricsF metrics(font());
    // The limit can lower `maxLines_` but not raise it: with 3 lines allowed, a limit of 2 gives
    // 2, a limit of 5 gives 3 and 0 gives 3.
    const int limit = lineLimit > 0 ? std::min(lineLimit, maxLines_) : maxLines_;
    if (limit == 1 || whole.isEmpty()) {
        return {metrics.elidedText(whole, mode_, width)};
    }
    QStringList lines;
    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (lines.size() < limit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        const bool last = lines.size() == limit - 1;
        // The last permitted line takes all the remaining text, not just what wrapped onto it, so
        // `elidedText` adds the ellipsis when that rest is too wide. Trimming drops the space at
        // the break.
        const QString part = whole.mid(line.textStart(), last ? -1 : line.textLength());
        lines << (last ? metrics.elidedText(part.trimmed(), Qt::ElideRight, width) : part.trimmed());
    }
    layout.endLayout();
    return lines;
}

QStringList ZorvElidedLabel::visibleLines() const {
    const QRectF area = QRectF(contentsRect());
    // A hair of slack: a height laid out from the line spacing holds all of its lines.
    const int fitting = static_cast<int>(std::floor((area.height() + 0.5) / QFontMetricsF(font()).lineSpacing()));
    // At 40 high with lines of 16, two fit. Zero would mean no limit to `shownLines`, so a label
    // too low for one line still asks for one.
    return shownLines(area.width(), std::max(1, fitting));
}

bool ZorvElidedLabel::isElided() const {
    const QStringList lines = visibleLines();
    return !lines.isEmpty() && lines.last().endsWith(QChar(0x2026)) && !text().endsWith(QChar(0x2026));
}

QSize ZorvElidedLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const QMargins margins = contentsMargins();
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()))) + margins.left() + margins.right(),
            static_cast<int>(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

QSize ZorvElidedLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    // Two characters and an ellipsis, unless the whole text is narrower than that, as a single
    // letter is.
    const qreal shortest =
        std::min(metrics.horizontalAdvance(text()), metrics.horizontalAdvance(text().left(2) + QChar(0x2026)));
    const QMargins margins = contentsMargins();
    return {static_cast<int>(std::ceil(shortest)) + margins.left() + margins.right(),
            static_cast<int>(std::ceil(metrics.height())) + margins.top() + margins.bottom()};
}

bool ZorvElidedLabel::hasHeightForWidth() const {
    return maxLines_ > 1;
}

int ZorvElidedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    // Margins come off before wrapping and go back on after: three lines of 16 with 4 above and
    // below make 56. A width smaller than the margins wraps at 1.
    const auto lines = static_cast<qreal>(
        std::max<qsizetype>(1, shownLines(std::max(1, width - margins.left() - margins.right())).size()));
    return static_cast<int>(std::ceil(lines * QFontMetricsF(font()).lineSpacing())) + margins.top() + margins.bottom();
}

void ZorvElidedLabel::paintEvent(QPaintEvent*) {
    // A new text repaints the label without resizing it: the tooltip follows what is painted.
    updateTooltip();
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QRectF area = QRectF(contentsRect());
    const QStringList lines = visibleLines();
    const qreal lineHeight = QFontMetricsF(font()).lineSpacing();
    const qreal used = lines.size() * lineHeight;
    qreal y = area.top();
    if (alignment() & Qt::AlignVCenter) {
        // Two lines of 16 in an area 40 high start 4 down; lines taller than the area start at its
        // top rather than above it.
        y += std::max<qreal>(0, (area.height() - used) / 2);
    }
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter.drawText(QRectF(area.left(), y, area.width(), lineHeight),
                         (horizontal != 0 ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

void ZorvElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateTooltip();
}

void ZorvElidedLabel::updateTooltip() {
    // Only a tooltip of our own making is changed; one the owner set stays.
    if (!toolTip().isEmpty() && !ownTooltip_) {
        return;
    }
    const bool elided = isElided();
    // Emptying the tooltip also drops the claim on it, so one the owner sets while the text fits
    // is left alone.
    setToolTip(elided ? text() : QString());
    ownTooltip_ = elided;
}

ZorvElidedLabel* makeElidedLabel(const std::string& text, const QFont& font, const ZorvColor& colour,
                                 Qt::TextElideMode mode, int maxLines, QWidget* parent) {
    auto* label = new ZorvElidedLabel(QString::fromStdString(text), mode, maxLines, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    // `paintEvent` draws in the palette's foreground colour; without a colour group, `setColor`
    // sets it for active, inactive and disabled alike.
    palette.setColor(QPalette::WindowText, toQColor(colour));
    palette.setColor(QPalette::Text, toQColor(colour));
    label->setPalette(palette);
    return label;
}

} // namespace zorv
