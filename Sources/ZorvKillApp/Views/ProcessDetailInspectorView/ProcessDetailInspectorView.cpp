/*
 * Shows the selected process as a scrolling column of cards, or a hint page when nothing is
 * selected. A relevant view-model change leads to refresh, which reads the state afresh into
 * display_ and lets the cards compare it with shown_, or with shownGrid_ for the action grid.
 * Cards that differ are emptied and refilled; the metrics and loading cards keep their labels and
 * only get new text. Once all cards are up to date, display_ becomes shown_. Presses go back to
 * the view model, with the press guard watching the buttons of the action grid and the kill
 * buttons.
 */
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessDetailInspectorView.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessHealthBadge.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbols.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/InspectorActionGridModel.hpp"
#include "ZorvKillApp/Views/ProcessIcons/ProcessIconWidget.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/WrappedTextLabel.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFlowLayout.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassCard.hpp"
#include "ZorvKit/Design/ZorvIconButton.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"
#include "ZorvKit/UI/ZorvSymbolIcon.hpp"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zorv::app {

using screen::column;
using screen::label;
using screen::monospaced;

namespace {

// The health capsule as a widget of its own size.
class HealthBadgeWidget final : public QWidget {
public:
    // The widget takes the badge by value and is fixed to the badge's own size, so painting from
    // the origin fills it exactly. It has no way to change its badge: a new health state needs a
    // new widget, which the header's rebuild makes.
    HealthBadgeWidget(ProcessHealthBadge badge, QWidget* parent) : QWidget(parent), badge_(badge) {
        setFixedSize(badge_.sizeHint());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        badge_.paint(painter, {0, 0});
    }

private:
    ProcessHealthBadge badge_;
};

// One of the process views' symbols at a fixed size.
ZorvSymbolIcon* processSymbol(const char* symbol, const ZorvColor& colour, int size, QWidget* parent) {
    // The icon is told to draw with paintProcessSymbol, which knows the symbols these views name
    // and hands other names on to the kit's glyphs.
    auto* icon = new ZorvSymbolIcon(symbol, size, toQColor(colour), parent);
    icon->setSymbolPainter(&paintProcessSymbol);
    return icon;
}

// A bold caption on a tinted capsule: the inspector's tags.
class CapsuleTag final : public QWidget {
public:
    CapsuleTag(const std::string& text, const ZorvColor& ink, const ZorvColor& fill, QWidget* parent)
        : QWidget(parent), text_(qText(text)), ink_(toQColor(ink)), fill_(toQColor(fill)) {
        // The size is the text plus 7 pixels on either side and 3 above and below, rounded up so
        // the text is never cut: an advance of 40.2 gives 54.2 and so a width of 55. It is
        // measured once, as the text and font never change afterwards.
        const QFontMetricsF metrics(font_);
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 14)),
                     static_cast<int>(std::ceil(metrics.height() + 6)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // No pen while the capsule is filled, or it would get an outline; the ink is set only for
        // the text. A radius of half the height makes the ends full half circles.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.setPen(ink_);
        painter.setFont(font_);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QFont font_ = zorvSystemFont(11, QFont::Bold);
    QString text_;
    QColor ink_;
    QColor fill_;
};

QWidget* tag(const std::string& text, const ZorvColor& ink, const ZorvColor& fill, QWidget* parent) {
    return new CapsuleTag(text, ink, fill, parent);
}

// A borderless button showing one of the process views' symbols, with room around it.
ZorvIconButton* rowButton(const char* symbol, const ZorvColor& colour, qreal size, QWidget* parent) {
    auto* button = new ZorvIconButton(symbol, toQColor(colour), size, 3, parent);
    button->setSymbolPainter(&paintProcessSymbol);
    return button;
}

// A link-styled button whose one-line text is shortened with an ellipsis when the row is narrower than
// it (the whole text on hover); it asks for its whole text's width and never for more than an ellipsis.
class ElidedLinkButton final : public QToolButton {
public:
    // The whole text is kept in full_, since text() may hold a shortened form after a resize. The
    // Preferred width lets a layout squeeze the button below its hint, down to minimumSizeHint.
    ElidedLinkButton(const QString& text, QWidget* parent) : QToolButton(parent), full_(text) {
        setText(full_);
        setToolTip(full_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // Asks for the width of the whole text even while a shortened one is shown. If the hint
    // followed the shown text, a button once shortened would never ask for its room back when the
    // pane widens.
    QSize sizeHint() const override {
        QSize size = QToolButton::sizeHint();
        size.setWidth(padding() + advance(full_));
        return size;
    }
    QSize minimumSizeHint() const override { return {padding() + advance("…"), sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QToolButton::resizeEvent(event);
        fitText();
    }
    void changeEvent(QEvent* event) override {
        QToolButton::changeEvent(event);
        // A new font changes the text's width without a resize, so the text is fitted again here.
        // The parent link relies on this, as its font is set after it is constructed.
        if (event->type() == QEvent::FontChange) {
            fitText();
        }
    }

private:
    int advance(const QString& text) const {
        return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text)));
    }
    // The button's room around its text, as the style gives it.
    int padding() const { return QToolButton::sizeHint().width() - advance(text()); }

    void fitText() {
        // The half pixel is slack for rounding, so a button at its full hint shows its whole text.
        // With 12 of padding and an advance of 80.3 the hint is 12 + 81 = 93, which leaves 93 - 12
        // + 0.5 = 81.5 for the text.
        const QString shown = QFontMetricsF(font()).elidedText(full_, Qt::ElideRight, width() - padding() + 0.5);
        // Setting a text asks the layout for a new pass, which may resize the button and lead back
        // here; an unchanged text is therefore not set again.
        if (shown != text()) {
            setText(shown);
        }
    }

    QString full_;
};

// A card's title: it wraps rather than widen the pane.
QLabel* titleLabel(const std::string& text, const ZorvColor& colour, QWidget* parent) {
    QLabel* title = label(text, zorvSystemFont(12, QFont::Bold), colour, parent);
    title->setWordWrap(true);
    return title;
}

QFont caption(QFont::Weight weight = QFont::Normal) {
    return zorvSystemFont(12, weight);
}

QFont caption2(QFont::Weight weight = QFont::Normal) {
    return zorvSystemFont(11, weight);
}

ZorvColor accent() {
    return ZorvProductPalette::deepCrimson.accentColor();
}

// Both glass styles share one button style and differ only in its flag, which is true for
// glassActive.
ZorvButtonStyle styleOf(InspectorActionButton::Style style) {
    if (style == InspectorActionButton::Style::primary) {
        return ZorvPrimaryButtonStyle{};
    }
    return ZorvGlassButtonStyle{style == InspectorActionButton::Style::glassActive};
}

// Whether the header would draw the same: it changes only with the process's identity and state.
bool sameHeader(const ProcessInspectorDisplay& a, const ProcessInspectorDisplay& b) {
    // Without a process on both sides there is nothing to compare, so the answer is to redraw.
    if (!a.process || !b.process) {
        return false;
    }
    const ProcessEntry& x = *a.process;
    const ProcessEntry& y = *b.process;
    // A start time is compared along with the pid because the system reuses pids. The paths are
    // here because the icon widget is built from the process. CPU and memory figures are left out,
    // so the header is not rebuilt each time they move. Whatever fillHeader newly shows must be
    // added here, or it will go stale.
    return x.pid == y.pid && x.startTime == y.startTime && x.name == y.name && x.healthState == y.healthState &&
           x.bundlePath == y.bundlePath && x.executablePath == y.executablePath && a.identifiers == b.identifiers &&
           a.frozenTag == b.frozenTag && a.versionTag == b.versionTag && a.otherUserTag == b.otherUserTag &&
           a.healthReason == b.healthReason;
}

// The pid is deliberately no part of this: two processes of the same program can share the card as
// it stands, because its buttons hold paths and the parent's pid, not the selected process. The
// parent's pid is compared besides the link's text, since two parents may read the same while the
// click must go to the right one.
bool samePaths(const ProcessInspectorDisplay& a, const ProcessInspectorDisplay& b) {
    return a.process && b.process && a.pathsTitle == b.pathsTitle && a.pathBlocks == b.pathBlocks &&
           a.bundleIdentifier == b.bundleIdentifier && a.parentLink == b.parentLink && a.parentPID == b.parentPID;
}

} // namespace

ProcessDetailInspectorView::ProcessDetailInspectorView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("processInspector");
    // The inspector's buttons act on the selected process: one pressed just as it took another
    // process, or just as it appeared or moved under the pointer, does nothing.
    pressGuard_ = new screen::PressGuard(*this, [this] { return viewModel_.now(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    emptyState_ = buildEmptyState();
    stack_->addWidget(emptyState_);
    scroll_ = new QScrollArea(stack_);
    // No Tab stop of its own: it scrolls to whatever inside takes the focus.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget;
    content->setObjectName("inspectorCards");
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(14, 14, 14, 14);
    cards->setSpacing(14);
    header_ = makeCard("inspectorHeader", 14, 10);
    actions_ = makeCard("inspectorActions", 12, 8);
    metrics_ = makeCard("inspectorMetrics", 12, 8);
    paths_ = makeCard("inspectorPaths", 12, 9);
    children_ = makeCard("inspectorChildren", 12, 8);
    ports_ = makeCard("inspectorPorts", 12, 6);
    diagnostics_ = makeCard("inspectorDiagnostics", 12, 8);
    // buildLoadingCard returns a plain QWidget pointer, but what it makes is a ZorvGlassCard, so
    // the cast holds as long as it goes on making one.
    loading_ = static_cast<ZorvGlassCard*>(buildLoadingCard());
    for (ZorvGlassCard* card : {header_.card, actions_.card, metrics_.card, paths_.card, children_.card, ports_.card,
                                diagnostics_.card, loading_}) {
        cards->addWidget(card);
    }
    // The stretch takes up spare height, so in a tall window the cards stay at the top at their
    // own heights.
    cards->addStretch(1);
    // The metrics labels are made once here, before the first refresh writes into them.
    buildMetrics();
    scroll_->setWidget(content);
    // The scroll area fills its content's background; the cards sit on the window's ground instead.
    content->setAutoFillBackground(false);
    stack_->addWidget(scroll_);
    layout->addWidget(stack_);
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { propertyChanged(property); });
    // The first fill comes last: it uses the guard, both pages, the metrics labels and the loading
    // text made above.
    refresh();
}

// Which property changed does not matter beyond this filter, as refresh reads all of its inputs
// again. A property that newly affects the inspector must be added to the list, or the cards will
// lag behind it until another change arrives.
void ProcessDetailInspectorView::propertyChanged(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::snapshot:
    case KillStudioProperty::selectedPID:
    case KillStudioProperty::selectedDetail:
    case KillStudioProperty::isLoadingDetail:
    case KillStudioProperty::language:
    case KillStudioProperty::virtualMemorySummary:
    case KillStudioProperty::guardedRules:
        refresh();
        break;
    default:
        break;
    }
}

ProcessDetailInspectorView::CardSlot ProcessDetailInspectorView::makeCard(const char* name, qreal padding,
                                                                          int spacing) {
    CardSlot slot;
    // The builder fills the slot through references: column sets slot.rows and returns the body.
    // It refers to the local slot, so it must run within the card's constructor, and the use of
    // slot.body just below relies on that too.
    slot.card = new ZorvGlassCard(padding, 14, [&slot, spacing]() -> QWidget* {
        slot.body = column(spacing, slot.rows);
        return slot.body;
    });
    slot.card->setObjectName(name);
    slot.body->setObjectName(QString(name) + "Body");
    return slot;
}

// Empties a card's layout but keeps its body and layout for the next fill. Taking an item hands
// over the layout item, not the widget in it, so both are disposed of: the item at once, the
// widget later. Rows nested as layouts are emptied one level deep, which is as far as it looks.
void ProcessDetailInspectorView::clear(CardSlot& slot) {
    // A card's old rows may hold the button whose click led here: they go once the click is over.
    while (QLayoutItem* item = slot.rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once, because deletion waits for the event loop and the old row would
            // otherwise stay visible over the new ones until then.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                if (QWidget* widget = child->widget()) {
                    widget->hide();
                    widget->deleteLater();
                }
                delete child;
            }
        }
        // A nested layout is its own layout item, so this deletes it too; a spacer has nothing
        // else to free.
        delete item;
    }
}

QWidget* ProcessDetailInspectorView::buildEmptyState() {
    auto* page = new QWidget(this);
    page->setObjectName("inspectorEmpty");
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(12);
    layout->setContentsMargins(24, 0, 24, 0);
    layout->addStretch(1);
    layout->addWidget(processSymbol("cursorarrow.click.2", accent(), 34, page), 0, Qt::AlignHCenter);
    // The texts start empty and are set by refresh, which finds both labels by their object names.
    // The names here and there must stay the same.
    auto* title = label({}, zorvSystemFont(13, QFont::DemiBold), ZorvGlassTokens::textPrimary, page);
    title->setObjectName("emptyTitle");
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* hint = label({}, zorvSystemFont(12), ZorvGlassTokens::textSecondary, page);
    hint->setObjectName("emptyHint");
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
    return page;
}

// The pid and start time together, such as "42/1000", name one run of a process, so a reused pid
// gives a different key. It is empty when no process is shown.
std::string ProcessDetailInspectorView::shownProcessKey() const {
    return display_.process ? std::to_string(display_.process->pid) + "/" + std::to_string(display_.process->startTime)
                            : std::string();
}

// Brings the whole inspector in line with the view model. The order matters: display_ is filled
// first, the cards then compare it with shown_, and only afterwards does shown_ take its place.
// Calling it with nothing changed is cheap, as the cards that would draw the same are left alone.
void ProcessDetailInspectorView::refresh() {
    ProcessInspectorInputs inputs;
    inputs.selectedProcess = viewModel_.selectedProcess();
    inputs.selectedDetail = viewModel_.selectedDetail();
    inputs.isLoadingDetail = viewModel_.isLoadingDetail();
    inputs.language = viewModel_.language();
    // The frozen state is asked for only when there is a process to ask about.
    if (inputs.selectedProcess) {
        inputs.isFrozenByZorvRAM = viewModel_.isFrozenByZorvRAM(*inputs.selectedProcess);
    }
    display_ = makeProcessInspectorDisplay(inputs);
    // Set before the early return, so the hint page follows a change of language as well.
    emptyState_->findChild<QLabel*>("emptyTitle")->setText(qText(display_.emptyTitle));
    emptyState_->findChild<QLabel*>("emptyHint")->setText(qText(display_.emptyHint));
    if (display_.state == ProcessInspectorState::nothingSelected) {
        stack_->setCurrentWidget(emptyState_);
        // shown_ is left untouched here, since the hidden cards still hold what it describes.
        // Selecting the same process again then redraws only what has changed in between.
        return;
    }
    // A change of language redraws every text; otherwise each card follows only what it shows.
    const bool force = shownLanguage_ != inputs.language || !shown_.process;
    // Another process starts at the top, with its header in sight, wherever the last one was scrolled to.
    const bool otherProcess = !shown_.process || shown_.process->pid != display_.process->pid ||
                              shown_.process->startTime != display_.process->startTime;
    shownLanguage_ = inputs.language;
    updateHeader(force);
    updateActionGrid(force);
    updateMetrics();
    updatePaths(force);
    updateChildren(force);
    updatePorts(force);
    updateDiagnostics(force);
    loadingText_->setText(qText(display_.loadingText));
    loading_->setVisible(display_.state == ProcessInspectorState::loading);
    // Only after all the updates: copied any earlier, shown_ would equal display_ and the cards
    // would find nothing to redraw.
    shown_ = display_;
    stack_->setCurrentWidget(scroll_);
    if (otherProcess) {
        // A refresh of the same process leaves the scroll position alone, so new figures do not
        // pull the reader back to the top.
        scroll_->verticalScrollBar()->setValue(0);
    }
    // Comes last, when the cards are rebuilt and the scroll position is set, so it sees the
    // controls as they now stand.
    pressGuard_->recheck();
}

void ProcessDetailInspectorView::updateHeader(bool force) {
    if (!force && sameHeader(shown_, display_)) {
        return;
    }
    clear(header_);
    fillHeader();
}

// Expects an emptied card and a process in display_. The reference to the process is used only
// during the fill; nothing built here reads it on a later press.
void ProcessDetailInspectorView::fillHeader() {
    const ProcessEntry& process = *display_.process;
    QWidget* body = header_.body;
    QVBoxLayout* rows = header_.rows;
    auto* identityRow = new QWidget(body);
    auto* identity = new QHBoxLayout(identityRow);
    identity->setContentsMargins(0, 0, 0, 0);
    identity->setSpacing(10);
    identity->addWidget(new ProcessIconWidget(process, 36, body));
    // column sets this pointer to the new layout and returns the widget that holds it.
    QVBoxLayout* names = nullptr;
    QWidget* nameColumn = column(3, names);
    // At most two lines, the rest shortened with "…" and whole on hover: a long name without a break
    // must not widen the cards past the pane nor push the actions down.
    auto* name = makeElidedLabel(process.name, zorvSystemFont(13, QFont::DemiBold), ZorvGlassTokens::textPrimary,
                                 Qt::ElideRight, 2, nameColumn);
    name->setObjectName("inspectorProcessName");
    names->addWidget(name);
    // The identifiers line gives way to a narrow inspector (its whole text on hover) rather than
    // widening the cards past the visible column.
    auto* identifiers = makeElidedLabel(display_.identifiers, monospaced(11), ZorvGlassTokens::textSecondary,
                                        Qt::ElideRight, 1, nameColumn);
    identifiers->setObjectName("inspectorIdentifiers");
    names->addWidget(identifiers);
    // The stretch gives the names all the width the icon leaves.
    identity->addWidget(nameColumn, 1);
    rows->addWidget(identityRow);

    auto* tagsRow = new QWidget(body);
    // A flow layout lets the tags run on to a further line in a narrow pane instead of widening
    // the card.
    auto* tags = new ZorvFlowLayout(6, 5, tagsRow);
    tags->addWidget(new HealthBadgeWidget(ProcessHealthBadge(process.healthState, viewModel_.language()), tagsRow));
    constexpr ZorvColor violet = ZorvColor::rgb(169, 139, 255);
    if (display_.frozenTag) {
        tags->addWidget(tag(*display_.frozenTag, violet, violet.withOpacity(0.24), tagsRow));
    }
    if (display_.versionTag) {
        tags->addWidget(tag(*display_.versionTag, ZorvGlassTokens::textSecondary, ZorvGlassTokens::surface2, tagsRow));
    }
    if (display_.otherUserTag) {
        tags->addWidget(
            tag(*display_.otherUserTag, ZorvGlassTokens::warning, ZorvGlassTokens::warning.withOpacity(0.2), tagsRow));
    }
    rows->addWidget(tagsRow);
    // The reason line is always there, one line high (the whole text in its tooltip), so the cards and
    // buttons below stay where they were when a process stops, resumes or turns troubled.
    const std::string reasonText = display_.healthReason.value_or(std::string());
    auto* reason = makeElidedLabel(reasonText, zorvSystemFont(12), ZorvGlassTokens::warning, Qt::ElideRight, 1, body);
    reason->setObjectName("inspectorHealthReason");
    reason->setToolTip(qText(reasonText));
    rows->addWidget(reason);
}

// The grid depends on the menu context as well as on the process, so it is built anew at each
// refresh and compared with the last one drawn, not through display_ and shown_. Building it makes
// no widgets; only a grid that differs costs a redraw.
void ProcessDetailInspectorView::updateActionGrid(bool force) {
    const ProcessEntry& process = *display_.process;
    const ProcessMenuContext context = processMenuContext(viewModel_, process, *ZorvSuiteAppEnvironment::standard());
    InspectorActionGrid grid = buildInspectorActionGrid(process, context);
    // Two processes can give equal grids, and the buttons then stay when the selection changes.
    // That works because the click and the guard's key both look up the process when they run.
    if (!force && shownGrid_ == grid) {
        return;
    }
    clear(actions_);
    QWidget* body = actions_.body;
    actions_.rows->addWidget(titleLabel(grid.title, ZorvGlassTokens::textMuted, body));
    for (std::size_t index = 0; index < grid.rows.size(); ++index) {
        // A divider goes above the sibling-app row, which is the last one when present: with five
        // rows it comes at index 4, since 4 + 1 == 5. With four rows the flag is false and none is
        // drawn.
        if (grid.hasSuiteRow && index + 1 == grid.rows.size()) {
            auto* line = screenpaint::makeDivider(body);
            line->setContentsMargins(0, 2, 0, 2);
            actions_.rows->addWidget(line);
        }
        auto* rowWidget = new QWidget(body);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (const InspectorActionButton& action : grid.rows[index]) {
            auto* button =
                new ZorvButton(action.entry.icon, qText(action.entry.title), styleOf(action.style), rowWidget);
            button->setSymbolPainter(&paintProcessSymbol);
            button->setEnabled(action.entry.enabled);
            button->setToolTip(qText(action.tooltip));
            // Every button of a row takes the same share of it, whatever its title.
            button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            // Copied into the click handler, because the loop's grid is local and is moved away at
            // the end.
            const ProcessMenuEntry entry = action.entry;
            // The press acts on the process as the latest snapshot has it.
            connect(button, &ZorvButton::clicked, this, [this, entry] {
                // The lookup at click time may find no process, as the selection can be cleared
                // while the button still exists; the press then does nothing.
                if (display_.process) {
                    runProcessMenuEntry(viewModel_, *display_.process, entry);
                }
            });
            // The key joins the action's title and the process, as in "action Pause 42/1000". It
            // is worked out at each call, so it changes with the selection even when the button
            // itself is kept, and a button that turns from Pause to Resume has a new key as well.
            pressGuard_->watchControl(
                *button, [this, title = action.entry.title] { return "action " + title + " " + shownProcessKey(); });
            row->addWidget(button, 1);
        }
        actions_.rows->addWidget(rowWidget);
    }
    // Stored only after the buttons are built, since the loop still reads from grid.
    shownGrid_ = std::move(grid);
}

// Builds the one data card that is never cleared. Its figures can change with each snapshot, so
// updateMetrics writes into lasting labels instead of building widgets every time.
void ProcessDetailInspectorView::buildMetrics() {
    QWidget* body = metrics_.body;
    auto* figuresRow = new QWidget(body);
    auto* figures = new QHBoxLayout(figuresRow);
    figures->setContentsMargins(0, 0, 0, 0);
    // Spaced so the four figures with their Turkish titles fit the inspector at the window's minimum width.
    figures->setSpacing(8);
    for (std::size_t i = 0; i < metricTitles_.size(); ++i) {
        QVBoxLayout* box = nullptr;
        QWidget* boxWidget = column(3, box);
        metricTitles_[i] = label({}, caption2(), ZorvGlassTokens::textMuted, boxWidget);
        metricValues_[i] = label({}, monospaced(12, QFont::Bold), ZorvGlassTokens::textPrimary, boxWidget);
        metricValues_[i]->setObjectName(QString("metricValue%1").arg(i));
        box->addWidget(metricTitles_[i]);
        box->addWidget(metricValues_[i]);
        // Equal stretch for the boxes gives the columns an even share of the row.
        figures->addWidget(boxWidget, 1);
    }
    metrics_.rows->addWidget(figuresRow);
    treeDivider_ = screenpaint::makeDivider(body);
    metrics_.rows->addWidget(treeDivider_);
    treeRow_ = new QWidget(body);
    auto* tree = new QHBoxLayout(treeRow_);
    tree->setContentsMargins(0, 0, 0, 0);
    tree->setSpacing(10);
    tree->addWidget(processSymbol("point.3.connected.trianglepath.dotted", accent(), 11, treeRow_));
    // On a narrow pane the label wraps, so the tree's figures keep their room.
    treeLabel_ = label({}, caption2(QFont::Bold), accent(), treeRow_);
    treeLabel_->setObjectName("treeLabel");
    treeLabel_->setWordWrap(true);
    tree->addWidget(treeLabel_, 1);
    treeFigures_ = label({}, monospaced(11, QFont::Bold), ZorvGlassTokens::textPrimary, treeRow_);
    tree->addWidget(treeFigures_);
    metrics_.rows->addWidget(treeRow_);
}

// Takes no force flag, because it writes its texts on each refresh, and a change of language is
// thereby covered.
void ProcessDetailInspectorView::updateMetrics() {
    // Bounded by both sizes: figures beyond the labels are not shown, and with fewer figures the
    // remaining labels keep their text.
    for (std::size_t i = 0; i < metricTitles_.size() && i < display_.metrics.size(); ++i) {
        metricTitles_[i]->setText(qText(display_.metrics[i].first));
        metricValues_[i]->setText(qText(display_.metrics[i].second));
    }
    // The label and the figures make sense only as a pair; if either is missing, the row and its
    // divider both go.
    const bool showsTree = display_.treeLabel && display_.treeFigures;
    treeDivider_->setVisible(showsTree);
    treeRow_->setVisible(showsTree);
    if (showsTree) {
        treeLabel_->setText(qText(*display_.treeLabel));
        treeFigures_->setText(qText(*display_.treeFigures));
    }
}

// Rebuilds the card when its contents or the language differ. The handlers made here hold copies
// of their values, which is why the card may stay when another process has the same paths.
void ProcessDetailInspectorView::updatePaths(bool force) {
    if (!force && samePaths(shown_, display_)) {
        return;
    }
    clear(paths_);
    QWidget* body = paths_.body;
    QVBoxLayout* rows = paths_.rows;
    rows->addWidget(titleLabel(display_.pathsTitle, ZorvGlassTokens::textMuted, body));
    for (const auto& block : display_.pathBlocks) {
        rows->addWidget(pathBlock(block, body));
    }
    if (display_.bundleIdentifier) {
        auto* rowWidget = new QWidget(body);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(label(viewModel_.t("Bundle ID:", "Paket Kimliği:"), caption2(QFont::Bold),
                             ZorvGlassTokens::textMuted, rowWidget));
        // A long identifier is shortened in its middle (whole on hover) so the card keeps the pane's width.
        auto* id = makeElidedLabel(*display_.bundleIdentifier, monospaced(11), ZorvGlassTokens::textSecondary,
                                   Qt::ElideMiddle, 1, rowWidget);
        row->addWidget(id, 1);
        rows->addWidget(rowWidget);
    }
    if (display_.parentLink) {
        rows->addWidget(screenpaint::makeDivider(body));
        auto* rowWidget = new QWidget(body);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(
            label(viewModel_.t("Parent:", "Üst Süreç:"), caption2(QFont::Bold), ZorvGlassTokens::textMuted, rowWidget));
        auto* link = new ElidedLinkButton(qText(*display_.parentLink + " ↗"), rowWidget);
        link->setObjectName("parentLink");
        link->setAutoRaise(true);
        link->setFont(caption2(QFont::DemiBold));
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, toQColor(accent()));
        link->setPalette(palette);
        // A link text is taken to come with a parent's pid, which is read here without a check.
        // The pid is copied, so the click goes to the parent this link names.
        const std::int32_t parent = *display_.parentPID;
        connect(link, &QToolButton::clicked, this, [this, parent] { viewModel_.jumpToProcess(parent); });
        // The left alignment keeps the button at its own width instead of stretching it, so only
        // the text itself takes the click, not the empty rest of the row.
        row->addWidget(link, 1, Qt::AlignLeft);
        rows->addWidget(rowWidget);
    }
}

QWidget* ProcessDetailInspectorView::pathBlock(const ProcessInspectorPathBlock& block, QWidget* parent) {
    QVBoxLayout* rows = nullptr;
    QWidget* body = column(3, rows);
    // column takes no parent, so the block is given one here.
    body->setParent(parent);
    auto* headerRow = new QWidget(body);
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    // The title gives way to the three buttons in a narrow inspector; the file's size after it stays
    // whole, as a figure cut short would show a number that is not there.
    auto* title = makeElidedLabel(block.title, caption2(QFont::Bold), ZorvGlassTokens::textSecondary, Qt::ElideRight, 1,
                                  headerRow);
    title->setObjectName("pathTitle");
    // Maximum lets the title shrink but not grow past its text, so the size stands right beside it
    // and the spare width goes to the stretch before the buttons.
    title->setSizePolicy(QSizePolicy::Maximum, title->sizePolicy().verticalPolicy());
    header->addWidget(title);
    if (block.size) {
        QLabel* size = label("(" + *block.size + ")", caption2(QFont::Bold), ZorvGlassTokens::textSecondary, headerRow);
        size->setObjectName("pathSize");
        header->addWidget(size);
    }
    header->addStretch(1);
    // A copy, as block belongs to display_, which the next refresh replaces while the buttons may
    // live on.
    const std::string path = block.path;
    // onClick is generic because each lambda passed in has a type of its own. The row and its
    // layout are captured as pointers by value, and the buttons appear in the order of the calls.
    auto addButton = [this, headerRow, header](const char* symbol, const std::string& tooltip, auto onClick) {
        auto* button = rowButton(symbol, ZorvGlassTokens::textSecondary, 11, headerRow);
        button->setHelpText(qText(tooltip));
        connect(button, &QAbstractButton::clicked, this, onClick);
        header->addWidget(button);
    };
    addButton("doc.on.doc", viewModel_.t("Copy path", "Yolu kopyala"), [this, path] { viewModel_.copyPath(path); });
    addButton("folder", viewModel_.t("Show in File Manager", "Dosya Yöneticisinde Göster"),
              [this, path] { viewModel_.revealPathInFinder(path); });
    addButton("terminal", viewModel_.t("Open folder in Terminal", "Klasörü Terminal'de Aç"),
              [this, path] { viewModel_.openFolderInTerminal(path); });
    rows->addWidget(headerRow);
    // At most three lines; a longer path gives way in its middle, so the file's own name stays in sight.
    auto* text = new WrappedTextLabel(qText(path), 3, Qt::ElideMiddle, body);
    text->setObjectName("pathText");
    text->setFont(monospaced(10.5));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, toQColor(ZorvGlassTokens::textMuted));
    text->setPalette(palette);
    rows->addWidget(text);
    return body;
}

// Shows one row for each child listed, or hides the card when there is none. The rows act on the
// child they name, not on the selected process.
void ProcessDetailInspectorView::updateChildren(bool force) {
    const auto& card = display_.childrenCard;
    // Set before the comparison, so visibility follows display_ even when the rows are kept. Two
    // missing cards compare equal and end there.
    children_.card->setVisible(card.has_value());
    if (!force && card == shown_.childrenCard) {
        return;
    }
    clear(children_);
    // The old rows are cleared first, so a hidden card does not keep buttons for children that are
    // no longer listed.
    if (!card) {
        return;
    }
    QWidget* body = children_.body;
    children_.rows->addWidget(titleLabel(card->title, ZorvGlassTokens::textMuted, body));
    for (const ProcessInspectorChildRow& child : card->rows) {
        auto* rowWidget = new QWidget(body);
        rowWidget->setObjectName("childRow");
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 3, 0, 3);
        row->setSpacing(8);
        row->addWidget(makeElidedLabel(child.child.name, caption(QFont::Medium), ZorvGlassTokens::textPrimary,
                                       Qt::ElideRight, 1, rowWidget),
                       1);
        row->addWidget(label(child.pidText, monospaced(11), ZorvGlassTokens::textMuted, rowWidget));
        row->addWidget(label(child.memoryText, monospaced(11), ZorvGlassTokens::textSecondary, rowWidget));
        auto* kill = rowButton("xmark.circle.fill", ZorvGlassTokens::danger, 13, rowWidget);
        kill->setObjectName("killChild");
        // The handlers below hold their own copy of the child, since card refers into display_ and
        // the next refresh overwrites that.
        const ProcessEntry process = child.child;
        connect(kill, &QAbstractButton::clicked, this,
                [this, process] { viewModel_.requestAction(KillAction::forceKill, process, false); });
        // The key is the child's own pid and start time, such as "child 43/1010". When a refresh
        // puts another child's row in the same place, its button therefore has another key, while
        // a redrawn row for the same child keeps the old one.
        pressGuard_->watchControl(*kill, [process] {
            return "child " + std::to_string(process.pid) + "/" + std::to_string(process.startTime);
        });
        row->addWidget(kill);
        // A secondary click opens the one process action menu for the child.
        rowWidget->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(rowWidget, &QWidget::customContextMenuRequested, this, [this, rowWidget, process](const QPoint& at) {
            // The menu is handed the inspector rather than the row, because a refresh may delete
            // the row while the menu is open.
            QMenu* menu = makeProcessContextMenu(viewModel_, process, this);
            // popup returns at once, so nothing here can delete the menu afterwards; it frees
            // itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // The signal gives a position within the row, while a menu is placed in screen
            // coordinates.
            menu->popup(rowWidget->mapToGlobal(at));
        });
        children_.rows->addWidget(rowWidget);
    }
}

// Shows the ports of the selected process under a title with its kill button. Visibility,
// comparison and clearing follow the same steps as for the children.
void ProcessDetailInspectorView::updatePorts(bool force) {
    const auto& card = display_.portsCard;
    ports_.card->setVisible(card.has_value());
    if (!force && card == shown_.portsCard) {
        return;
    }
    clear(ports_);
    if (!card) {
        return;
    }
    QWidget* body = ports_.body;
    auto* headerRow = new QWidget(body);
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(titleLabel(card->title, ZorvGlassTokens::textMuted, headerRow), 1);
    auto* kill = new QToolButton(headerRow);
    kill->setObjectName("killAndFreePorts");
    kill->setAutoRaise(true);
    // Qt takes a single "&" in a button's text as the mark of a shortcut key and does not draw it;
    // doubled, it appears as one.
    kill->setText(qText(card->killTitle).replace("&", "&&"));
    kill->setFont(caption2(QFont::Bold));
    kill->setEnabled(card->killEnabled);
    QPalette palette = kill->palette();
    palette.setColor(QPalette::ButtonText, toQColor(ZorvGlassTokens::danger));
    // Must follow the line above, which sets the colour for every state and would otherwise
    // overwrite this paler one for the disabled button.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, toQColor(ZorvGlassTokens::danger.withOpacity(0.4)));
    kill->setPalette(palette);
    connect(kill, &QToolButton::clicked, this, [this] {
        // Uses the process at the time of the click, not a copy, because the card stays when
        // another process has an equal one.
        if (display_.process) {
            viewModel_.requestAction(KillAction::forceKill, *display_.process, false);
        }
    });
    // The card may be kept across a change of process, so the key is worked out from the process
    // now shown rather than fixed when the button is made.
    pressGuard_->watchControl(*kill, [this] { return "ports " + shownProcessKey(); });
    header->addWidget(kill);
    ports_.rows->addWidget(headerRow);
    for (const ProcessPortBinding& port : card->rows) {
        auto* rowWidget = new QWidget(body);
        rowWidget->setObjectName("portRow");
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(label(port.protocolName, monospaced(11, QFont::Bold), accent(), rowWidget));
        row->addWidget(
            makeElidedLabel(port.endpoint, monospaced(11), ZorvGlassTokens::textPrimary, Qt::ElideRight, 1, rowWidget),
            1);
        // A binding without a state gets no label, so the row has no empty gap before the copy
        // button.
        if (!port.state.empty()) {
            row->addWidget(label(port.state, caption2(), ZorvGlassTokens::textMuted, rowWidget));
        }
        auto* copy = rowButton("doc.on.doc", ZorvGlassTokens::textMuted, 9.5, rowWidget);
        copy->setObjectName("copyEndpoint");
        // Copied for the handler, as port refers into display_ and does not outlast the next
        // refresh.
        const std::string endpoint = port.endpoint;
        connect(copy, &QAbstractButton::clicked, this, [this, endpoint] { viewModel_.copyPath(endpoint); });
        row->addWidget(copy);
        ports_.rows->addWidget(rowWidget);
    }
}

// Up to three parts from top to bottom: reports, the command line and open files. The command line
// is there whenever the card is; the other two depend on their titles being set.
void ProcessDetailInspectorView::updateDiagnostics(bool force) {
    const auto& card = display_.diagnosticsCard;
    diagnostics_.card->setVisible(card.has_value());
    if (!force && card == shown_.diagnosticsCard) {
        return;
    }
    clear(diagnostics_);
    if (!card) {
        return;
    }
    QWidget* body = diagnostics_.body;
    QVBoxLayout* rows = diagnostics_.rows;
    // The title decides whether the part is drawn, and the divider after it belongs to the same
    // condition, so a card without reports starts directly with the command line.
    if (card->reportsTitle) {
        rows->addWidget(titleLabel(*card->reportsTitle, ZorvGlassTokens::warning, body));
        for (const ProcessInspectorFileRow& report : card->reports) {
            auto* rowWidget = new QWidget(body);
            rowWidget->setObjectName("reportRow");
            auto* row = new QHBoxLayout(rowWidget);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(makeElidedLabel(report.shown, monospaced(11), ZorvGlassTokens::textPrimary, Qt::ElideRight,
                                           1, rowWidget),
                           1);
            auto* reveal = rowButton("arrow.up.forward.square", ZorvGlassTokens::textSecondary, 11, rowWidget);
            reveal->setObjectName("revealReport");
            // The row shows report.shown, but the click needs the path itself, copied so that it
            // outlives display_.
            const std::string path = report.path;
            connect(reveal, &QAbstractButton::clicked, this, [this, path] { viewModel_.revealReportFile(path); });
            row->addWidget(reveal);
            rows->addWidget(rowWidget);
        }
        rows->addWidget(screenpaint::makeDivider(body));
    }
    rows->addWidget(titleLabel(card->commandLineTitle, ZorvGlassTokens::textMuted, body));
    // Shortened at its end, unlike the paths, so the start of the command, where the program
    // stands, stays readable.
    auto* commandLine =
        new WrappedTextLabel(qText(card->commandLine), static_cast<int>(maxCommandLineLines), Qt::ElideRight, body);
    commandLine->setFont(monospaced(11));
    QPalette palette = commandLine->palette();
    palette.setColor(QPalette::WindowText, toQColor(ZorvGlassTokens::textSecondary));
    commandLine->setPalette(palette);
    rows->addWidget(commandLine);
    if (card->openFilesTitle) {
        // This divider comes before its part, where the reports have theirs after, so the command
        // line is set off on whichever sides have a neighbour.
        rows->addWidget(screenpaint::makeDivider(body));
        rows->addWidget(titleLabel(*card->openFilesTitle, ZorvGlassTokens::textMuted, body));
        for (const ProcessInspectorFileRow& file : card->openFiles) {
            auto* rowWidget = new QWidget(body);
            rowWidget->setObjectName("openFileRow");
            auto* row = new QHBoxLayout(rowWidget);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            auto* path =
                makeElidedLabel(file.shown, monospaced(11), ZorvGlassTokens::textMuted, Qt::ElideMiddle, 1, rowWidget);
            // The shown text can differ from the path, so the tooltip is replaced with the full
            // path. plainToolTip is applied because a Qt tooltip may otherwise read a text that
            // looks like markup as rich text.
            path->setToolTip(plainToolTip(qText(file.path)));
            row->addWidget(path, 1);
            auto* reveal = rowButton("folder", ZorvGlassTokens::textMuted, 9.5, rowWidget);
            reveal->setObjectName("revealOpenFile");
            const std::string target = file.path;
            connect(reveal, &QAbstractButton::clicked, this, [this, target] { viewModel_.revealPathInFinder(target); });
            row->addWidget(reveal);
            rows->addWidget(rowWidget);
        }
    }
}

// Builds the card once; refresh then only sets its text and shows or hides it. The builder stores
// loadingText_ as it goes, so it has to have run before the first refresh writes to that label.
QWidget* ProcessDetailInspectorView::buildLoadingCard() {
    auto* card = new ZorvGlassCard(16, 14, [this]() -> QWidget* {
        auto* body = new QWidget;
        body->setObjectName("inspectorLoading");
        auto* row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new ZorvSpinner(14, ZorvGlassTokens::textSecondary, body));
        loadingText_ = label({}, caption(), ZorvGlassTokens::textSecondary, body);
        row->addWidget(loadingText_, 1);
        return body;
    });
    card->setObjectName("inspectorLoadingCard");
    // Hidden from the start, until refresh finds the display in its loading state.
    card->hide();
    return card;
}

} // namespace zorv::app
