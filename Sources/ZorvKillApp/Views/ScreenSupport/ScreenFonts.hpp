#pragma once

#include <QFont>

// The platform's text styles on the kit's type scale, for every screen's labels and painted rows.
namespace zorv::app::screen {

QFont headline(QFont::Weight weight = QFont::Bold);
QFont subheadline(QFont::Weight weight = QFont::Normal);
QFont callout(QFont::Weight weight = QFont::Normal);
QFont caption(QFont::Weight weight = QFont::Normal);
QFont caption2(QFont::Weight weight = QFont::Normal);
QFont monospaced(qreal points, QFont::Weight weight = QFont::Normal);

} // namespace zorv::app::screen
