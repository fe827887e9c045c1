/*
 * Draws a quick-filter chip as a capsule whose fill, edge, text colour and weight follow its
 * active and focus state. The size hint and the painting take their font from the same helper, so
 * the text measured is the text drawn. Activation asks for a new layout as well as a repaint,
 * because the bolder weight changes the width.
 */
#include "ZorvKillApp/Views/ProcessListView/ProcessQuickFilterChip.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zorv::app {

namespace {

QFont chipFont(bool active) {
    return zorvSystemFont(11, active ? QFont::DemiBold : QFont::Medium);
}

} // namespace

ProcessQuickFilterChip::ProcessQuickFilterChip(ProcessQuickFilter filter, QWidget* parent)
    : QAbstractButton(parent), filter_(filter) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip, while a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
}

void ProcessQuickFilterChip::setActive(bool active) {
    if (active_ != active) {
        active_ = active;
        updateGeometry();
        update();
    }
}

QSize ProcessQuickFilterChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont(active_));
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 18)),
            static_cast<int>(std::ceil(metrics.height() + 8))};
}

void ProcessQuickFilterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZorvColor accent = ZorvProductPalette::deepCrimson.accentColor();
    // Half a point in from the widget's edges, a 1-point pen centred on the outline stays inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The keyboard's chip gets the accent edge of an active one, in full.
    const ZorvColor edge = hasFocus() ? accent : (active_ ? accent.withOpacity(0.75) : ZorvGlassTokens::borderSubtle);
    painter.setPen(QPen(toQColor(edge), hasFocus() ? 1.5 : 1));
    painter.setBrush(toQColor(active_ ? accent.withOpacity(0.28) : ZorvGlassTokens::surface2));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(chipFont(active_));
    painter.setPen(toQColor(active_ ? ZorvColor::white(1) : ZorvGlassTokens::textSecondary));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace zorv::app
