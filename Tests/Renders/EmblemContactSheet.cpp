/*
 * Paints the same grid of emblems on two adjoining panels, a dark gradient on the left and a light
 * card on the right. The constants fix the whole geometry, and paintEvent sets the font and fills
 * each ground before drawPanel puts emblems and labels on it.
 */
#include "Renders/EmblemContactSheet.hpp"

#include "ZorvKit/Design/Emblems/ZorvEmblemRenderer.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <QLinearGradient>
#include <QPainter>

namespace zorv::testing {

namespace {

constexpr int columns = 10;
constexpr int rows = 8;
constexpr int emblemSide = 60;
constexpr int cellWidth = 96;
constexpr int cellHeight = 82;
constexpr int margin = 16;
// 10 * 96 + 2 * 16 gives 992 wide, and 8 * 82 + 2 * 16 gives 688 high.
constexpr int panelWidth = columns * cellWidth + 2 * margin;
constexpr int panelHeight = rows * cellHeight + 2 * margin;

// A deep blue primary with this app's accent: a flat-light tone as a sibling app would use it.
ZorvEmblemTone flatLightTone() {
    return ZorvEmblemTone::flatLight(ZorvColor::rgb(43, 54, 138), ZorvProductPalette::deepCrimson.accentColor());
}

void drawPanel(QPainter& painter, const QRect& panel, const ZorvEmblemTone& tone, const QColor& labelColour) {
    const auto& identities = ZorvAppIdentity::allCases();
    // Fills row by row. Index 23 falls in column 3 of row 2, so in the left panel its cell starts
    // at x 304, y 180. The grid has room for 80 identities; an 81st would land below the panel
    // unless `rows` grows.
    for (std::size_t i = 0; i < identities.size(); ++i) {
        const int column = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const QRect cell(panel.left() + margin + column * cellWidth, panel.top() + margin + row * cellHeight, cellWidth,
                         cellHeight);
        const QImage emblem = ZorvEmblemRenderer::renderBitmap(identities[i], emblemSide, tone);
        painter.drawImage(QPoint(cell.center().x() - emblemSide / 2, cell.top()), emblem);
        painter.setPen(labelColour);
        // The label gets the 22 pixels the emblem leaves free in the cell.
        painter.drawText(QRect(cell.left(), cell.top() + emblemSide, cellWidth, cellHeight - emblemSide),
                         Qt::AlignHCenter | Qt::AlignTop, QString::fromLatin1(identities[i].rawValue()));
    }
}

} // namespace

EmblemContactSheet::EmblemContactSheet(QWidget* parent) : QWidget(parent) {
    // Room for both panels, 1984 by 688. Painting uses the constants and not the widget's size, so
    // a larger widget is left bare outside them.
    resize(2 * panelWidth, panelHeight);
}

void EmblemContactSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);

    const QRect glassPanel(0, 0, panelWidth, panelHeight);
    const auto stops = ZorvProductPalette::deepCrimson.groundStops();
    QLinearGradient ground(glassPanel.topLeft(), glassPanel.bottomRight());
    ground.setColorAt(0, toQColor(stops.topLeft));
    ground.setColorAt(0.5, toQColor(stops.middle));
    ground.setColorAt(1, toQColor(stops.bottomRight));
    painter.fillRect(glassPanel, ground);
    drawPanel(painter, glassPanel, ZorvEmblemTone::whiteGlass(), toQColor(ZorvGlassTokens::textSecondary));

    const QRect lightPanel(panelWidth, 0, panelWidth, panelHeight);
    painter.fillRect(lightPanel, QColor(250, 251, 253));
    drawPanel(painter, lightPanel, flatLightTone(), QColor(60, 64, 80));
}

} // namespace zorv::testing
