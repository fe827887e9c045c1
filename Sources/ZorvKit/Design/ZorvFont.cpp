/*
 * Derives a font from the application's, replacing only size and weight: 12.5 design points become
 * 9.375 font points.
 */
#include "ZorvKit/Design/ZorvFont.hpp"

#include <QApplication>

namespace zorv {

QFont zorvSystemFont(qreal designPoints, QFont::Weight weight) {
    constexpr qreal fontPointsPerDesignPoint = 72.0 / 96.0;
    QFont font = QApplication::font();
    font.setPointSizeF(designPoints * fontPointsPerDesignPoint);
    font.setWeight(weight);
    return font;
}

} // namespace zorv
