#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsControls.hpp"

#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/Design/ZorvButtonStyle.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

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

int ceilOf(qreal value) {
    return static_cast<int>(std::ceil(value));
}

QFont chipFont(bool active) {
    return zorvSystemFont(ZorvTextStyle::caption, active ? QFont::DemiBold : QFont::Medium);
}

constexpr qreal chipSymbolSize = 11;
constexpr qreal chipSymbolSpacing = 4;

} // namespace

AnalyticsSymbol::AnalyticsSymbol(std::string symbol, const ZorvColor& colour, int size, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), colour_(colour) {
    setFixedSize(size, size);
}

void AnalyticsSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbolGlyph(painter, QRectF(rect()), symbol_, toQColor(colour_));
}

AnalyticsTextLine::AnalyticsTextLine(const QFont& font, const ZorvColor& colour, QWidget* parent)
    : QWidget(parent), colour_(colour) {
    setFont(font);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AnalyticsTextLine::setText(const std::string& text) {
    text_ = QString::fromStdString(text);
    updateGeometry();
    update();
}

void AnalyticsTextLine::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

QSize AnalyticsTextLine::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {ceilOf(metrics.horizontalAdvance(text_)), ceilOf(metrics.height())};
}

QSize AnalyticsTextLine::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void AnalyticsTextLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(toQColor(colour_));
    const QString shown = QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), alignment_ | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

AnalyticsRangePicker::AnalyticsRangePicker(QWidget* parent) : QWidget(parent) {
    setFixedWidth(270);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; the arrows choose the range beside the selected one.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnalyticsRangePicker::setTitles(const std::array<std::string, 4>& titles) {
    for (std::size_t i = 0; i < titles.size(); ++i) {
        titles_[i] = QString::fromStdString(titles[i]);
    }
    update();
}

void AnalyticsRangePicker::setSelected(UsageTimeRange range) {
    selected_ = range;
    update();
}

int AnalyticsRangePicker::segmentAt(QPointF position) const {
    if (!QRectF(rect()).contains(position)) {
        return -1;
    }
    const int index = static_cast<int>(position.x() / (width() / 4.0));
    return std::clamp(index, 0, 3);
}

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
            ZorvGlassShape::fillAndStrokeBorder(painter, box.adjusted(2, 2, -2, -2), 6,
                                                toQColor(ZorvGlassTokens::surface3),
                                                toQColor(ZorvGlassTokens::borderStrong));
        }
        painter.setFont(zorvSystemFont(12, isSelected ? QFont::DemiBold : QFont::Medium));
        painter.setPen(toQColor(isSelected ? ZorvGlassTokens::textPrimary : ZorvGlassTokens::textSecondary));
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, titles_[i]);
    }
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, bounds, 8);
    }
}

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
        QWidget::keyPressEvent(event);
        return;
    }
    next = std::clamp(next, 0L, last);
    if (next != index) {
        emit rangeChosen(allUsageTimeRanges[static_cast<std::size_t>(next)]);
    }
}

void AnalyticsRangePicker::mouseReleaseEvent(QMouseEvent* event) {
    const int index = segmentAt(event->position());
    if (event->button() == Qt::LeftButton && index >= 0) {
        emit rangeChosen(allUsageTimeRanges[static_cast<std::size_t>(index)]);
    }
}

AnalyticsFocusChip::AnalyticsFocusChip(UsageMetricFocus focus, QWidget* parent)
    : QAbstractButton(parent), focus_(focus) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AnalyticsFocusChip::setActive(bool active) {
    if (active_ != active) {
        active_ = active;
        updateGeometry();
        update();
    }
}

QSize AnalyticsFocusChip::sizeHint() const {
    const QFontMetricsF metrics(chipFont(active_));
    return {ceilOf(chipSymbolSize + chipSymbolSpacing + metrics.horizontalAdvance(text()) + 18),
            ceilOf(metrics.height() + 10)};
}

void AnalyticsFocusChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ZorvColor accent = ZorvProductPalette::deepCrimson.accentColor();
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), height() / 2.0,
                                        toQColor(active_ ? accent.withOpacity(0.28) : ZorvGlassTokens::surface2),
                                        toQColor(active_ ? accent.withOpacity(0.8) : ZorvGlassTokens::borderSubtle));
    const QColor ink = toQColor(active_ ? ZorvColor::white(1) : ZorvGlassTokens::textSecondary);
    const QRectF content = QRectF(rect()).adjusted(9, 5, -9, -5);
    paintSymbolGlyph(painter,
                     QRectF(content.left(), content.center().y() - chipSymbolSize / 2, chipSymbolSize, chipSymbolSize),
                     metricFocusSymbol(focus_), ink);
    painter.setFont(chipFont(active_));
    painter.setPen(ink);
    painter.drawText(content.adjusted(chipSymbolSize + chipSymbolSpacing, -5, 0, 5),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    if (hasFocus()) {
        ZorvGlassShape::strokeFocusRing(painter, QRectF(rect()), height() / 2.0);
    }
}

AnalyticsSymbolButton::AnalyticsSymbolButton(std::string symbol, const QString& text, QWidget* parent)
    : QAbstractButton(parent), symbol_(std::move(symbol)) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AnalyticsSymbolButton::sizeHint() const {
    const ZorvButtonAppearance look = ZorvGlassButtonStyle{false}.makeBody(false);
    const QFontMetricsF metrics(zorvSystemFont(look.fontSize, QFont::Medium));
    const qreal glyph = 13;
    const qreal label = text().isEmpty() ? 0 : 5 + metrics.horizontalAdvance(text());
    return {ceilOf(glyph + label + 2 * look.horizontalPadding),
            ceilOf(std::max(glyph, metrics.height()) + 2 * look.verticalPadding)};
}

void AnalyticsSymbolButton::paintEvent(QPaintEvent*) {
    const ZorvButtonAppearance look = ZorvGlassButtonStyle{false}.makeBody(isDown());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(look.opacity);
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), look.cornerRadius, toQColor(look.fill),
                                        look.border ? std::optional<QColor>(toQColor(*look.border)) : std::nullopt);
    const QFont font = zorvSystemFont(look.fontSize, QFont::Medium);
    const qreal glyph = 13;
    const qreal label = text().isEmpty() ? 0 : 5 + QFontMetricsF(font).horizontalAdvance(text());
    const qreal left = (width() - glyph - label) / 2;
    const QColor ink = toQColor(look.textColour);
    paintSymbolGlyph(painter, QRectF(left, (height() - glyph) / 2, glyph, glyph), symbol_, ink);
    if (!text().isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(left + glyph + 5, 0, label, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    if (hasFocus()) {
        painter.setOpacity(1);
        ZorvGlassShape::strokeFocusRing(painter, QRectF(rect()), look.cornerRadius);
    }
}

AnalyticsFilterBox::AnalyticsFilterBox(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(9, 6, 9, 6);
    layout->setSpacing(6);
    layout->addWidget(new AnalyticsSymbol("magnifyingglass", ZorvGlassTokens::textMuted, 12, this));
    field_ = new QLineEdit(this);
    field_->setObjectName("analyticsFilterField");
    field_->setFrame(false);
    field_->setFont(zorvSystemFont(12));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(ZorvGlassTokens::textPrimary));
    palette.setColor(QPalette::PlaceholderText, toQColor(ZorvGlassTokens::textMuted));
    field_->setPalette(palette);
    layout->addWidget(field_, 1);
    setMinimumWidth(110);
    setMaximumWidth(165);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AnalyticsFilterBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), 8, toQColor(ZorvGlassTokens::surface2),
                                        toQColor(ZorvGlassTokens::borderSubtle));
}

} // namespace zorv::app
