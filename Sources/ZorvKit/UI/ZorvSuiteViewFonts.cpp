/*
 * Takes the system font at the asked size and weight and swaps its families for fixed-width ones,
 * with hints for fallback.
 */
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"

namespace zorv {

QFont zorvMonospacedFont(qreal designPoints, QFont::Weight weight) {
    QFont font = zorvSystemFont(designPoints, weight);
    font.setFamilies(QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

} // namespace zorv
