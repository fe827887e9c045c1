#include "ZorvKillApp/Views/ScreenSupport/ScreenFonts.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

namespace zorv::app::screen {

QFont headline(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::headline, weight);
}

QFont subheadline(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::subheadline, weight);
}

QFont callout(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::callout, weight);
}

QFont caption(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::caption, weight);
}

QFont caption2(QFont::Weight weight) {
    return zorvSystemFont(ZorvTextStyle::caption2, weight);
}

QFont monospaced(qreal points, QFont::Weight weight) {
    return zorvMonospacedFont(points, weight);
}

} // namespace zorv::app::screen
