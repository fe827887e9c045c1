/*
 * Paints one app's spending summary from a finished model: a header with an optional badge, one
 * row per period, an optional no-budget line and the warnings. All of it is built once in the
 * constructor, which hands rows and warnings to two helpers that each return a widget without a
 * parent; adding that widget to the block's layout gives it its owner. Texts, tints and ratios
 * arrive ready in the model, so the only arithmetic left here is the bar's fill, worked out again
 * at each paint from the current width.
 */
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetSummaryBlock.hpp"

#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace zorv {

// The height is fixed at 5, the same figure paintEvent draws with and sizeHint reports, so the
// three have to change together. Only the width follows the layout.
ZorvCompactProgressBar::ZorvCompactProgressBar(double ratio, ZorvColor tint, QWidget* parent)
    : QWidget(parent), ratio_(ratio), tint_(tint) {
    setFixedHeight(5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Draws the track over the whole width first and the fill on top of it, both from the left edge.
// At a width of 120 a ratio of 0.5 fills 60, and a ratio of 1.3 is clamped and fills all 120.
void ZorvCompactProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(0, 0, width(), 5);
    painter.fillPath(ZorvGlassShape::capsule(track), toQColor(ZorvGlassTokens::surface2));
    const double fill = ZorvCompactProgressGeometry::fillWidth(ratio_, track.width());
    // A ratio of 0 or below gives a width of 0, and then only the track is drawn.
    if (fill > 0) {
        painter.fillPath(ZorvGlassShape::capsule(QRectF(0, 0, fill, 5)), toQColor(tint_));
    }
}

namespace {

// Label on the left, value on the right, pushed apart by the stretch. Without a limit there is
// nothing to measure against, so the value takes the plainer look and the bar is left out,
// whatever ratio and tint the row carries.
QWidget* spendRowWidget(const ZorvSpendRowModel& row) {
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(makePlainLabel(row.label, zorvSystemFont(11), ZorvGlassTokens::textSecondary));
    line->addStretch(1);
    line->addWidget(
        row.hasLimit
            ? makePlainLabel(row.valueText, zorvMonospacedFont(11, QFont::Medium), ZorvGlassTokens::textPrimary)
            : makePlainLabel(row.valueText, zorvMonospacedFont(11), ZorvGlassTokens::textSecondary));
    // The labels have no parent until this call: adding the filled line to the widget's own layout
    // makes them its children.
    column->addLayout(line);
    if (row.hasLimit) {
        column->addWidget(new ZorvCompactProgressBar(row.effectiveRatio, row.barTint));
    }
    return widget;
}

// Panel, border and symbol share the warning's colour at different opacities, so the model's one
// colour sets the look of the whole row.
QWidget* warningRow(const ZorvBudgetWarningModel& warning) {
    auto* panel = new ZorvRoundedPanel(8.0, warning.colour.withOpacity(0.14), warning.colour.withOpacity(0.32));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    auto* symbol = new ZorvSymbolView(warning.symbol, 11, warning.colour);
    symbol->setContentsMargins(0, 1, 0, 0);
    row->addWidget(symbol, 0, Qt::AlignTop);
    // The text starts on the symbol's line: a wrapping label left to itself is centred in the height it
    // guessed for a narrower width.
    QLabel* message = makeWrappingLabel(warning.message, zorvSystemFont(11), ZorvGlassTokens::textPrimary);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stretch of 1 gives the message the width the symbol leaves over.
    row->addWidget(message, 1, Qt::AlignTop);
    return panel;
}

} // namespace

// Keeps its own copy of the model, so the caller's may go away afterwards. There is no way to
// update the block in place: a changed model needs a new block.
ZorvAppBudgetSummaryBlock::ZorvAppBudgetSummaryBlock(const ZorvBudgetSummaryModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new ZorvSymbolView("gauge.with.dots.needle.33percent", 11, ZorvGlassTokens::textSecondary));
    header->addWidget(makePlainLabel(model.title, zorvSystemFont(11.5, QFont::DemiBold), ZorvGlassTokens::textPrimary));
    header->addStretch(1);
    // The badge colour is read only inside this branch, because the model sets it only together
    // with a badge.
    if (model.badge) {
        ZorvCapsuleLook look;
        look.font = zorvSystemFont(10, QFont::DemiBold);
        look.textColour = model.badgeColour;
        look.fill = model.badgeColour.withOpacity(0.16);
        look.horizontalPadding = 6;
        look.verticalPadding = 2;
        header->addWidget(new ZorvCapsuleLabel(QString::fromStdString(*model.badge), look));
    }
    column->addLayout(header);
    for (const auto& row : model.rows) {
        column->addWidget(spendRowWidget(row));
    }
    if (model.noBudgetText) {
        column->addWidget(makeWrappingLabel(*model.noBudgetText, zorvSystemFont(11), ZorvGlassTokens::textMuted));
    }
    // The warnings get a column of their own so that they sit 5 apart, closer than the 8 between
    // the block's other parts.
    if (!model.warnings.empty()) {
        auto* warnings = new QVBoxLayout;
        warnings->setSpacing(5);
        for (const auto& warning : model.warnings) {
            warnings->addWidget(warningRow(warning));
        }
        column->addLayout(warnings);
    }
}

} // namespace zorv
