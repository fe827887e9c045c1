/*
 * Converts design colours to QColor, narrowing each component to float for fromRgbF.
 */
#include "ZorvKit/Design/ZorvQtColor.hpp"

namespace zorv {

QColor toQColor(const ZorvColor& colour) {
    return QColor::fromRgbF(static_cast<float>(colour.red), static_cast<float>(colour.green),
                            static_cast<float>(colour.blue), static_cast<float>(colour.opacity));
}

} // namespace zorv
