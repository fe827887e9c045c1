#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QFont>
#include <QPointF>
#include <QString>
#include <string_view>

class QPainter;

namespace zorv {

// The kit's texts are UTF-8; this is the one way they become Qt strings.
QString qText(std::string_view text);

// One line of text whose left edge and vertical centre are `leftCentre`, cut short at `maxWidth` with
// "…" where `elide` says; returns the width drawn.
qreal paintTextLine(QPainter& painter, QPointF leftCentre, const QString& text, const QFont& font, const ZorvColor& ink,
                    qreal maxWidth = 100000, Qt::TextElideMode elide = Qt::ElideRight);

// The width of a capsule holding a text with `horizontalPadding` on each side.
qreal capsuleWidth(const QString& text, const QFont& font, qreal horizontalPadding);

} // namespace zorv
