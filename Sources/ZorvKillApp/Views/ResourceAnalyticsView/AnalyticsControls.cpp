/*
 * Paints the range picker and the filter box by hand and turns mouse and key input on the picker
 * into a signal. The picker does not move its own selection: a click or key only emits
 * rangeChosen, and the highlight changes when the owner answers with setSelected. Titles, segments
 * and hit testing share one index, the position in allUsageTimeRanges, so these must stay in the
 * same order. The filter box only paints the glass behind a real QLineEdit, which owners reach
 * through field() to read or fill the text.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsControls.hpp"

#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/Design/ZorvButtonStyle.hpp"
#include "ZorvKit/Design/ZorvFocusRing.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolIcon.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zorv::app {

namespace {

// Rounds up, so a fractional font height never yields a widget a pixel too short for its text.
int ceilOf(qreal value) {
    return static_cast<int>(std::ceil(value));
}

} // namespace

// The fixed width of 270 gives four segments of 67.5 points each; sizeHint repeats the same figure
// and must change with it.
AnalyticsRangePicker::AnalyticsRangePicker(QWidget* parent) : QWidget(parent) {
    setFixedWidth(270);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; the arrows choose the range beside the selected one.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Titles are matched to ranges by position alone, so titles[i] has to name allUsageTimeRanges[i].
void AnalyticsRangePicker::setTitles(const std::array<std::string, 4>& titles) {
    for (std::size_t i = 0; i < titles.size(); ++i) {
        titles_[i] = QString::fromStdString(titles[i]);
    }
    update();
}

// Emits nothing, so the owner can call it while answering rangeChosen without starting a loop.
void AnalyticsRangePicker::setSelected(UsageTimeRange range) {
    selected_ = range;
    update();
}

// Returns -1 for a point outside the widget. With segments of 67.5 points, x = 140 gives 2.07 and
// so index 2.
int AnalyticsRangePicker::segmentAt(QPointF position) const {
    if (!QRectF(rect()).contains(position)) {
        return -1;
    }
    const int index = static_cast<int>(position.x() / (width() / 4.0));
    // QRectF::contains counts the right edge as inside, so x = 270 divides to 4 and has to be
    // brought back to 3.
    return std::clamp(index, 0, 3);
}

// The 10 extra points leave 5 above and 5 below a line of the segment font.
QSize AnalyticsRangePicker::sizeHint() const {
    return {270, ceilOf(QFontMetricsF(zorvSystemFont(12, QFont::Medium)).height() + 10)};
}

void AnalyticsRangePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    ZorvGlassShape::fillAndStrokeBorder(painter, bounds, 8, toQColor(ZorvGlassTokens::surface1),
                                        toQColor(ZorvGlassTokens::borderSubtle));
    const qreal segment = bounds.width() / 4;
    for (std::size_t i = 0; i < allUsageTimeRanges.size(); ++i) {
        const QRectF box(segment * static_cast<qreal>(i), 0, segment, bounds.height());
        const bool isSelected = allUsageTimeRanges[i] == selected_;
        if (isSelected) {
            // The lifted box is inset by 2 points on each side, 63.5 wide in a 67.5 segment, so
            // the capsule's own border stays visible around it.
            ZorvGlassShape::fillAndStrokeBorder(painter, box.adjusted(2, 2, -2, -2), 6,
                                                toQColor(ZorvGlassTokens::surface3),
                                                toQColor(ZorvGlassTokens::borderStrong));
        }
        painter.setFont(zorvSystemFont(12, isSelected ? QFont::DemiBold : QFont::Medium));
        painter.setPen(toQColor(isSelected ? ZorvGlassTokens::textPrimary : ZorvGlassTokens::textSecondary));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, titles_[i]);
    }
    // Drawn last, so no segment covers the ring.
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, 8);
    }
}

// Works out the wanted index first and emits at most once at the end; selected_ is left alone
// until the owner calls setSelected.
void AnalyticsRangePicker::keyPressEvent(QKeyEvent* event) {
    const auto at = std::find(allUsageTimeRanges.begin(), allUsageTimeRanges.end(), selected_);
    const long index = at - allUsageTimeRanges.begin();
    const long last = static_cast<long>(allUsageTimeRanges.size()) - 1;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    long next = index;
    switch (event->key()) {
    case Qt::Key_Left:
        next = rightToLeft ? index + 1 : index - 1;
        break;
    case Qt::Key_Right:
        next = rightToLeft ? index - 1 : index + 1;
        break;
    case Qt::Key_Up:
        next = index - 1;
        break;
    case Qt::Key_Down:
        next = index + 1;
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        // Keys the picker has no use for go to the base class, which ignores them so that a parent
        // can still handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    // The picker does not wrap around: a step back from index 0 gives -1, is clamped to 0, equals
    // the current index and so emits nothing.
    next = std::clamp(next, 0L, last);
    if (next != index) {
        emit rangeChosen(allUsageTimeRanges[static_cast<std::size_t>(next)]);
    }
}

// Choosing happens on release, so dragging out of the widget before letting go cancels the click.
// Unlike the keys, a click on the segment already selected still emits.
void AnalyticsRangePicker::mouseReleaseEvent(QMouseEvent* event) {
    const int index = segmentAt(event->position());
    if (event->button() == Qt::LeftButton && index >= 0) {
        emit rangeChosen(allUsageTimeRanges[static_cast<std::size_t>(index)]);
    }
}

AnalyticsFilterBox::AnalyticsFilterBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 6, 9, 6);
    layout->setSpacing(6);
    layout->addWidget(new ZorvSymbolIcon("magnifyingglass", 12, toQColor(ZorvGlassTokens::textMuted), this));
    field_ = new QLineEdit(this);
    field_->setObjectName("analyticsFilterField");
    field_->setFrame(false);
    field_->setFont(zorvSystemFont(12));
    // Turns off the native macOS ring, since zorvShowFocusRingAround below puts one around the
    // whole box instead of the bare field.
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field_->palette();
    // A transparent base lets the glass fill painted by the box show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(ZorvGlassTokens::textPrimary));
    palette.setColor(QPalette::PlaceholderText, toQColor(ZorvGlassTokens::textMuted));
    field_->setPalette(palette);
    layout->addWidget(field_, 1);
    zorvShowFocusRingAround(*this, *field_, 8);
    // The toolbar's layout counts on these limits: it reserves 165 for the box and lets it give up
    // 165 - 110 = 55. Change them in both places.
    setMinimumWidth(110);
    setMaximumWidth(165);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Paints only the background; the icon and the field are child widgets and draw themselves on top.
// The radius of 8 matches the focus ring set up in the constructor.
void AnalyticsFilterBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), 8, toQColor(ZorvGlassTokens::surface2),
                                        toQColor(ZorvGlassTokens::borderSubtle));
}

} // namespace zorv::app
