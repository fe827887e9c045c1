#pragma once

#include "ZorvKillApp/Views/ScreenSupport/ScreenFonts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenSymbols.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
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

// A capsule holding a short text with its vertical centre at `centreY`; returns its width.
qreal capsule(QPainter& painter, QPointF leftCentre, const QString& text, const QFont& font, const ZorvColor& colour,
              double fillOpacity, qreal horizontalPadding, qreal verticalPadding);

// A rounded rectangle filled and stroked inside its edge with a 1-point line.
void card(QPainter& painter, const QRectF& box, qreal radius, const ZorvColor& fill, const ZorvColor& border);

// Sets the text colours of a label, field or button from tokens.
void setInk(QWidget* widget, const ZorvColor& colour);

// A one-point line in the subtle border colour.
QWidget* makeDivider(QWidget* parent);

} // namespace screenpaint

} // namespace zorv::app
