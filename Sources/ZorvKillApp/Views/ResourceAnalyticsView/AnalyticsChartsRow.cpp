/*
 * Paints the hourly bar chart and the share donut inside two glass cards and arranges the cards
 * side by side or stacked, depending on the width. The row's setContent turns a report into texts,
 * points and slices and passes them to the two card bodies, which store them and schedule a
 * repaint. On painting, the bodies get their shapes from the geometry functions and move them into
 * widget coordinates. Card positions are set by hand on resize, so the height calculation and the
 * resize handler must agree on when to stack.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsChartsRow.hpp"

#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace zorv::app {

namespace {

constexpr qreal cardPadding = 14;
constexpr qreal cardRadius = 13;
constexpr qreal cardSpacing = 10;
constexpr qreal rowSpacing = 12;
// This width, the hourly minimum and the row spacing add up to 360 + 12 + 360 = 732, the narrowest
// row that holds both cards side by side.
constexpr qreal donutCardWidth = 360;
constexpr qreal minimumHourlyWidth = 360;
constexpr qreal donutSize = 136;
constexpr qreal labelSpacing = 6;

QFont headerFont() {
    return zorvSystemFont(ZorvTextStyle::callout, QFont::Bold);
}
QFont hourLabelFont() {
    return zorvMonospacedFont(9.5);
}
// The size hints and the painting code both take the header height from here, which keeps the
// reserved space and the drawn content in step. Rounding up avoids cutting off a fraction of the
// font height.
qreal headerHeight() {
    return std::ceil(QFontMetricsF(headerFont()).height());
}

// A symbol then a bold callout title, the header of both cards; returns where the title ends.
qreal paintHeaderLabel(QPainter& painter, const char* symbol, const std::string& title, qreal maxWidth) {
    const qreal height = headerHeight();
    // The symbol is four fifths of the header height and centred in it: a height of 20 gives a 16
    // wide glyph at y = 2, and the title starts at 22.
    const qreal glyph = height * 0.8;
    paintSymbolGlyph(painter, QRectF(0, (height - glyph) / 2, glyph, glyph), symbol,
                     toQColor(ZorvGlassTokens::textPrimary));
    painter.setFont(headerFont());
    painter.setPen(toQColor(ZorvGlassTokens::textPrimary));
    const qreal left = glyph + 6;
    const QString shown = QFontMetricsF(headerFont()).elidedText(qText(title), Qt::ElideRight, maxWidth - left);
    painter.drawText(QRectF(left, 0, maxWidth - left, height), Qt::AlignLeft | Qt::AlignVCenter, shown);
    return left + QFontMetricsF(headerFont()).horizontalAdvance(shown);
}

QColor qColour(const ZorvColor& colour) {
    return toQColor(colour);
}

} // namespace

HourlyChartCardBody::HourlyChartCardBody(QWidget* parent) : QWidget(parent) {
    setObjectName("hourlyChart");
    // The fixed vertical policy makes a layout use the height from sizeHint, while the width may
    // grow.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A repaint is enough here, since the size hints depend on fonts and constants and not on these
// members.
void HourlyChartCardBody::setContent(std::string title, std::string subtitle, std::vector<HourlyChartPoint> points,
                                     UsageMetricFocus focus) {
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    points_ = std::move(points);
    focus_ = focus;
    update();
}

// The card adds its padding around the body, so both sides are taken off here: 360 - 28 = 332.
QSize HourlyChartCardBody::sizeHint() const {
    return {static_cast<int>(minimumHourlyWidth - 2 * cardPadding),
            static_cast<int>(headerHeight() + cardSpacing + chartHeight)};
}

// The zero width lets the chart be squeezed below its preferred width, while the height is not
// given up.
QSize HourlyChartCardBody::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

// The label row and its spacing come out of chartHeight, so the canvas and the labels together
// fill exactly the height that sizeHint reserves below the header.
QRectF HourlyChartCardBody::canvasRect() const {
    const qreal labelRow = std::ceil(QFontMetricsF(hourLabelFont()).height());
    const qreal top = headerHeight() + cardSpacing;
    return {0, top, static_cast<qreal>(width()), chartHeight - labelRow - labelSpacing};
}

void HourlyChartCardBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal width = this->width();
    // Header: the title at the left, the subtitle at the right.
    const QFont subtitleFont = zorvSystemFont(ZorvTextStyle::caption2);
    const qreal subtitleWidth = QFontMetricsF(subtitleFont).horizontalAdvance(qText(subtitle_));
    // The subtitle is measured first and keeps its full width; the title gets what is left less a
    // gap of 8 and is elided. The floor stops a long subtitle from giving a negative width.
    paintHeaderLabel(painter, "chart.bar.xaxis", title_, std::max(width - subtitleWidth - 8, 0.0));
    painter.setFont(subtitleFont);
    painter.setPen(qColour(ZorvGlassTokens::textMuted));
    painter.drawText(QRectF(0, 0, width, headerHeight()), Qt::AlignRight | Qt::AlignVCenter, qText(subtitle_));

    const QRectF canvas = canvasRect();
    const HourlyChartGeometry geometry = hourlyChartGeometry(points_, focus_, canvas.width(), canvas.height());
    // Without points the card shows just its header, and the label code below is skipped as well.
    if (geometry.bars.empty()) {
        return;
    }
    // The geometry counts from the canvas corner, so the painter is moved there. The state must be
    // restored before the hour labels, which are placed in widget coordinates.
    painter.save();
    painter.translate(canvas.topLeft());
    painter.setPen(QPen(qColour(ZorvColor::white(0.07)), 1));
    for (const qreal y : geometry.gridLineYs) {
        painter.drawLine(QPointF(0, y), QPointF(canvas.width(), y));
    }
    // Without this the grid line pen would outline every bar.
    painter.setPen(Qt::NoPen);
    const ZorvColor accent = metricTint(focus_);
    for (const HourlyBar& bar : geometry.bars) {
        if (bar.hasData) {
            // The gradient runs over the bar's own height rather than the canvas, so short and
            // tall bars alike begin with the full tint at the top and fade to 0.38 opacity at the
            // bottom.
            QLinearGradient fill(QPointF(bar.rect.center().x(), bar.rect.top()),
                                 QPointF(bar.rect.center().x(), bar.rect.bottom()));
            fill.setColorAt(0, qColour(accent));
            fill.setColorAt(1, qColour(accent.withOpacity(0.38)));
            painter.setBrush(fill);
        } else {
            painter.setBrush(qColour(ZorvColor::white(0.09)));
        }
        painter.drawPath(ZorvGlassShape::roundedRect(bar.rect, bar.cornerRadius));
    }
    painter.restore();

    // The hour labels under the canvas, spread from edge to edge.
    const auto indexes = hourLabelIndexes(points_.size());
    const QFontMetricsF metrics(hourLabelFont());
    // Widths are measured with the font used for drawing, and widths, positions and indexes stay
    // parallel: entry i of each belongs to the same label.
    std::vector<double> widths;
    for (const std::size_t index : indexes) {
        widths.push_back(metrics.horizontalAdvance(qText(points_[index].label)));
    }
    const auto positions = hourLabelPositions(widths, width);
    painter.setFont(hourLabelFont());
    painter.setPen(qColour(ZorvGlassTokens::textMuted));
    const qreal labelTop = canvas.bottom() + labelSpacing;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        // The extra unit of width gives a fractional text advance some slack, so the last
        // character is not clipped by the rectangle.
        painter.drawText(QRectF(positions[i], labelTop, widths[i] + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, qText(points_[indexes[i]].label));
    }
}

DonutCardBody::DonutCardBody(QWidget* parent) : QWidget(parent) {
    setObjectName("donutChart");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The waiting text is painted in place of the legend when there are no slices; the ring and the
// centre texts are drawn in both cases.
void DonutCardBody::setContent(std::string title, std::vector<DonutSlice> slices, std::array<std::string, 2> centre,
                               std::string waitingText) {
    title_ = std::move(title);
    slices_ = std::move(slices);
    centre_ = std::move(centre);
    waitingText_ = std::move(waitingText);
    update();
}

// Using the hourly chart's height and the same header and spacing gives both bodies equal height,
// so the cards line up when they are side by side.
QSize DonutCardBody::sizeHint() const {
    return {static_cast<int>(donutCardWidth - 2 * cardPadding),
            static_cast<int>(headerHeight() + cardSpacing + HourlyChartCardBody::chartHeight)};
}

void DonutCardBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintHeaderLabel(painter, "chart.pie.fill", title_, width());
    const qreal rowTop = headerHeight() + cardSpacing;
    const qreal rowHeight = HourlyChartCardBody::chartHeight;
    // The ring keeps a fixed size at the left edge and is centred vertically in the row below the
    // header.
    const QRectF ring(0, rowTop + (rowHeight - donutSize) / 2, donutSize, donutSize);

    const DonutGeometry geometry = donutGeometry(slices_, donutSize, donutSize);
    // The geometry's centre is relative to the ring's square, so the square's corner is added to
    // get widget coordinates.
    const QPointF centre = ring.topLeft() + geometry.centre;
    const QRectF circle(centre.x() - geometry.radius, centre.y() - geometry.radius, 2 * geometry.radius,
                        2 * geometry.radius);
    // drawEllipse fills with the current brush, so the brush is cleared to leave the empty ring as
    // a bare stroke.
    painter.setBrush(Qt::NoBrush);
    if (geometry.arcs.empty()) {
        painter.setPen(QPen(qColour(ZorvColor::white(0.12)), geometry.lineWidth));
        painter.drawEllipse(circle);
    }
    // Negating the angles changes the direction: a start of -90 becomes 1440 sixteenths, Qt's
    // twelve o'clock, and a positive span becomes negative, which Qt draws clockwise.
    for (const DonutArc& arc : geometry.arcs) {
        // Flat caps keep the gaps open. A square or round cap would extend each end by half the
        // line width, 8.5 units, while a 1.5 degree gap at radius 58 is only about 1.5 units long.
        QPen pen(qColour(arc.color), geometry.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        // Qt counts angles anticlockwise in sixteenths of a degree; ours grow clockwise.
        painter.drawArc(circle, static_cast<int>(std::lround(-arc.startDegrees * 16)),
                        static_cast<int>(std::lround(-arc.spanDegrees * 16)));
    }
    // Centre texts, at most 88 wide.
    const QFont titleFont = zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold);
    const QFont subtitleFont = zorvSystemFont(ZorvTextStyle::caption, QFont::Bold);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal subtitleHeight = QFontMetricsF(subtitleFont).height();
    // The two lines and the 2 units between them are centred as one block: heights of 12 and 14
    // total 28, so the block starts 14 above the centre.
    const qreal top = centre.y() - (titleHeight + 2 + subtitleHeight) / 2;
    // A width of 88, 44 to either side of the centre, fits inside the ring's hole, whose diameter
    // is 2 * (58 - 8.5) = 99.
    const QRectF textBox(centre.x() - 44, top, 88, titleHeight);
    painter.setFont(titleFont);
    painter.setPen(qColour(ZorvGlassTokens::textMuted));
    painter.drawText(textBox, Qt::AlignCenter,
                     QFontMetricsF(titleFont).elidedText(qText(centre_[0]), Qt::ElideRight, 88));
    painter.setFont(subtitleFont);
    painter.setPen(qColour(ZorvGlassTokens::textPrimary));
    painter.drawText(textBox.translated(0, titleHeight + 2), Qt::AlignCenter,
                     QFontMetricsF(subtitleFont).elidedText(qText(centre_[1]), Qt::ElideRight, 88));

    // The legend beside the ring, centred in the row.
    const QFont legendFont = zorvSystemFont(ZorvTextStyle::caption);
    const QFont percentFont = zorvSystemFont(ZorvTextStyle::caption, QFont::Bold);
    const QFontMetricsF metrics(legendFont);
    const qreal legendLeft = donutSize + 14;
    // In a body narrower than the ring and its margin the difference is negative, so the legend
    // width stops at 0.
    const qreal legendWidth = std::max(width() - legendLeft, 0.0);
    // Leaving here also protects the total below, where size() - 1 would wrap around for an empty
    // list.
    if (slices_.empty()) {
        painter.setFont(legendFont);
        painter.setPen(qColour(ZorvGlassTokens::textMuted));
        painter.drawText(QRectF(legendLeft, rowTop, legendWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         qText(waitingText_));
        return;
    }
    // A line is never lower than the 8 unit dot. Seven slices at a line height of 14 take 98 + 36
    // = 134, with gaps of 6 between the lines but none after the last.
    const qreal line = std::max(metrics.height(), 8.0);
    const qreal total = static_cast<qreal>(slices_.size()) * line + static_cast<qreal>(slices_.size() - 1) * 6;
    qreal y = rowTop + (rowHeight - total) / 2;
    for (const DonutSlice& slice : slices_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(qColour(slice.color));
        painter.drawEllipse(QRectF(legendLeft, y + (line - 8) / 2, 8, 8));
        const QString percent = qText(percentText(slice.percent));
        const qreal percentWidth = QFontMetricsF(percentFont).horizontalAdvance(percent);
        const qreal nameLeft = legendLeft + 14;
        // The name gets what remains after the dot column, a gap of 4 and the percentage. With a
        // legend width of 182 and a percentage 30 wide, that is 134; longer names are elided, so
        // the percentage stays readable.
        const qreal nameWidth = std::max(legendWidth - 14 - 4 - percentWidth, 0.0);
        painter.setFont(legendFont);
        painter.setPen(qColour(ZorvGlassTokens::textPrimary));
        painter.drawText(QRectF(nameLeft, y, nameWidth, line), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(qText(slice.name), Qt::ElideRight, nameWidth));
        // Just the font changes here; the percentage keeps the pen set for the name. The next pass
        // has to set the legend font again for the same reason.
        painter.setFont(percentFont);
        painter.drawText(QRectF(legendLeft, y, legendWidth, line), Qt::AlignRight | Qt::AlignVCenter, percent);
        y += line + 6;
    }
}

// The callbacks create each body without a parent, hand it to the card and keep a plain pointer
// for later updates. setContent uses those pointers without a null test, so both callbacks must
// have run before it is called.
AnalyticsChartsRow::AnalyticsChartsRow(QWidget* parent) : QWidget(parent) {
    setObjectName("analyticsChartsRow");
    hourlyCard_ = new ZorvGlassCard(
        cardPadding, cardRadius,
        [this]() -> QWidget* {
            hourly_ = new HourlyChartCardBody;
            return hourly_;
        },
        this);
    donutCard_ = new ZorvGlassCard(
        cardPadding, cardRadius,
        [this]() -> QWidget* {
            donut_ = new DonutCardBody;
            return donut_;
        },
        this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // This flag makes a layout ask heightForWidth; without it the row would be given its side by
    // side height even when the cards are stacked.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The selected range affects the hourly subtitle alone, while the focus reaches both cards. The
// bodies receive finished texts, so this must be called again after a change of language.
void AnalyticsChartsRow::setContent(const ResourceUsageReport& report, UsageMetricFocus focus,
                                    UsageTimeRange selectedRange, ZorvLanguage language) {
    hourly_->setContent(hourlyChartTitle(focus, language), hourlyChartSubtitle(report, selectedRange, language),
                        report.hourlyPoints, focus);
    donut_->setContent(zorvText("App Share Distribution (%)", "Uygulama Pay Dağılımı (%)", {}, language),
                       buildDonutSlices(report.apps, focus, language), donutCentreTexts(report, focus, language),
                       zorvText("Waiting for samples...", "Örnekler toplanıyor...", {}, language));
}

// The width test must stay the exact opposite of the one in resizeEvent, or the cards would be
// laid out for a height the row was not given. At 732 the result is one card's height; at 731 it
// is both heights plus 12.
int AnalyticsChartsRow::heightForWidth(int width) const {
    const int card = hourlyCard_->sizeHint().height();
    if (width >= minimumHourlyWidth + rowSpacing + donutCardWidth) {
        return card;
    }
    return card + static_cast<int>(rowSpacing) + donutCard_->sizeHint().height();
}

// Prefers the narrowest width at which the cards still fit beside each other.
QSize AnalyticsChartsRow::sizeHint() const {
    const int width = static_cast<int>(minimumHourlyWidth + rowSpacing + donutCardWidth);
    return {width, heightForWidth(width)};
}

// A width of 0 is below the stacking limit, so the minimum height has room for both cards on top
// of each other.
QSize AnalyticsChartsRow::minimumSizeHint() const {
    return {0, heightForWidth(0)};
}

// No layout manages the cards, so they are placed here on each resize, with heights taken from
// their size hints.
void AnalyticsChartsRow::resizeEvent(QResizeEvent*) {
    const int card = hourlyCard_->sizeHint().height();
    const int donutWidth = static_cast<int>(donutCardWidth);
    stacked_ = width() < minimumHourlyWidth + rowSpacing + donutCardWidth;
    if (!stacked_) {
        // The donut card keeps its width and the hourly card takes the rest: a row of 1000 gives
        // 628 to the hourly card and puts the donut card at x = 640.
        const int hourlyWidth = width() - donutWidth - static_cast<int>(rowSpacing);
        hourlyCard_->setGeometry(0, 0, hourlyWidth, card);
        donutCard_->setGeometry(hourlyWidth + static_cast<int>(rowSpacing), 0, donutWidth, card);
        return;
    }
    hourlyCard_->setGeometry(0, 0, width(), card);
    const int donutHeight = donutCard_->sizeHint().height();
    // When stacked, the donut card is centred: at a width of 500 it starts at x = 70. At a width
    // of 300 the offset would be -30, so it starts at 0 and shrinks to 300.
    donutCard_->setGeometry(std::max((width() - donutWidth) / 2, 0), card + static_cast<int>(rowSpacing),
                            std::min(donutWidth, width()), donutHeight);
}

} // namespace zorv::app
