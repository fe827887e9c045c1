/*
 * Lays out the analytics toolbar and ties its controls to the view model. User input flows one
 * way, from a control into the view model's properties and actions, and refresh copies the state
 * back into the controls, so the picker's highlight and the active chip change only there. The
 * layout comes from placeAnalyticsToolbar, a function of sizes alone; the height hints and
 * resizeEvent both go through it and therefore agree. It tries one row first and otherwise wraps
 * the chips onto lines of their own below the picker and the actions.
 */
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsToolbar.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsControls.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsFormat.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvChip.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QHBoxLayout>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv::app {

namespace {

constexpr qreal sidePadding = 16;
constexpr qreal verticalPadding = 11;
constexpr qreal rowSpacing = 10;
constexpr qreal chipSpacing = 5;
// The least free space between chips and actions. With rowSpacing on both sides of it, the gap is
// at least 24 points.
constexpr qreal minimumSpacer = 4;
constexpr qreal lineSpacing = 8;
constexpr qreal wrappedChipSpacing = 6;

// Centres an item in its row: a chip 24 high in a row of 30 that starts at 11 is placed at y = 14.
QRectF centredIn(qreal x, qreal top, qreal rowHeight, QSizeF size) {
    return {x, top + (rowHeight - size.height()) / 2, size.width(), size.height()};
}

} // namespace

// Chips in the result stand in the order they were passed in, one rectangle each, and the caller
// relies on that to match them to widgets.
AnalyticsToolbarPlacement placeAnalyticsToolbar(qreal width, QSizeF picker, const std::vector<QSizeF>& chips,
                                                QSizeF actions, qreal actionsSlack) {
    AnalyticsToolbarPlacement placement;
    qreal chipsWidth = 0;
    qreal chipsHeight = 0;
    for (const QSizeF& chip : chips) {
        chipsWidth += chip.width();
        chipsHeight = std::max(chipsHeight, chip.height());
    }
    // One gap fewer than there are chips. The size is unsigned, so without the max an empty list
    // would wrap round to a huge number.
    chipsWidth += chipSpacing * static_cast<qreal>(std::max<std::size_t>(chips.size(), 1) - 1);
    // The narrowest width that holds everything in one row. A picker of 270, chips of 400 and
    // actions of 300 need 32 + 270 + 10 + 400 + 10 + 4 + 10 + 300 = 1036.
    const qreal oneRow = 2 * sidePadding + picker.width() + rowSpacing + chipsWidth + rowSpacing + minimumSpacer +
                         rowSpacing + actions.width();
    if (oneRow <= width) {
        const qreal rowHeight = std::max({picker.height(), chipsHeight, actions.height()});
        placement.picker = centredIn(sidePadding, verticalPadding, rowHeight, picker);
        qreal x = placement.picker.right() + rowSpacing;
        for (const QSizeF& chip : chips) {
            placement.chips.push_back(centredIn(x, verticalPadding, rowHeight, chip));
            x += chip.width() + chipSpacing;
        }
        // The actions are placed from the right edge, so spare width collects between them and the
        // chips.
        placement.actions = centredIn(width - sidePadding - actions.width(), verticalPadding, rowHeight, actions);
        placement.height = 2 * verticalPadding + rowHeight;
        return placement;
    }
    placement.twoLines = true;
    const qreal firstRow = std::max(picker.height(), actions.height());
    // What is left for the actions beside the picker. At a width of 600 with a picker of 270 this
    // is 600 - 32 - 270 - 20 - 4 = 274.
    const qreal room = width - 2 * sidePadding - picker.width() - 2 * rowSpacing - minimumSpacer;
    // Actions of 300 in a room of 274 give up 26. The shrink is never negative, so they do not
    // grow, and never more than actionsSlack.
    const qreal shrink = std::clamp(actions.width() - room, 0.0, actionsSlack);
    const QSizeF fitted(actions.width() - shrink, actions.height());
    placement.picker = centredIn(sidePadding, verticalPadding, firstRow, picker);
    placement.actions = centredIn(width - sidePadding - fitted.width(), verticalPadding, firstRow, fitted);
    const qreal secondTop = verticalPadding + firstRow + lineSpacing;
    // Held at 0 or more because the size hints may ask with a width as small as 1, less than the
    // side padding.
    const qreal lineWidth = std::max(width - 2 * sidePadding, 0.0);
    const auto corners = ZorvFlowLayout::placeSubviews(QRectF(sidePadding, secondTop, lineWidth, 0), chips,
                                                       wrappedChipSpacing, wrappedChipSpacing);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        placement.chips.emplace_back(corners[i], chips[i]);
    }
    // The spacings have to be the same as in placeSubviews above, or the height would not match
    // where the chips were put.
    const qreal chipLines =
        ZorvFlowLayout::sizeThatFits(lineWidth, chips, wrappedChipSpacing, wrappedChipSpacing).height();
    placement.height = secondTop + chipLines + verticalPadding;
    return placement;
}

AnalyticsToolbar::AnalyticsToolbar(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("analyticsToolbar");
    picker_ = new AnalyticsRangePicker(this);
    picker_->setObjectName("analyticsRangePicker");
    // The range is stored before the rebuild is asked for, so the new report can be made for it.
    connect(picker_, &AnalyticsRangePicker::rangeChosen, this, [this](UsageTimeRange range) {
        viewModel_.analyticsRange.set(range);
        viewModel_.rebuildAnalyticsReport();
    });
    for (const UsageMetricFocus focus : allUsageMetricFoci) {
        auto* chip = new ZorvChip(QString(), ZorvChipLook{ZorvTextStyle::caption, 9, 5, 0.8}, this);
        chip->setSymbol(metricFocusSymbol(focus));
        // Only a pointer is passed to fromUtf8, which reads up to the terminating null, so raw
        // values must be null-terminated text.
        chip->setObjectName(QString("analyticsFocusChip-") + QString::fromUtf8(rawValue(focus).data()));
        // A tap on the active chip rebuilds too.
        connect(chip, &ZorvChip::clicked, this, [this, focus] {
            viewModel_.analyticsFocus.set(focus);
            viewModel_.rebuildAnalyticsReport();
        });
        // The position in chips_ is also the chip's index in the placement.
        chips_.emplace_back(focus, chip);
    }
    // The filter box and both buttons share one parent widget, so the layout can move and shrink
    // them as a single item.
    actions_ = new QWidget(this);
    auto* group = new QHBoxLayout(actions_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    filter_ = new AnalyticsFilterBox(actions_);
    // textEdited fires for typing but not for setText, so the text that refresh copies in is not
    // sent back to the view model.
    connect(filter_->field(), &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.analyticsSearchQuery.set(text.toStdString()); });
    // The stretch gives width changes to the filter box, while the buttons keep their size.
    group->addWidget(filter_, 1);
    csv_ = new ZorvButton("square.and.arrow.up", "CSV", ZorvGlassButtonStyle{false}, actions_);
    csv_->setObjectName("analyticsExportButton");
    connect(csv_, &ZorvButton::clicked, this, [this] { viewModel_.exportAnalyticsCSV(); });
    group->addWidget(csv_);
    clear_ = new ZorvButton("trash", QString(), ZorvGlassButtonStyle{false}, actions_);
    clear_->setObjectName("analyticsClearButton");
    connect(clear_, &ZorvButton::clicked, this, [this] { viewModel_.clearAnalyticsHistory(); });
    group->addWidget(clear_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes last because it uses all the controls made above and lays them out.
    refresh();
}

QLineEdit* AnalyticsToolbar::filterField() const {
    return filter_->field();
}

// Copies language, range, focus and query from the view model into the controls, then lays them
// out again.
void AnalyticsToolbar::refresh() {
    const ZorvLanguage language = viewModel_.language();
    // The titles must follow the order of allUsageTimeRanges, since the picker matches them by
    // index.
    picker_->setTitles({usageRangeTitle(UsageTimeRange::last1h, language),
                        usageRangeTitle(UsageTimeRange::last6h, language),
                        usageRangeTitle(UsageTimeRange::last24h, language),
                        usageRangeTitle(UsageTimeRange::kernelCumulative, language)});
    picker_->setSelected(viewModel_.analyticsRange());
    for (const auto& [focus, chip] : chips_) {
        chip->setText(QString::fromStdString(metricFocusTitle(focus, language)));
        chip->setActive(focus == viewModel_.analyticsFocus());
    }
    filter_->field()->setPlaceholderText(
        QString::fromStdString(viewModel_.t("Filter app or path...", "Uygulama veya yol ara...")));
    // Only a change from elsewhere is copied in, so typing keeps its cursor.
    const QString query = QString::fromStdString(viewModel_.analyticsSearchQuery());
    if (filter_->field()->text() != query) {
        filter_->field()->setText(query);
    }
    clear_->setToolTip(
        QString::fromStdString(viewModel_.t("Clear recorded 24h history", "Kaydedilen 24 saatlik geçmişi sıfırla")));
    // Texts in another language can change the chip widths and with them the row count and height.
    updateGeometry();
    // Called directly because new texts do not resize the toolbar itself. The handler does not use
    // its event, so null is fine here.
    resizeEvent(nullptr);
}

// The widest form of the group: the filter box at its maximum of 165, then both buttons with the
// layout's spacing of 8. With buttons of 70 and 34 that is 165 + 8 + 70 + 8 + 34 = 285.
QSizeF AnalyticsToolbar::actionsSize() const {
    const QSize csv = csv_->sizeHint();
    const QSize clear = clear_->sizeHint();
    const qreal height = std::max({filter_->sizeHint().height(), csv.height(), clear.height()});
    return {165.0 + 8 + csv.width() + 8 + clear.width(), height};
}

AnalyticsToolbarPlacement AnalyticsToolbar::placement(int width) const {
    std::vector<QSizeF> chips;
    for (const auto& entry : chips_) {
        chips.emplace_back(entry.second->sizeHint());
    }
    // The slack of 55 is the filter box's maximum width less its minimum.
    return placeAnalyticsToolbar(width, picker_->sizeHint(), chips, actionsSize(), 165.0 - 110.0);
}

int AnalyticsToolbar::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(placement(width).height));
}

QSize AnalyticsToolbar::sizeHint() const {
    const int width = 900;
    return {width, heightForWidth(width)};
}

// Uses the current width, or 1 before there is one, so that the minimum height fits the present
// number of lines.
QSize AnalyticsToolbar::minimumSizeHint() const {
    return {0, heightForWidth(std::max(width(), 1))};
}

void AnalyticsToolbar::resizeEvent(QResizeEvent*) {
    const AnalyticsToolbarPlacement placed = placement(width());
    // Rounds outwards, so a picker centred at a fractional y is not cut off; the other items are
    // rounded to the nearest pixel.
    picker_->setGeometry(placed.picker.toAlignedRect());
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i].second->setGeometry(placed.chips[i].toRect());
    }
    actions_->setGeometry(placed.actions.toRect());
    // setFixedHeight can cause another resize event and so lead back here. The second pass finds
    // the height already right and stops.
    if (twoLines_ != placed.twoLines || height() != static_cast<int>(std::ceil(placed.height))) {
        twoLines_ = placed.twoLines;
        setFixedHeight(static_cast<int>(std::ceil(placed.height)));
    }
}

} // namespace zorv::app
