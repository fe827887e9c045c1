/*
 * Paints a ranked list of apps as rows in a single widget and lets the user kill, inspect or open
 * a menu on each one, inside a card with a title and an empty-state text. New data enters through
 * `setApps` on the card, which passes it to the list; there the row models, icons and column needs
 * are rebuilt together. Geometry is not stored: painting, hit tests, tooltips and scrolling each
 * work it out again through `rowRect` and `rowParts`, so they agree as long as they share those
 * helpers. Kills, jumps and copies go out through the view model, with the chosen row remembered
 * by app key, not by index.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsAppBreakdown.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbols.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsControls.hpp"
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolGlyph.hpp"
#include "ZorvKit/UI/ZorvSymbolIcon.hpp"

#include "ZorvKit/Design/ZorvQtText.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"

#include <QContextMenuEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace zorv::app {

namespace {

// Row measures in points. `rowHeight`, `rowParts` and `paintRow` all build on them, so a changed
// value moves the drawing and the hit areas together.
constexpr qreal rowSpacing = 6;
constexpr qreal paddingX = 11;
constexpr qreal paddingY = 8;
constexpr qreal itemSpacing = 10;
constexpr qreal rankWidth = 26;
constexpr qreal iconSize = 26;
constexpr qreal nameMinimum = 210;
// Preferred widths of the three columns, 338 in total. `fittedColumnWidths` treats them as the
// upper limit, and width beyond that goes to the name block.
constexpr std::array<qreal, 3> columnWidths{118, 132, 88};
constexpr qreal killSpace = 48;
constexpr qreal barHeight = 5;

QColor qColour(const ZorvColor& colour) {
    return toQColor(colour);
}

QFont nameFont() {
    return zorvSystemFont(13, QFont::DemiBold);
}
QFont smallMono(QFont::Weight weight = QFont::Normal) {
    return zorvMonospacedFont(10, weight);
}
QFont killFont() {
    return zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold);
}
QFont shareFont(bool emphasised) {
    return zorvSystemFont(ZorvTextStyle::caption, emphasised ? QFont::Bold : QFont::Medium);
}

// Rounded up to whole points, so lines stacked by adding these heights do not overlap by a
// fraction.
qreal lineOf(const QFont& font) {
    return std::ceil(QFontMetricsF(font).height());
}

// The Kill button is at least as wide as the space a row without one keeps, so the columns of all
// rows line up.
QSizeF killButtonSize(const QString& title) {
    // The title gets 18 points of padding in all: a 20 point title gives 38 and is raised to 48,
    // while a 35 point title gives 53.
    const QFontMetricsF metrics(killFont());
    return {std::max(std::ceil(metrics.horizontalAdvance(title)) + 18, killSpace), lineOf(killFont()) + 10};
}

// The state chip's width: its text, the running dot and its padding.
qreal stateChipWidth(const AnalyticsAppRow& row) {
    // Font, dot and padding must match what `paintRow` draws: 6 points at each end and, when
    // running, a 6 point dot with a 4 point gap. A 40 point text gives 62 with the dot and 52
    // without it. `rowTexts` subtracts this width from the name's room.
    const QFont font = row.isRunning ? smallMono() : zorvSystemFont(10, QFont::Medium);
    const qreal dot = row.isRunning ? 6 + 4 : 0;
    return QFontMetricsF(font).horizontalAdvance(qText(row.stateText)) + dot + 12;
}

// The separators between the figures of a column's second line.
const std::array<QString, 2> figureSeparators{QStringLiteral(" / "), QStringLiteral(" \u00B7 ")};

// A line of figures cut after its first figure, as "110.6 KB …"; the line itself when it has one.
QString firstFigure(const QString& line) {
    // Finds the earliest of either separator. In "110.6 KB / 1.2 GB" the separator starts at index
    // 8, so the first 8 characters stay; the space before "KB" does not split the figure because a
    // separator includes its sign. A separator at index 0 is passed over, as nothing would be left
    // before it.
    qsizetype cut = -1;
    for (const QString& separator : figureSeparators) {
        const qsizetype at = line.indexOf(separator);
        if (at > 0 && (cut < 0 || at < cut)) {
            cut = at;
        }
    }
    return cut > 0 ? line.left(cut) + QLatin1Char(' ') + QChar(0x2026) : line;
}

// Where the parts of a row go inside its rectangle.
struct RowParts {
    // `path` and `kill` stay empty rectangles when the row has no path or no button, and the
    // callers test for that with `isEmpty` or rely on an empty rectangle containing no point.
    QRectF rank;
    QRectF icon;
    QRectF name;
    QRectF path;
    QRectF bar;
    std::array<QRectF, 3> columns;
    QRectF kill;
};

// The widths between `from` and `to` (each no wider than its `to`) that share `room` in proportion.
std::array<qreal, 3> between(const std::array<qreal, 3>& from, const std::array<qreal, 3>& to, qreal room) {
    // Sums both ends to see how far `room` lies between them. With `from` 100, 110, 70 (280), `to`
    // 118, 132, 88 (338) and a room of 308, the share is 28 / 58, about 0.48, which gives 108, 120
    // and 78.
    qreal low = 0;
    qreal high = 0;
    for (std::size_t i = 0; i < from.size(); ++i) {
        low += from[i];
        high += to[i];
    }
    // Equal sums would divide by zero, so they give share 0 and the `from` widths. The clamp stops
    // the columns at `to` when there is room to spare.
    const qreal share = high > low ? std::clamp((room - low) / (high - low), 0.0, 1.0) : 0;
    std::array<qreal, 3> widths{};
    for (std::size_t i = 0; i < from.size(); ++i) {
        // Rounding down keeps the sum within `room`. The needs were rounded up to whole points in
        // `setApps`, so this does not take a column below its `from` width.
        widths[i] = std::floor(from[i] + (to[i] - from[i]) * share);
    }
    return widths;
}

qreal total(const std::array<qreal, 3>& widths) {
    return widths[0] + widths[1] + widths[2];
}

// The columns' widths in a row whose columns have `room` points between them (their spacing left
// out): the widths the screen gives them while there is room for those; short of it, each gives way
// first down to what its lines need whole (the widest of any row), then down to its share line and
// the first figure of its second line, and only then below, where its texts are shortened.
std::array<qreal, 3> fittedColumnWidths(qreal room, const ColumnNeeds& needs) {
    std::array<qreal, 3> whole{};
    std::array<qreal, 3> least{};
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // The two minimums keep least <= whole <= preferred for each column, which `between`
        // relies on. The second one matters for short lines, where the first figure plus " …" can
        // be wider than the whole line.
        whole[i] = std::min(columnWidths[i], needs.whole[i]);
        least[i] = std::min(whole[i], needs.least[i]);
    }
    if (room >= total(whole)) {
        return between(whole, columnWidths, room);
    }
    if (room >= total(least)) {
        return between(least, whole, room);
    }
    // Past this the name block gives way instead: a column narrower than this shows little of its figures.
    constexpr qreal leastShare = 0.6;
    // With a least total of 200, a room of 150 scales the columns by 0.75, but a room of 100 gives
    // 0.6 and not 0.5. The columns then take more than `room`, and `rowParts` takes the difference
    // from the name. A negative room also ends at 0.6.
    const qreal scale = std::max(leastShare, total(least) > 0 ? room / total(least) : 1.0);
    std::array<qreal, 3> widths{};
    for (std::size_t i = 0; i < widths.size(); ++i) {
        widths[i] = std::floor(least[i] * scale);
    }
    return widths;
}

// Lays a row out from both ends: the button's space from the right, rank and icon from the left,
// then the columns leftwards from the button, with the name block taking what remains. Painting
// and hit tests both call this with the same row and needs, so a click lands on what was drawn.
RowParts rowParts(const QRectF& box, const AnalyticsAppRow& row, const ColumnNeeds& columnNeeds) {
    RowParts parts;
    const QRectF inner = box.adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const qreal centreY = inner.center().y();
    qreal right = inner.right();
    const QSizeF kill = killButtonSize(qText(row.killTitle));
    // Taken off the right edge for rows without a button too; otherwise the columns of apps that
    // are not running would sit further right than those of running ones.
    const qreal trailing = kill.width();
    if (row.isRunning) {
        parts.kill = QRectF(right - kill.width(), centreY - kill.height() / 2, kill.width(), kill.height());
    }
    right -= trailing + itemSpacing;
    parts.rank = QRectF(inner.left(), inner.top(), rankWidth, inner.height());
    parts.icon = QRectF(parts.rank.right() + itemSpacing, centreY - iconSize / 2, iconSize, iconSize);
    // In a 700 point box with a 48 point button, `right` is now 631 and `nameLeft` is 83. Less 210
    // for the name and 30 for three gaps, 308 points are left for the columns, 30 short of their
    // preferred 338.
    const qreal nameLeft = parts.icon.right() + itemSpacing;
    // The name block keeps its least room; the columns give way to it, each part keeping to its own
    // room whatever is left, its texts shortened with "…".
    const std::array<qreal, 3> widths =
        fittedColumnWidths(right - nameLeft - nameMinimum - 3 * itemSpacing, columnNeeds);
    // Goes from the last column to the first because each one is placed against the right edge
    // left by the one after it. When the loop ends, `right` is where the name block must stop.
    for (int i = 2; i >= 0; --i) {
        const qreal width = widths[static_cast<std::size_t>(i)];
        parts.columns[static_cast<std::size_t>(i)] = QRectF(right - width, inner.top(), width, inner.height());
        right -= width + itemSpacing;
    }
    // In a very narrow box the columns can reach past `nameLeft`; the clamp then gives the name
    // block zero width where it would otherwise be negative.
    const qreal nameWidth = std::max(right - nameLeft, 0.0);
    const qreal nameLine = lineOf(nameFont());
    // Includes the 3 point gap above the path, which is why the path's rectangle is 3 points lower
    // in height than this. Without a path both go, and the shorter block is centred again.
    const qreal pathLine = row.shortenedPath.empty() ? 0 : lineOf(smallMono()) + 3;
    const qreal blockHeight = nameLine + pathLine + 3 + barHeight;
    const qreal top = centreY - blockHeight / 2;
    parts.name = QRectF(nameLeft, top, nameWidth, nameLine);
    if (pathLine > 0) {
        parts.path = QRectF(nameLeft, top + nameLine + 3, nameWidth, pathLine - 3);
    }
    parts.bar = QRectF(nameLeft, top + blockHeight - barHeight, nameWidth, barHeight);
    return parts;
}

// A line of figures ("110.6 KB / 1.2 GB", "2dk 5sn · 97%") in `width` points: whole when it fits, else
// as many of its figures as fit, whole, followed by "…"; a figure is never cut into, as "…6 KB" would
// show another number.
QString fittedFigures(const QString& line, const QFontMetricsF& metrics, qreal width) {
    // Tries cuts from the right, so the longest version that fits wins: "A / B · C" is tried
    // whole, then as "A / B …", then as "A …".
    if (metrics.horizontalAdvance(line) <= width) {
        return line;
    }
    const QChar ellipsis(0x2026);
    qsizetype end = line.size();
    while (end > 0) {
        qsizetype cut = -1;
        for (const QString& separator : figureSeparators) {
            const qsizetype at = line.lastIndexOf(separator, end - 1);
            // Requiring a cut strictly before `end` makes each round shorter than the last, so the
            // loop comes to an end.
            if (at > 0 && at < end) {
                cut = std::max(cut, at);
            }
        }
        if (cut <= 0) {
            break;
        }
        const QString shown = line.left(cut) + QLatin1Char(' ') + ellipsis;
        if (metrics.horizontalAdvance(shown) <= width) {
            return shown;
        }
        end = cut;
    }
    // Reached when the line has no separator or not even its first figure fits with "…". The text
    // then loses its end, and its leading characters stay.
    return metrics.elidedText(line, Qt::ElideRight, width);
}

} // namespace

// Builds a `QPixmap`, so it belongs on the GUI thread. The symbol is drawn for an empty path, for
// a path that does not exist or cannot be checked, and for an icon that yields no pixmap.
QPixmap iconForAppPath(const std::string& path) {
    std::error_code error;
    // The overload with an error code returns false on failure, where the other one would throw,
    // for example on a folder that may not be read.
    if (!path.empty() && std::filesystem::exists(path, error)) {
        const QIcon icon = QFileIconProvider().icon(QFileInfo(QString::fromStdString(path)));
        const QPixmap pixmap = icon.pixmap(static_cast<int>(iconSize), static_cast<int>(iconSize));
        if (!pixmap.isNull()) {
            return pixmap;
        }
    }
    QPixmap symbol(static_cast<int>(iconSize), static_cast<int>(iconSize));
    symbol.fill(Qt::transparent);
    QPainter painter(&symbol);
    painter.setRenderHint(QPainter::Antialiasing);
    // The "app.fill" symbol: a filled app tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(ZorvGlassTokens::textSecondary));
    painter.drawPath(ZorvGlassShape::roundedRect(QRectF(3, 3, iconSize - 6, iconSize - 6), 5));
    return symbol;
}

AnalyticsAppList::AnalyticsAppList(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("analyticsAppList");
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The layout asks for the height through `heightForWidth` only when the size policy carries
    // this flag as well.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A row's Kill pressed just as the rows were ranked anew under the pointer does nothing.
    (new screen::PressGuard(*this, [this] { return viewModel_.now(); }))->watchDrawn(*this, [this] {
        std::vector<screen::DrawnControl> kills;
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            // Rows without a button give an empty rectangle and are left out. The rectangle is
            // rounded outwards, so it covers the whole painted button.
            const QRect button = killButtonRect(static_cast<int>(row)).toAlignedRect();
            if (!button.isEmpty()) {
                // Named by app key and not by row number, so when the rows change places, a button
                // at the same spot counts as another app's control.
                kills.push_back({"kill " + apps_[row].appKey, button});
            }
        }
        return kills;
    });
}

void AnalyticsAppList::setApps(const std::vector<AppUsageSummary>& apps, UsageMetricFocus focus,
                               ZorvLanguage language) {
    // Copies at most the row limit; a shorter list is taken whole. `apps_`, `rows_` and `icons_`
    // are filled one for one and read by the same index everywhere, so they must be rebuilt
    // together.
    apps_.assign(apps.begin(),
                 apps.begin() + static_cast<std::ptrdiff_t>(std::min(apps.size(), analyticsBreakdownRowLimit)));
    rows_.clear();
    icons_.clear();
    for (std::size_t i = 0; i < apps_.size(); ++i) {
        rows_.push_back(makeAnalyticsAppRow(static_cast<int>(i) + 1, apps_[i], focus, language));
        // Looked up afresh every time the rows are made: no cache.
        icons_.push_back(iconForAppPath(apps_[i].primaryPath));
    }
    // Starts from zero so that a wide text from the previous data does not keep a column wide. The
    // maximum is taken over all rows, not per row, so that every row gets the same column widths
    // and the figures line up.
    columnNeeds_ = {};
    const QFontMetricsF detail(smallMono());
    for (const AnalyticsAppRow& row : rows_) {
        for (std::size_t i = 0; i < row.columns.size(); ++i) {
            const AnalyticsMetricColumn& column = row.columns[i];
            const qreal share =
                std::ceil(QFontMetricsF(shareFont(column.emphasised)).horizontalAdvance(qText(column.shareLine)));
            const QString line = qText(column.detailLine);
            // The share line counts in full in both needs; only the detail line is reduced to its
            // first figure for `least`. So when room runs short, the detail line gives way before
            // the share line does.
            columnNeeds_.whole[i] = std::max({columnNeeds_.whole[i], share, std::ceil(detail.horizontalAdvance(line))});
            columnNeeds_.least[i] =
                std::max({columnNeeds_.least[i], share, std::ceil(detail.horizontalAdvance(firstFigure(line)))});
        }
    }
    // The widget's height follows from the rows, so the layout has to ask for it again; `update`
    // alone would repaint at the old size.
    updateGeometry();
    update();
}

// The tallest of four parts plus 8 points above and below. With a 16 point name line and a 13
// point small line, a row with a path needs 16 + 16 + 3 + 5 = 40 for the name block, so 56 in all.
// The sums repeat those in `rowParts` and `rowTexts` and must change with them, or the contents
// would outgrow the row.
qreal AnalyticsAppList::rowHeight(int row) const {
    const AnalyticsAppRow& model = rows_[static_cast<std::size_t>(row)];
    const qreal nameBlock =
        lineOf(nameFont()) + (model.shortenedPath.empty() ? 0 : lineOf(smallMono()) + 3) + 3 + barHeight;
    const qreal columns = lineOf(shareFont(true)) + 2 + lineOf(smallMono());
    const qreal kill = model.isRunning ? killButtonSize(qText(model.killTitle)).height() : 0;
    return std::ceil(std::max({nameBlock, columns, iconSize, kill}) + 2 * paddingY);
}

// Rows differ in height, so the top is the sum of the heights and gaps before it. `row` must be a
// valid index, as it is not checked here.
QRectF AnalyticsAppList::rowRect(int row) const {
    qreal top = 0;
    for (int i = 0; i < row; ++i) {
        top += rowHeight(i) + rowSpacing;
    }
    return {0, top, static_cast<qreal>(width()), rowHeight(row)};
}

// A point in the gap between two rows belongs to neither: with 56 point rows, the first ends at 56
// and the second starts at 62, so y = 59 gives -1. Callers must check for that before indexing.
int AnalyticsAppList::rowAt(QPointF position) const {
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        if (rowRect(i).contains(position)) {
            return i;
        }
    }
    return -1;
}

QRectF AnalyticsAppList::killButtonRect(int row) const {
    return rowParts(rowRect(row), rows_[static_cast<std::size_t>(row)], columnNeeds_).kill;
}

// Holds six rectangles in a fixed order whatever the row shows, with empty ones for a missing path
// or button. `rowTexts` differs: it leaves a missing path out.
QList<QRectF> AnalyticsAppList::rowPartRects(int row) const {
    const RowParts parts = rowParts(rowRect(row), rows_[static_cast<std::size_t>(row)], columnNeeds_);
    return {parts.name, parts.path, parts.columns[0], parts.columns[1], parts.columns[2], parts.kill};
}

// Gives the name first, then the path if there is one, then a share line and a detail line for
// each column: 8 entries with a path, 7 without. `tooltipAt` and `paintRow` count on this order,
// and compare or draw the shortened text next to the whole one.
QList<PaintedText> AnalyticsAppList::rowTexts(int index) const {
    const AnalyticsAppRow& row = rows_[static_cast<std::size_t>(index)];
    const RowParts parts = rowParts(rowRect(index), row, columnNeeds_);
    QList<PaintedText> texts;
    // The name, with room kept after it for the state chip.
    const QFontMetricsF nameMetrics(nameFont());
    const QString name = qText(row.name);
    // A 212 point name block with a 60 point chip leaves 212 - 60 - 6 = 146 points for the name.
    // The box added below is only as wide as the shortened text, which lets `paintRow` put the
    // chip straight after it.
    const qreal nameRoom = std::max(parts.name.width() - stateChipWidth(row) - 6, 0.0);
    const QString shownName = nameMetrics.elidedText(name, Qt::ElideRight, nameRoom);
    texts.append(
        {QRectF(parts.name.left(), parts.name.top(), nameMetrics.horizontalAdvance(shownName), parts.name.height()),
         name, shownName});
    if (!parts.path.isEmpty()) {
        const QString path = qText(row.shortenedPath);
        texts.append(
            {parts.path, path, QFontMetricsF(smallMono()).elidedText(path, Qt::ElideMiddle, parts.path.width())});
    }
    for (std::size_t i = 0; i < row.columns.size(); ++i) {
        const AnalyticsMetricColumn& column = row.columns[i];
        const QRectF area = parts.columns[i];
        // Measured with the bold font even for a column that is not emphasised, so the lines of
        // all three columns sit at the same height.
        const qreal first = lineOf(shareFont(true));
        const qreal second = lineOf(smallMono());
        const qreal top = area.center().y() - (first + 2 + second) / 2;
        const QString share = qText(column.shareLine);
        texts.append({QRectF(area.left(), top, area.width(), first), share,
                      fittedFigures(share, QFontMetricsF(shareFont(column.emphasised)), area.width())});
        const QString detail = qText(column.detailLine);
        texts.append({QRectF(area.left(), top + first + 2, area.width(), second), detail,
                      fittedFigures(detail, QFontMetricsF(smallMono()), area.width())});
    }
    return texts;
}

// An empty result means no tooltip. The button and the path answer first and without regard to
// shortening; the path's text is the full `primaryPath`, as the row itself shows a shorter form.
QString AnalyticsAppList::tooltipAt(QPointF position) const {
    const int row = rowAt(position);
    if (row < 0) {
        return {};
    }
    const AnalyticsAppRow& model = rows_[static_cast<std::size_t>(row)];
    const RowParts parts = rowParts(rowRect(row), model, columnNeeds_);
    if (parts.kill.contains(position)) {
        return qText(model.killTooltip);
    }
    if (parts.path.contains(position)) {
        return qText(model.primaryPath);
    }
    // A shortened name shows whole; a column with a shortened line shows both of its lines whole.
    const QList<PaintedText> texts = rowTexts(row);
    if (parts.name.contains(position) && texts[0].shown != texts[0].whole) {
        return texts[0].whole;
    }
    // Tests for the path as `rowTexts` does, since the index of the first column line depends on
    // it. With a path the columns start at entries 2, 4 and 6, without one at 1, 3 and 5.
    const qsizetype columnStart = parts.path.isEmpty() ? 1 : 2;
    for (std::size_t i = 0; i < parts.columns.size(); ++i) {
        const qsizetype first = columnStart + static_cast<qsizetype>(i) * 2;
        const bool shortened =
            texts[first].shown != texts[first].whole || texts[first + 1].shown != texts[first + 1].whole;
        if (shortened && parts.columns[i].contains(position)) {
            return texts[first].whole + QLatin1Char('\n') + texts[first + 1].whole;
        }
    }
    return {};
}

// The width is ignored because texts are shortened and not wrapped. Gaps lie only between rows:
// three rows of 56 points need 168 + 12 = 180, and an empty list needs 0.
int AnalyticsAppList::heightForWidth(int) const {
    qreal height = 0;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        height += rowHeight(i) + (i > 0 ? rowSpacing : 0);
    }
    return static_cast<int>(std::ceil(height));
}

QSize AnalyticsAppList::sizeHint() const {
    return {700, heightForWidth(700)};
}

void AnalyticsAppList::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const QRectF box = rowRect(i);
        // Rows outside the area to repaint are skipped, which spares their layout and text
        // measuring while the list is scrolled.
        if (box.intersects(QRectF(event->rect()))) {
            paintRow(painter, i, box);
        }
    }
    // Painted after all the rows so that the focus mark lies on top of them. Without focus, or
    // when the chosen app is not in the list, there is none.
    const int current = currentRow();
    if (hasFocus() && current >= 0) {
        screen::paintKeyboardFocus(painter, rowRect(current), 10);
    }
}

void AnalyticsAppList::paintRow(QPainter& painter, int index, const QRectF& box) const {
    const AnalyticsAppRow& row = rows_[static_cast<std::size_t>(index)];
    const RowParts parts = rowParts(box, row, columnNeeds_);
    const QList<PaintedText> texts = rowTexts(index);
    ZorvGlassShape::fillAndStrokeBorder(painter, box, 10, qColour(ZorvGlassTokens::surface1),
                                        qColour(ZorvGlassTokens::borderSubtle));
    painter.setFont(zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold));
    painter.setPen(qColour(row.rankColour));
    painter.drawText(parts.rank, Qt::AlignLeft | Qt::AlignVCenter, qText(row.rankText));
    painter.drawPixmap(parts.icon.toRect(), icons_[static_cast<std::size_t>(index)]);

    // Name, then the state chip right after it.
    const PaintedText& name = texts[0];
    painter.setFont(nameFont());
    painter.setPen(qColour(ZorvGlassTokens::textPrimary));
    // Uses the whole name block because the text's own box is exactly as wide as its measured
    // advance and leaves no slack.
    painter.drawText(QRectF(parts.name.left(), parts.name.top(), parts.name.width(), parts.name.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, name.shown);
    const QFont chipFont = row.isRunning ? smallMono() : zorvSystemFont(10, QFont::Medium);
    const QFontMetricsF chipMetrics(chipFont);
    const qreal chipWidth = stateChipWidth(row);
    const qreal chipHeight = chipMetrics.height() + 3;
    // Starts at the end of the name as shown, not at the end of the block, so a short name keeps
    // its chip beside it.
    const QRectF chip(name.box.right() + 6, parts.name.center().y() - chipHeight / 2, chipWidth, chipHeight);
    const ZorvColor chipInk = row.isRunning ? ZorvGlassTokens::success : ZorvGlassTokens::textMuted;
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(row.isRunning ? ZorvGlassTokens::success.withOpacity(0.14) : ZorvGlassTokens::surface2));
    painter.drawPath(ZorvGlassShape::capsule(chip));
    // Follows the sums in `stateChipWidth`: 6 points of padding, then 10 more for the dot and its
    // gap, which leaves 6 points after the text.
    qreal chipText = chip.left() + 6;
    if (row.isRunning) {
        painter.setBrush(qColour(ZorvGlassTokens::success));
        painter.drawEllipse(QRectF(chipText, chip.center().y() - 3, 6, 6));
        chipText += 10;
    }
    painter.setFont(chipFont);
    painter.setPen(qColour(chipInk));
    painter.drawText(QRectF(chipText, chip.top(), chip.right() - chipText, chip.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, qText(row.stateText));

    // Runs through the entries of `texts` in the order `rowTexts` made them: one step for a path,
    // then two for each column. Skipping the path here but not there would show each figure in the
    // wrong place.
    qsizetype next = 1;
    if (!parts.path.isEmpty()) {
        painter.setFont(smallMono());
        painter.setPen(qColour(ZorvGlassTokens::textMuted));
        painter.drawText(texts[next].box, Qt::AlignLeft | Qt::AlignVCenter, texts[next].shown);
        ++next;
    }
    // Share bar: the track, then the fill fading towards its end.
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(ZorvColor::white(0.08)));
    painter.drawPath(ZorvGlassShape::capsule(parts.bar));
    const QRectF fill(parts.bar.left(), parts.bar.top(), shareFillWidth(row.share, parts.bar.width()),
                      parts.bar.height());
    QLinearGradient gradient(fill.topLeft(), fill.topRight());
    gradient.setColorAt(0, qColour(row.tint));
    gradient.setColorAt(1, qColour(row.tint.withOpacity(0.55)));
    painter.setBrush(gradient);
    painter.drawPath(ZorvGlassShape::capsule(fill));

    for (const AnalyticsMetricColumn& column : row.columns) {
        painter.setFont(shareFont(column.emphasised));
        painter.setPen(qColour(column.shareColour));
        painter.drawText(texts[next].box, Qt::AlignRight | Qt::AlignVCenter, texts[next].shown);
        painter.setFont(smallMono());
        painter.setPen(qColour(ZorvGlassTokens::textSecondary));
        painter.drawText(texts[next + 1].box, Qt::AlignRight | Qt::AlignVCenter, texts[next + 1].shown);
        next += 2;
    }
    if (!parts.kill.isEmpty()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(qColour(ZorvGlassTokens::danger.withOpacity(0.75)));
        painter.drawPath(ZorvGlassShape::roundedRect(parts.kill, 6));
        painter.setFont(killFont());
        painter.setPen(qColour(ZorvColor::white(1)));
        painter.drawText(parts.kill, Qt::AlignCenter, qText(row.killTitle));
    }
}

// Answers with the app's key so that press and release can be compared by app, even if the rows
// were ranked anew between them.
std::optional<std::string> AnalyticsAppList::killButtonAt(QPointF position) const {
    const int row = rowAt(position);
    if (row < 0 || !killButtonRect(row).contains(position)) {
        return std::nullopt;
    }
    return apps_[static_cast<std::size_t>(row)].appKey;
}

void AnalyticsAppList::mousePressEvent(QMouseEvent* event) {
    // Any other mouse button is passed on as no Kill button at all, though it still selects the
    // row below.
    killPress_.press(event->button() == Qt::LeftButton ? killButtonAt(event->position()) : std::nullopt);
    const int row = rowAt(event->position());
    if (row >= 0) {
        setCurrentRow(row);
    }
    QWidget::mousePressEvent(event);
}

void AnalyticsAppList::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release over the Kill button that was pressed kills, and only that app's processes.
    const auto released =
        killPress_.release(event->button() == Qt::LeftButton ? killButtonAt(event->position()) : std::nullopt);
    // Finds the same row `killButtonAt` has just used, since the position is the same and nothing
    // changes the rows between the two calls.
    const int row = rowAt(event->position());
    if (released && row >= 0) {
        killRow(row);
    }
}

// Does not check that the app is running; callers do. The mouse reaches it only through a button
// that a row without a running app does not have, and `handleKey` tests the flag first.
void AnalyticsAppList::killRow(int row) {
    viewModel_.killAllProcessesForAnalyticsApp(apps_[static_cast<std::size_t>(row)], KillAction::killTree);
}

// Searches by key on each call, so the choice follows the app when `setApps` changes the order. If
// the app drops out the result is -1, but the key is kept, and the app is chosen again if it
// returns.
int AnalyticsAppList::currentRow() const {
    for (std::size_t i = 0; i < apps_.size(); ++i) {
        if (apps_[i].appKey == currentKey_) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// An index outside the list is ignored and the current choice stays. Choosing a row also scrolls
// it into view.
void AnalyticsAppList::setCurrentRow(int row) {
    if (row < 0 || row >= static_cast<int>(apps_.size())) {
        return;
    }
    currentKey_ = apps_[static_cast<std::size_t>(row)].appKey;
    showRow(row);
    update();
}

// Scrolls the screen's column so the row is in view.
void AnalyticsAppList::showRow(int row) {
    // Stops at the nearest scroll area that has a widget, as the row's position must be mapped
    // into that widget. Outside any scroll area nothing happens.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (area == nullptr || area->widget() == nullptr) {
            continue;
        }
        const QRectF box = rowRect(row);
        const QPoint centre = mapTo(area->widget(), box.center().toPoint());
        // `ensureVisible` takes a point and margins, so half the row's height makes the entire row
        // visible with 8 points to spare: a 56 point row gives a margin of 36.
        area->ensureVisible(centre.x(), centre.y(), 0, static_cast<int>(box.height() / 2) + 8);
        return;
    }
}

void AnalyticsAppList::openMenu(int row, QPoint global) {
    QMenu* menu = makeContextMenu(row, this);
    // `popup` returns at once, so the menu has to outlive this function and frees itself on
    // closing. An empty menu is not opened and so would not close, which is why it is deleted by
    // hand below.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(global);
}

void AnalyticsAppList::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(*event)) {
        QWidget::keyPressEvent(event);
    }
}

void AnalyticsAppList::keyReleaseEvent(QKeyEvent* event) {
    // Releases go through the same handler as presses because Delete acts on release, with
    // `deletePress_` carrying its state from one event to the other.
    if (!handleKey(*event)) {
        QWidget::keyReleaseEvent(event);
    }
}

// Enter shows the app's first running process in the process list; Delete kills a running app's
// processes as its Kill button does (on the key's release over the row it was pressed on).
bool AnalyticsAppList::handleKey(const QKeyEvent& event) {
    const int count = static_cast<int>(apps_.size());
    // Estimates a page at 60 points a row from the part of the list in view: 600 visible points
    // move by 10 rows. The floor of 120 makes a page at least 2 rows, even when little of the list
    // shows.
    const int page = std::max(1, static_cast<int>(std::max(120, visibleRegion().boundingRect().height()) / 60));
    screen::CardListKeyActions actions;
    actions.activate = [this](int row) {
        const AppUsageSummary& app = apps_[static_cast<std::size_t>(row)];
        // The list of process ids may be empty, and `front` on an empty one is undefined; Enter
        // then does nothing.
        if (app.isCurrentlyRunning && !app.livePIDs.empty()) {
            viewModel_.jumpToProcess(app.livePIDs.front());
        }
    };
    actions.remove = [this](int row) {
        if (apps_[static_cast<std::size_t>(row)].isCurrentlyRunning) {
            killRow(row);
        }
    };
    const auto openRowMenu = [this](int row) {
        const QRectF box = rowRect(row);
        // With no pointer position to go by, the menu opens 40 points in from the row's left edge,
        // at half its height.
        openMenu(row, mapToGlobal(QPoint(static_cast<int>(box.left()) + 40, static_cast<int>(box.center().y()))));
    };
    actions.key = [this](int row) { return apps_[static_cast<std::size_t>(row)].appKey; };
    return screen::handleCardListKey(
        event, currentRow(), count, page, actions, deletePress_, [this](int row) { setCurrentRow(row); }, openRowMenu);
}

void AnalyticsAppList::focusInEvent(QFocusEvent* event) {
    // Focus by keyboard needs a row to start from. Focus by mouse is left out because it arrives
    // before the press, which picks its own row; choosing the first one here would scroll the list
    // away from the pointer.
    if (currentRow() < 0 && !apps_.empty() && event->reason() != Qt::MouseFocusReason) {
        setCurrentRow(0);
    }
    update();
    QWidget::focusInEvent(event);
}

void AnalyticsAppList::focusOutEvent(QFocusEvent* event) {
    // The focus mark depends on `hasFocus`, so it goes only with a repaint.
    update();
    QWidget::focusOutEvent(event);
}

QMenu* AnalyticsAppList::makeContextMenu(int row, QWidget* parent) {
    auto* menu = new ProcessActionMenu(parent);
    // A copy, which the actions below capture in turn: `setApps` may replace `apps_` while the
    // menu is open, and the choice must still apply to the app it was opened on.
    const AppUsageSummary app = apps_[static_cast<std::size_t>(row)];
    for (const AnalyticsMenuItem& item : analyticsContextMenuItems(app, viewModel_.language())) {
        if (item.kind == AnalyticsMenuItem::Kind::divider) {
            menu->addSeparator();
            continue;
        }
        const QColor ink = item.destructive ? toQColor(ZorvGlassTokens::danger) : menu->palette().color(QPalette::Text);
        // An app's name may hold an ampersand, which is shown rather than taken as a mnemonic.
        QAction* action = menu->addAction(processSymbolIcon(item.symbol, ink), qText(item.title).replace("&", "&&"));
        action->setData(static_cast<int>(item.kind));
        action->setProperty(ProcessActionMenu::destructiveProperty, item.destructive);
        const AnalyticsMenuItem::Kind kind = item.kind;
        // The view model outlives every menu the screen opens.
        KillStudioViewModel* viewModel = &viewModel_;
        // With the menu as context object the connection ends when the menu is deleted. The lambda
        // captures neither `this` nor the row index, as the index may stand for another app by
        // then.
        QObject::connect(action, &QAction::triggered, menu, [viewModel, app, kind] {
            switch (kind) {
            case AnalyticsMenuItem::Kind::killAll:
                viewModel->killAllProcessesForAnalyticsApp(app, KillAction::killTree);
                break;
            case AnalyticsMenuItem::Kind::quit:
                viewModel->killAllProcessesForAnalyticsApp(app, KillAction::gracefulQuit);
                break;
            case AnalyticsMenuItem::Kind::inspect:
                viewModel->jumpToProcess(app.livePIDs.front());
                break;
            case AnalyticsMenuItem::Kind::reveal:
                viewModel->revealPathInFinder(app.primaryPath);
                break;
            case AnalyticsMenuItem::Kind::copyPath:
                viewModel->copyPath(app.primaryPath);
                break;
            case AnalyticsMenuItem::Kind::divider:
                break;
            }
        });
    }
    return menu;
}

void AnalyticsAppList::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos());
    if (row < 0) {
        return;
    }
    // Chosen before the menu opens, so the marked row is the one the menu acts on. This may scroll
    // the list, but the menu keeps to the global position of the click.
    setCurrentRow(row);
    openMenu(row, event->globalPos());
}

bool AnalyticsAppList::event(QEvent* event) {
    // Tooltips are worked out at the moment of hovering because one widget paints all the rows and
    // a fixed tooltip could not tell them apart. Other events must go on to the base class, or the
    // handlers above would not be called.
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = tooltipAt(help->pos());
    if (tip.isEmpty()) {
        // Removes a tip still showing from another spot when the pointer rests where there is
        // nothing to tell.
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), plainToolTip(tip), this);
    }
    return true;
}

AnalyticsAppBreakdown::AnalyticsAppBreakdown(KillStudioViewModel& viewModel, QWidget* parent) : QWidget(parent) {
    setObjectName("analyticsBreakdown");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The builder sets `title_`, `hint_`, `emptyBox_`, `empty_` and `list_`. The code after the
    // card uses `empty_`, so the card has to run the builder while it is being constructed.
    outer->addWidget(new ZorvGlassCard(14, 13, [this, &viewModel]() -> QWidget* {
        auto* body = new QWidget;
        auto* stack = new QVBoxLayout(body);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(10);
        auto* header = new QHBoxLayout;
        header->addWidget(new ZorvSymbolIcon("list.number", 13, toQColor(ZorvGlassTokens::textPrimary), body));
        title_ = makeElidedLabel({}, zorvSystemFont(ZorvTextStyle::callout, QFont::Bold), ZorvGlassTokens::textPrimary,
                                 Qt::ElideRight, 1, body);
        header->addWidget(title_);
        // The hint takes what the title leaves, cut short first.
        hint_ = makeElidedLabel({}, zorvSystemFont(ZorvTextStyle::caption2), ZorvGlassTokens::textMuted, Qt::ElideRight,
                                1, body);
        hint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Ignoring the hint's own width keeps a long text from widening the card or pressing on
        // the title; the stretch of 1 then gives it the space left over.
        hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        header->addWidget(hint_, 1);
        stack->addLayout(header);
        // The empty-state text with 24 points above and below it.
        emptyBox_ = new QWidget(body);
        auto* emptyLayout = new QVBoxLayout(emptyBox_);
        emptyLayout->setContentsMargins(0, 24, 0, 24);
        empty_ = new QLabel(emptyBox_);
        empty_->setTextFormat(Qt::PlainText);
        empty_->setWordWrap(true);
        empty_->setFont(zorvSystemFont(ZorvTextStyle::callout));
        emptyLayout->addWidget(empty_);
        stack->addWidget(emptyBox_);
        list_ = new AnalyticsAppList(viewModel, body);
        stack->addWidget(list_);
        return body;
    }));
    auto colour = [](QLabel* label, const ZorvColor& ink) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, toQColor(ink));
        label->setPalette(palette);
    };
    colour(empty_, ZorvGlassTokens::textSecondary);
}

// The title receives the size of the full list, while the rows stop at the limit: with 95 apps it
// is given 95, and the list shows 80.
void AnalyticsAppBreakdown::setApps(const std::vector<AppUsageSummary>& apps, UsageMetricFocus focus,
                                    ZorvLanguage language) {
    title_->setText(QString::fromStdString(analyticsBreakdownTitle(apps.size(), language)));
    hint_->setText(QString::fromStdString(analyticsBreakdownHint(language)));
    empty_->setText(qText(analyticsBreakdownEmptyText(language)));
    emptyBox_->setVisible(apps.empty());
    list_->setVisible(!apps.empty());
    // Called for an empty list too, so the hidden widget drops its old rows and icons.
    list_->setApps(apps, focus, language);
}

} // namespace zorv::app
