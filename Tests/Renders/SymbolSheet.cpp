/*
 * Paints a catalogue of symbols in two titled sections, each a grid of five columns. The
 * constructor works out the size from the same name lists and constants that `paintEvent` lays out
 * with, so the two have to change together. Names without a drawing stand out by a red caption.
 */
#include "Renders/SymbolSheet.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/DesignData/ZorvSymbolTable.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"
#include "ZorvKit/UI/ZorvSymbolTheme.hpp"

#include <QPainter>
#include <string>
#include <vector>

namespace zorv::testing {

namespace {

constexpr int kColumns = 5;
constexpr int kCellWidth = 250;
constexpr int kCellHeight = 30;
constexpr int kMargin = 20;
constexpr int kTitleHeight = 34;

// The names only our own drawings show (the screens use each of them).
const std::vector<std::string>& ownDrawnNames() {
    static const std::vector<std::string> names = {"checkmark",
                                                   "xmark",
                                                   "circle",
                                                   "circle.fill",
                                                   "bolt.fill",
                                                   "bolt.circle.fill",
                                                   "globe",
                                                   "cpu",
                                                   "memorychip",
                                                   "memorychip.fill",
                                                   "snowflake",
                                                   "thermometer.medium",
                                                   "flame.fill",
                                                   "flame.circle.fill",
                                                   "chart.bar.xaxis",
                                                   "chart.pie.fill",
                                                   "tag.fill",
                                                   "waveform.path",
                                                   "waveform.path.ecg",
                                                   "waveform.path.ecg.rectangle.fill",
                                                   "ladybug.fill",
                                                   "lightbulb.fill",
                                                   "seal.fill",
                                                   "octagon.fill"};
    return names;
}

// Read from the table on each call, both for the size and for every paint, so a new table entry
// shows up without a change here.
std::vector<std::string> themedNames() {
    std::vector<std::string> names;
    for (const auto& entry : zorvSymbolTable()) {
        names.emplace_back(entry.symbolName);
    }
    return names;
}

// Rounds up, so a part-filled last row counts: 24 names give (24 + 4) / 5 = 5 rows, 25 also give
// 5, and none give 0.
int rowsFor(std::size_t count) {
    return static_cast<int>((count + kColumns - 1) / kColumns);
}

} // namespace

SymbolSheet::SymbolSheet(QWidget* parent) : ZorvGroundBackground(ZorvProductPalette::deepCrimson, parent) {
    // Runs in the constructor so that it comes before the first paint.
    zorvUseSymbolIconTheme();
    // Each section starts on a row of its own, so each is rounded up separately: 26 and 24 names
    // need 6 + 5 = 11 rows, while 50 together would give only 10.
    const int rows = rowsFor(themedNames().size()) + rowsFor(ownDrawnNames().size());
    // Mirrors how far `top` moves in `paintEvent`, plus the bottom margin. With 11 rows the height
    // is 40 + 68 + 330 = 438, and the width is 40 + 1250 = 1290.
    resize(kMargin * 2 + kColumns * kCellWidth, kMargin * 2 + kTitleHeight * 2 + rows * kCellHeight);
}

void SymbolSheet::paintEvent(QPaintEvent* event) {
    // The background goes first, as the symbols lie on it, and it finishes before a painter opens
    // here, because a widget takes one active painter at a time.
    ZorvGroundBackground::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = toQColor(ZorvGlassTokens::textPrimary);
    const QColor muted = toQColor(ZorvGlassTokens::textSecondary);
    const QFont title = zorvSystemFont(15, QFont::DemiBold);
    const QFont caption = zorvSystemFont(11);

    int top = kMargin;
    // Captures `top` by reference and moves it down past what it drew, so the order of the calls
    // below is the order on the sheet.
    const auto section = [&](const std::string& heading, const std::vector<std::string>& names) {
        painter.setFont(title);
        painter.setPen(ink);
        painter.drawText(QRectF(kMargin, top, width() - 2 * kMargin, kTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromStdString(heading));
        top += kTitleHeight;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Fills row by row: index 7 lands in column 2 of row 1, at x = 20 + 500 = 520 and y =
            // `top` + 30.
            const int x = kMargin + static_cast<int>(i % kColumns) * kCellWidth;
            const int y = top + static_cast<int>(i / kColumns) * kCellHeight;
            // The small glyph is centred in the 30-pixel row, 9 + 12 + 9. The large one ends at x
            // + 38, and the caption runs from x + 44 to x + 246, just short of the next cell.
            paintSymbolGlyph(painter, QRectF(x, y + 9, 12, 12), names[i], ink);
            paintSymbolGlyph(painter, QRectF(x + 18, y + 4, 20, 20), names[i], ink);
            // Set inside the loop because the heading left the title font on the painter, and the
            // pen depends on each name.
            painter.setFont(caption);
            painter.setPen(zorvIsSymbolDrawable(names[i]) ? muted : QColor(Qt::red));
            painter.drawText(QRectF(x + 44, y, kCellWidth - 48, kCellHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromStdString(names[i]));
        }
        top += rowsFor(names.size()) * kCellHeight;
    };
    section(zorvText("From the icon theme", "Simge temasından"), themedNames());
    section(zorvText("Our own drawings", "Kendi çizimlerimiz"), ownDrawnNames());
}

} // namespace zorv::testing
