#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QColor>

namespace zorv {

// The widgets' colour for a design-system colour: sRGB components and opacity carried over unchanged.
QColor toQColor(const ZorvColor& colour);

} // namespace zorv
