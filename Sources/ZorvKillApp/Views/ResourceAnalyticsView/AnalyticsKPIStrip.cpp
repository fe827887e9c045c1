/*
 * Paints the four KPI cards and places them in an adaptive grid. Each body keeps a copy of its
 * card and draws four lines from top to bottom, and the same font helpers and lineHeights serve
 * both the size hint and the painting, so the reserved height and the drawn lines agree. The strip
 * holds pointers to the bodies inside its glass cards and passes new cards to them by index.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsKPIStrip.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvAdaptiveGrid.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace zorv::app {

namespace {

// The gap between two lines. Four lines have three such gaps, which sizeHint adds up and
// paintEvent steps over.
constexpr qreal lineSpacing = 6;

// This and the next three fonts are used for measuring as well as drawing; a font changed only at
// a drawing call would no longer fit its line.
QFont titleFont() {
    return zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold);
}
QFont headlineFont() {
    return zorvSystemFont(19, QFont::Bold);
}
QFont metricFont() {
    return zorvSystemFont(ZorvTextStyle::caption, QFont::DemiBold);
}
QFont subtitleFont() {
    return zorvMonospacedFont(10.5);
}

// The four lines' heights, top to bottom.
std::array<qreal, 4> lineHeights() {
    return {QFontMetricsF(titleFont()).height(), QFontMetricsF(headlineFont()).height(),
            QFontMetricsF(metricFont()).height(), QFontMetricsF(subtitleFont()).height()};
}

// Shortens the text to the box before drawing. In a very narrow card the space taken off for the
// icon can make the box width negative, so the width for eliding is held at 0 or more.
void drawLine(QPainter& painter, const QRectF& box, const std::string& text, const QFont& font, const QColor& colour) {
    painter.setFont(font);
    painter.setPen(colour);
    const QString shown =
        QFontMetricsF(font).elidedText(QString::fromStdString(text), Qt::ElideRight, std::max(box.width(), 0.0));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

AnalyticsKPICardBody::AnalyticsKPICardBody(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// A repaint is enough, because the size hint depends on the fonts and not on the texts.
void AnalyticsKPICardBody::setCard(const AnalyticsKPICard& card) {
    card_ = card;
    update();
}

// Lines of 13, 23.5, 15 and 13 points, for example, add up to 64.5, and with 18 for the gaps to
// 82.5, which is rounded up to 83.
QSize AnalyticsKPICardBody::sizeHint() const {
    qreal height = 3 * lineSpacing;
    for (qreal line : lineHeights()) {
        height += line;
    }
    return {160, static_cast<int>(std::ceil(height))};
}

// A minimum width of 0 lets the grid make the card as narrow as it needs; the lines are then
// elided, while the height is kept.
QSize AnalyticsKPICardBody::minimumSizeHint() const {
    return {0, sizeHint().height()};
}

void AnalyticsKPICardBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto heights = lineHeights();
    const qreal width = this->width();
    qreal y = 0;
    // The icon takes nine tenths of the caption font's height and is centred on the title line,
    // whose own font is caption2.
    const qreal icon = QFontMetricsF(zorvSystemFont(ZorvTextStyle::caption)).height() * 0.9;
    const QColor tint = toQColor(card_.tint);
    paintSymbolGlyph(painter, QRectF(0, y + (heights[0] - icon) / 2, icon, icon), card_.icon, tint);
    drawLine(painter, QRectF(icon + 6, y, width - icon - 6, heights[0]), card_.title, titleFont(),
             toQColor(ZorvGlassTokens::textMuted));
    y += heights[0] + lineSpacing;
    // The headline keeps 2 points of room at its end.
    drawLine(painter, QRectF(0, y, width - 8, heights[1]), card_.headline, headlineFont(),
             toQColor(ZorvGlassTokens::textPrimary));
    y += heights[1] + lineSpacing;
    drawLine(painter, QRectF(0, y, width, heights[2]), card_.primaryMetric, metricFont(), tint);
    y += heights[2] + lineSpacing;
    drawLine(painter, QRectF(0, y, width, heights[3]), card_.subtitle, subtitleFont(),
             toQColor(ZorvGlassTokens::textSecondary));
}

AnalyticsKPIStrip::AnalyticsKPIStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("analyticsKPIStrip");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grid_ = new ZorvAdaptiveGrid(185, 12, 12, this);
    for (auto& body : bodies_) {
        // The lambda refers to the slot in bodies_ itself, as body is a reference to the element.
        // With a copy the slot would stay null, and setCards needs all four to be set.
        grid_->addItem(new ZorvGlassCard(13, 12, [&body]() -> QWidget* {
            body = new AnalyticsKPICardBody;
            return body;
        }));
    }
    layout->addWidget(grid_);
}

void AnalyticsKPIStrip::setCards(const std::array<AnalyticsKPICard, 4>& cards) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
        bodies_[i]->setCard(cards[i]);
    }
}

} // namespace zorv::app
