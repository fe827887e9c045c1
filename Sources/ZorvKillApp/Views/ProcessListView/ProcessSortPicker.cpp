/*
 * Draws a combo box as a compact glass capsule with a pair of chevrons, and leaves the items, the
 * selection and the popup to QComboBox. The size hints and the painting use the same padding and
 * chevron constants, so a change to the layout in one has to be matched in the other. Text too
 * long for the space left of the chevrons is elided as it is painted.
 */
#include "ZorvKillApp/Views/ProcessListView/ProcessSortPicker.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zorv::app {

namespace {

constexpr qreal horizontalPadding = 8;
constexpr qreal chevronWidth = 7;

} // namespace

ProcessSortPicker::ProcessSortPicker(QWidget* parent) : QComboBox(parent) {
    setFont(zorvSystemFont(12));
    // Tab reaches it; the arrows change the order and Space opens the list.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize ProcessSortPicker::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int item = 0; item < count(); ++item) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(item)));
    }
    // The 31 pixels beyond the text are the chevrons' 7 and three paddings of 8: left edge, gap,
    // right edge. Measuring every item, not just the current one, keeps the hint steady when the
    // selection changes; a widest text of 60.2 gives 91.2, rounded up to 92.
    return {static_cast<int>(std::ceil(widest + chevronWidth + 3 * horizontalPadding)),
            static_cast<int>(std::ceil(metrics.height() + 10))};
}

QSize ProcessSortPicker::minimumSizeHint() const {
    // The text may be squeezed out altogether: 7 + 2 * 8 = 23 pixels cover only the chevrons and
    // the outer paddings.
    return {static_cast<int>(chevronWidth + 2 * horizontalPadding), sizeHint().height()};
}

void ProcessSortPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    ZorvGlassShape::fillAndStrokeBorder(painter, box, 7, toQColor(ZorvGlassTokens::surface2),
                                        toQColor(ZorvGlassTokens::borderSubtle));
    const QRectF chevrons(box.right() - horizontalPadding - chevronWidth, box.center().y() - 5, chevronWidth, 10);
    const QRectF label(box.left() + horizontalPadding, box.top(), chevrons.left() - box.left() - 2 * horizontalPadding,
                       box.height());
    painter.setFont(font());
    painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, label.width()));
    // The up and down chevrons of a pop-up button.
    QPainterPath marks;
    marks.moveTo(chevrons.left(), chevrons.top() + 3.5);
    marks.lineTo(chevrons.center().x(), chevrons.top());
    marks.lineTo(chevrons.right(), chevrons.top() + 3.5);
    // Each mark takes 3.5 of the 10 pixels of height, which leaves 3 between the two.
    marks.moveTo(chevrons.left(), chevrons.bottom() - 3.5);
    marks.lineTo(chevrons.center().x(), chevrons.bottom());
    marks.lineTo(chevrons.right(), chevrons.bottom() - 3.5);
    painter.setPen(QPen(toQColor(ZorvGlassTokens::textSecondary), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With a brush set, drawPath would close and fill the two open marks as triangles.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(marks);
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, box, 7);
    }
}

} // namespace zorv::app
