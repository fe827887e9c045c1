#pragma once

#include <QFont>
#include <QStringList>

namespace zorv {

// The system font's monospaced design at a size in design points, for figures and codes.
QFont zorvMonospacedFont(qreal designPoints, QFont::Weight weight = QFont::Normal);

// The platform text styles the suite views use, in design points.
namespace ZorvTextStyle {
inline constexpr qreal headline = 13;
inline constexpr qreal subheadline = 11;
inline constexpr qreal callout = 12;
inline constexpr qreal caption = 10;
inline constexpr qreal caption2 = 10;
} // namespace ZorvTextStyle

} // namespace zorv
