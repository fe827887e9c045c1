#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QMenu;
class QPainter;

namespace zorv::app {

// Drawing helpers the painted rows of the ports, locks and startup screens share.
namespace screenpaint {

QString qText(const std::string& text);

// A line of text with its vertical centre at `centreY`, cut short at `maxWidth` with `elide`; returns
// the width drawn.
qreal text(QPainter& painter, QPointF leftCentre, const QString& text, const QFont& font, const ZorvColor& ink,
           qreal maxWidth = 100000, Qt::TextElideMode elide = Qt::ElideRight);

// A capsule holding a short text with its vertical centre at `centreY`; returns its width.
qreal capsule(QPainter& painter, QPointF leftCentre, const QString& text, const QFont& font, const ZorvColor& colour,
              double fillOpacity, qreal horizontalPadding, qreal verticalPadding);

// The width `capsule` takes for a text.
qreal capsuleWidth(const QString& text, const QFont& font, qreal horizontalPadding);

// A rounded rectangle filled and stroked inside its edge with a 1-point line.
void card(QPainter& painter, const QRectF& box, qreal radius, const ZorvColor& fill, const ZorvColor& border);

// An icon drawn from a symbol name in a colour.
QIcon symbolIcon(const std::string& symbol, const ZorvColor& colour);

// The text styles of the platform, mapped onto the kit's type scale.
QFont headline();
QFont callout(QFont::Weight weight = QFont::Normal);
QFont caption(QFont::Weight weight = QFont::Normal);
QFont caption2(QFont::Weight weight = QFont::Normal);

// Sets the text colours of a label, field or button from tokens.
void setInk(QWidget* widget, const ZorvColor& colour);

// A one-point line in the subtle border colour.
QWidget* makeDivider(QWidget* parent);

// A label showing a symbol at a size, in a colour; `setSymbolColour` recolours it.
QLabel* makeSymbolLabel(const std::string& symbol, qreal size, const ZorvColor& colour, QWidget* parent);
void setSymbol(QLabel* label, const std::string& symbol, qreal size, const ZorvColor& colour);

// A row of a symbol and a one-line text in the headline style; the text label is returned.
QLabel* addSymbolTitle(QWidget* row, const std::string& symbol, const ZorvColor& symbolColour);

} // namespace screenpaint

} // namespace zorv::app
