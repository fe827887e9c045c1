/*
 * Paints a row of equal segments by hand and turns clicks and keys into reported indexes. Both
 * kinds of input end in `choose`, which only calls the callback; the highlight moves when the
 * owner answers with `setSelected`. Painting and hit testing share `segment`, so what is drawn and
 * what is clickable stay in step.
 */
#include "ZorvKillApp/Views/ScreenSupport/SegmentedPicker.hpp"

#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zorv::app::screen {

SegmentedPicker::SegmentedPicker(const std::vector<QString>& options, std::optional<std::size_t> selected, int width,
                                 std::function<void(std::size_t)> onChoose, QWidget* parent)
    : QWidget(parent), options_(options), selected_(selected), onChoose_(std::move(onChoose)) {
    setFont(subheadline(QFont::DemiBold));
    // Measured after `setFont`, as the height follows the font: a line of 17.2 gives 27.2, rounded
    // up to 28.
    setFixedSize(width, static_cast<int>(std::ceil(QFontMetricsF(font()).height() + 10)));
    setCursor(Qt::PointingHandCursor);
    // Tab gives it the focus but a click does not.
    setFocusPolicy(Qt::TabFocus);
}

QRectF SegmentedPicker::segment(std::size_t index) const {
    // Two pixels stay free on each side: a width of 204 with four options gives segments of 50,
    // the third starting at 102. The `max` avoids dividing by zero when there are no options.
    const qreal each = (width() - 4.0) / static_cast<qreal>(std::max<std::size_t>(options_.size(), 1));
    return {2 + each * static_cast<qreal>(index), 2, each, height() - 4.0};
}

// Does not call `onChoose_`, so the owner may call it from inside the callback without a loop. An
// index past the end is kept but highlights nothing.
void SegmentedPicker::setSelected(std::optional<std::size_t> selected) {
    selected_ = selected;
    update();
}

// Choosing the segment already selected reports it again.
void SegmentedPicker::choose(std::size_t index) {
    if (index < options_.size() && onChoose_) {
        onChoose_(index);
    }
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 7;
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius,
                                        toQColor(ZorvGlassTokens::surface2), toQColor(ZorvGlassTokens::borderSubtle));
    painter.setFont(font());
    for (std::size_t i = 0; i < options_.size(); ++i) {
        const QRectF box = segment(i);
        const bool isSelected = selected_ == i;
        if (isSelected) {
            // The radius shrinks by the two-pixel inset, 7 to 5, so the corners follow the field's
            // curve.
            ZorvGlassShape::fillAndStrokeBorder(painter, box, radius - 2, toQColor(ZorvGlassTokens::surface3),
                                                toQColor(ZorvGlassTokens::borderStrong));
        }
        painter.setPen(toQColor(isSelected ? ZorvGlassTokens::textPrimary : ZorvGlassTokens::textSecondary));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, options_[i]);
    }
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius);
    }
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event) {
    // Without options `last` would be -1, and `std::clamp` must not be given an upper bound below
    // its lower one.
    if (options_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = rightToLeft && event->key() == Qt::Key_Left ? 1 : -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = rightToLeft && event->key() == Qt::Key_Right ? -1 : 1;
        break;
    case Qt::Key_Home:
        choose(0);
        return;
    case Qt::Key_End:
        choose(options_.size() - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const auto last = static_cast<long>(options_.size()) - 1;
    // With nothing selected the start lies just outside the row: of three segments, a forward step
    // goes from -1 to 0 and a backward one from 3 to 2. At either end the clamp stops the step, so
    // the end segment is reported again instead of wrapping round.
    const long from = selected_ ? static_cast<long>(*selected_) : (step > 0 ? -1 : last + 1);
    choose(static_cast<std::size_t>(std::clamp(from + step, 0L, last)));
}

void SegmentedPicker::mouseReleaseEvent(QMouseEvent* event) {
    for (std::size_t i = 0; i < options_.size(); ++i) {
        // `contains` counts the edges as inside, so a point on a shared edge goes to the earlier
        // segment; the rim around the segments chooses nothing.
        if (segment(i).contains(event->position())) {
            choose(i);
            return;
        }
    }
}

} // namespace zorv::app::screen
