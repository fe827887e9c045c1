/*
 * Paints a capsule button whose size and colours follow from its text and one selected flag. The
 * flag is the chip's own, apart from QAbstractButton's checked state, and a click does not change
 * it: the owner calls `setSelected`.
 */
#include "ZorvKillApp/Views/StartupManagerView/StartupCategoryChip.hpp"

#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zorv::app {

namespace {

// Shared by measuring and painting, so the room asked for fits the weight drawn.
QFont chipFont(bool selected) {
    return screen::caption(selected ? QFont::DemiBold : QFont::Medium);
}

} // namespace

StartupCategoryChip::StartupCategoryChip(StartupCategoryFilter filter, QWidget* parent)
    : QAbstractButton(parent), filter_(filter) {
    setCursor(Qt::PointingHandCursor);
}

void StartupCategoryChip::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        // The two weights differ in width, so the layout has to ask `sizeHint` again; a repaint
        // alone would keep the old room.
        updateGeometry();
        update();
    }
}

QSize StartupCategoryChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont(selected_));
    // Rounded up so no part of a letter is lost: a title 41.3 wide asks for 62.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 20)),
            static_cast<int>(std::ceil(metrics.height() + 10))};
}

void StartupCategoryChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZorvColor accent = ZorvProductPalette::deepCrimson.accentColor();
    // The pen straddles the outline, so half a point inward keeps the whole border inside the
    // widget. A chip 24 high gets a box of 23 and a corner radius of 11.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(toQColor(selected_ ? accent.withOpacity(0.8) : ZorvGlassTokens::borderSubtle), 1));
    painter.setBrush(toQColor(selected_ ? accent.withOpacity(0.28) : ZorvGlassTokens::surface2));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(chipFont(selected_));
    painter.setPen(toQColor(selected_ ? ZorvColor::white(1) : ZorvGlassTokens::textSecondary));
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, box, box.height() / 2);
    }
}

} // namespace zorv::app
