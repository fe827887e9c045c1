/*
 * Turns UTF-8 into Qt strings, and measures and paints single lines of text.
 */
#include "ZorvKit/Design/ZorvQtText.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace zorv {

QString qText(std::string_view text) {
    // The size is passed along because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

qreal paintTextLine(QPainter& painter, QPointF leftCentre, const QString& text, const QFont& font, const ZorvColor& ink,
                    qreal maxWidth, Qt::TextElideMode elide) {
    const QFontMetricsF metrics(font);
    // A negative width counts as zero.
    const QString shown = metrics.elidedText(text, elide, std::max<qreal>(0, maxWidth));
    const qreal width = metrics.horizontalAdvance(shown);
    painter.setPen(toQColor(ink));
    painter.setFont(font);
    // The rectangle is 2 wider than the measured text; the returned width leaves that extra out.
    painter.drawText(QRectF(leftCentre.x(), leftCentre.y() - metrics.height() / 2, width + 2, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, shown);
    return width;
}

qreal capsuleWidth(const QString& text, const QFont& font, qreal horizontalPadding) {
    return QFontMetricsF(font).horizontalAdvance(text) + horizontalPadding * 2;
}

} // namespace zorv
