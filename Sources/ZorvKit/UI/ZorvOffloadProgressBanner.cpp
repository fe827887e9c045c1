/*
 * Shows the progress of a RAM offload as a tinted panel with a header row, a progress bar, an
 * optional detail text and, in the full layout, a grid of step pills. A model made first from the
 * progress, the language and the presence of the two callbacks settles the texts, the accent
 * colour and which button appears; the rest turns it into widgets. These are built once in the
 * constructor, so they are a snapshot of the progress passed in. Clicks on the header's button go
 * to the stored callbacks, and the panel behind the child widgets is painted separately.
 */
#include "ZorvKit/UI/ZorvOffloadProgressBanner.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassShape.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvAdaptiveGrid.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvProgressTrack.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace zorv {

namespace {

// Gives a qreal so that half-point sizes such as 9.5 survive; the margins and column spacing are
// whole numbers in both layouts, so casting those to int loses nothing.
qreal pick(bool compact, qreal compactValue, qreal fullValue) {
    return compact ? compactValue : fullValue;
}

// One colour serves the symbol, the text and the fill, and only the fill is thinned by the pill's
// own opacity, which keeps the text readable on it.
ZorvCapsuleLabel* stepPill(const ZorvOffloadProgressModel::StepPill& pill) {
    ZorvCapsuleLook look;
    look.symbol = pill.symbol;
    look.symbolSize = 9.5;
    look.font = zorvSystemFont(9.5, pill.semibold ? QFont::DemiBold : QFont::Normal);
    look.textColour = pill.colour;
    look.fill = pill.colour.withOpacity(pill.capsuleOpacity);
    look.spacing = 4;
    look.horizontalPadding = 7;
    look.verticalPadding = 3;
    auto* label = new ZorvCapsuleLabel(QString::fromStdString(pill.title), look);
    // Lets the pill stretch across its grid column while its height stays at the size hint.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return label;
}

} // namespace

// The model has to be initialised before the callbacks are moved into their members, because it
// asks whether each one is set and a moved-from std::function can no longer tell. Members are
// initialised in the order the class declares them, not in the order written here, so model_ must
// stay declared ahead of onCancel_ and onDismiss_.
ZorvOffloadProgressBanner::ZorvOffloadProgressBanner(const ZorvRAMOffloadLiveProgress& progress, ZorvLanguage language,
                                                     bool compact, std::function<void()> onCancel,
                                                     std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), model_(ZorvOffloadProgressModel::make(progress, language, static_cast<bool>(onCancel),
                                                             static_cast<bool>(onDismiss))),
      compact_(compact), onCancel_(std::move(onCancel)), onDismiss_(std::move(onDismiss)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(static_cast<int>(pick(compact, 10, 14)), static_cast<int>(pick(compact, 8, 10)),
                               static_cast<int>(pick(compact, 10, 14)), static_cast<int>(pick(compact, 8, 10)));
    column->setSpacing(static_cast<int>(pick(compact, 6, 8)));
    column->addWidget(makeHeader(compact, language));
    // Copied out because the track keeps its callback after the constructor returns, when the
    // `progress` reference may no longer be valid. The callback takes the width as an argument, so
    // the filled part can be worked out anew for whatever width the track has.
    const double fraction = progress.fractionCompleted;
    column->addWidget(new ZorvProgressTrack(
        pick(compact, 5, 7), ZorvColor::white(0.10), model_.accentColour.withOpacity(0.75), model_.accentColour,
        [fraction](double width) { return ZorvOffloadProgressModel::fillWidth(fraction, width); }));
    if (!model_.detail.empty()) {
        // Two lines in the compact layout, one in the full one, the rest ending with "…".
        column->addWidget(makeElidedLabel(model_.detail, zorvMonospacedFont(pick(compact, 9.5, 10.5)),
                                          ZorvGlassTokens::textSecondary, Qt::ElideRight, compact ? 2 : 1));
    }
    // The compact layout leaves the grid out altogether, so the step label in the header is what
    // still tells the step there.
    if (!compact) {
        column->addWidget(makePills());
    }
}

// Lays the row out from left to right: state symbol, step label, phase title, free space, byte
// count, percentage and button. The widget is made without a parent and belongs to the banner once
// the constructor adds it to the column.
QWidget* ZorvOffloadProgressBanner::makeHeader(bool compact, ZorvLanguage language) {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    if (model_.showSpinner) {
        row->addWidget(new ZorvSpinner(pick(compact, 12, 14), ZorvGlassTokens::textSecondary));
    } else {
        ZorvCapsuleLook seal;
        seal.symbol = "checkmark.seal.fill";
        seal.symbolSize = pick(compact, 12, 14);
        seal.textColour = ZorvGlassTokens::success;
        seal.horizontalPadding = 0;
        seal.verticalPadding = 0;
        // With an empty text and no padding, the capsule serves as a bare symbol, taking the
        // spinner's place at the same nominal size of 12 or 14.
        row->addWidget(new ZorvCapsuleLabel(QString(), seal));
    }
    ZorvCapsuleLook step;
    step.font = zorvMonospacedFont(pick(compact, 9, 9.5), QFont::Bold);
    step.textColour = model_.accentColour;
    step.fill = model_.accentColour.withOpacity(0.24);
    step.horizontalPadding = 6;
    step.verticalPadding = 2;
    row->addWidget(new ZorvCapsuleLabel(QString::fromStdString(model_.stepLabel), step));
    QLabel* title = makeElidedLabel(model_.phaseTitle, zorvSystemFont(pick(compact, 11, 12.5), QFont::DemiBold),
                                    ZorvGlassTokens::textPrimary);
    // The title has no stretch of its own, so spare width goes to the stretch after it and pushes
    // the figures and the button to the right edge. When space is short, the title can be elided.
    row->addWidget(title, 0);
    row->addStretch(1);
    row->addSpacing(4);
    // Skipped when empty, so no blank label takes up row spacing before the percentage.
    if (!model_.byteText.empty()) {
        row->addWidget(makePlainLabel(model_.byteText, zorvMonospacedFont(pick(compact, 9.5, 10.5), QFont::DemiBold),
                                      ZorvGlassTokens::textSecondary));
    }
    row->addWidget(makePlainLabel(model_.percentText, zorvMonospacedFont(pick(compact, 10.5, 11.5), QFont::Bold),
                                  model_.accentColour));
    if (model_.button == ZorvOffloadProgressModel::Button::cancel) {
        // A glass button sized to the banner's small type, so it never outgrows the header row.
        const ZorvButtonAppearance glass = ZorvGlassButtonStyle{false}.makeBody(false);
        ZorvCapsuleLook look;
        look.font = zorvSystemFont(pick(compact, 9.5, 10.5), QFont::DemiBold);
        look.textColour = glass.textColour;
        look.fill = glass.fill;
        look.border = glass.border;
        look.cornerRadius = 6;
        look.horizontalPadding = 8;
        look.verticalPadding = 2;
        auto* cancel = new ZorvCapsuleLabel(QString::fromStdString(zorvText("Cancel", "İptal", {}, language)), look);
        cancel->setClickable(true);
        // The callback is called without a test, so the model may choose this button only when it
        // was told that a cancel callback exists; an empty std::function would throw. The dismiss
        // button below relies on the same rule. Having the banner as context ends the connection
        // with it.
        connect(cancel, &ZorvCapsuleLabel::clicked, this, [this] { onCancel_(); });
        row->addWidget(cancel);
    } else if (model_.button == ZorvOffloadProgressModel::Button::dismiss) {
        ZorvCapsuleLook cross;
        cross.symbol = "xmark";
        cross.symbolSize = 9.5;
        cross.textColour = ZorvGlassTokens::textMuted;
        cross.horizontalPadding = 2;
        cross.verticalPadding = 2;
        auto* close = new ZorvCapsuleLabel(QString(), cross);
        close->setClickable(true);
        connect(close, &ZorvCapsuleLabel::clicked, this, [this] { onDismiss_(); });
        row->addWidget(close);
    }
    // The banner's column lays out its wrapping parts by their height for the width, and gave this
    // row only its preferred height, which is less than what its capsules need.
    header->setMinimumHeight(row->totalMinimumSize().height());
    return header;
}

// Pills are added in the model's order. The column minimum and spacing come from the model class,
// so a change to the grid's measure belongs there.
QWidget* ZorvOffloadProgressBanner::makePills() {
    auto* grid = new ZorvAdaptiveGrid(ZorvOffloadProgressModel::pillColumnMinimum,
                                      ZorvOffloadProgressModel::pillColumnSpacing, 6);
    for (const auto& pill : model_.pills) {
        grid->addItem(stepPill(pill));
    }
    return grid;
}

// Draws only the panel; Qt paints the child widgets after their parent, so they land on top of the
// tint. The fill and the border share the accent colour at opacities 0.12 and 0.40, which keeps
// the edge visible against the fill.
void ZorvOffloadProgressBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    ZorvGlassShape::fillAndStrokeBorder(painter, QRectF(rect()), pick(compact_, 10, 11),
                                        toQColor(model_.accentColour.withOpacity(0.12)),
                                        toQColor(model_.accentColour.withOpacity(0.40)));
}

} // namespace zorv
