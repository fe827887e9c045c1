#include "ZorvKillApp/Views/MenuBar/MenuBarKillPopoverView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/FloatingRowList.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRowList.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellOperations.hpp"
#include "ZorvKit/Design/ZorvBrandMark.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"
#include "ZorvKit/UI/ZorvElidedLabel.hpp"
#include "ZorvKit/UI/ZorvFeedbackButton.hpp"
#include "ZorvKit/UI/ZorvOffloadProgressBanner.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsStrip.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/UI/ZorvSymbolIcon.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv::app {

namespace {

constexpr int appsMaximumHeight = 330;

// A band across the popover filled with one colour of the design.
QWidget* band(const ZorvColor& fill, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(fill));
    widget->setPalette(palette);
    return widget;
}

ZorvCapsuleLabel* textChip(const QString& text, const ZorvColor& colour, QWidget* parent) {
    ZorvCapsuleLook look;
    look.font = zorvSystemFont(9.5, QFont::Bold);
    look.textColour = colour;
    look.horizontalPadding = 0;
    look.verticalPadding = 0;
    auto* chip = new ZorvCapsuleLabel(text, look, parent);
    chip->setClickable(true);
    return chip;
}

} // namespace

MenuBarKillPopoverView::MenuBarKillPopoverView(KillStudioViewModel& viewModel, std::function<void()> onOpenStudio,
                                               std::function<void()> onQuit,
                                               std::shared_ptr<ZorvSuiteAppEnvironment> suite, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), onOpenStudio_(std::move(onOpenStudio)), onQuit_(std::move(onQuit)),
      suite_(suite ? std::move(suite) : ZorvSuiteAppEnvironment::standard()) {
    setObjectName("menuBarPopover");
    auto* ground = new ZorvGroundBackground(ZorvProductPalette::deepCrimson, this);
    ground->setFixedWidth(popoverWidth);
    auto* outer = new QVBoxLayout(this);
    // The popover is always exactly as tall as its content.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(ground);
    auto* column = new QVBoxLayout(ground);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(screenpaint::makeDivider(ground));
    column->addWidget(makeChips());
    stripSlot_ = new QVBoxLayout;
    stripSlot_->setContentsMargins(0, 0, 0, 0);
    stripSlot_->setSpacing(0);
    column->addLayout(stripSlot_);
    column->addWidget(screenpaint::makeDivider(ground));

    troubled_ = new QWidget(ground);
    auto* troubledColumn = new QVBoxLayout(troubled_);
    troubledColumn->setContentsMargins(0, 0, 0, 0);
    troubledColumn->setSpacing(0);
    auto* troubledBand = band(ZorvGlassTokens::danger.withOpacity(0.12), troubled_);
    troubledRowsColumn_ = new QVBoxLayout(troubledBand);
    troubledRowsColumn_->setContentsMargins(12, 12, 12, 12);
    troubledRowsColumn_->setSpacing(6);
    auto* labelRow = new QHBoxLayout;
    troubledLabel_ = makePlainLabel("", zorvSystemFont(ZorvTextStyle::caption + 1, QFont::Bold),
                                    ZorvGlassTokens::danger, troubledBand);
    killAll_ = new ZorvButton("", QString(), ZorvPrimaryButtonStyle{}, troubledBand);
    connect(killAll_, &QAbstractButton::clicked, this, [this] { viewModel_.killAllProblematic(); });
    // It comes with the first troubled process, and the rows above it move it.
    (new screen::PressGuard(*this, [this] { return viewModel_.now(); }))->watchControl(*killAll_, [] {
        return std::string("killAll");
    });
    labelRow->setSpacing(5);
    labelRow->addWidget(
        new ZorvSymbolIcon("exclamationmark.octagon.fill", 11, toQColor(ZorvGlassTokens::danger), troubledBand));
    labelRow->addWidget(troubledLabel_);
    labelRow->addStretch(1);
    labelRow->addWidget(killAll_);
    troubledRowsColumn_->addLayout(labelRow);
    troubledRows_ = std::make_unique<QuickProcessRowList>(
        *troubledRowsColumn_, 1, [this](QuickProcessRow& row) { wireRow(row); }, [this] { return viewModel_.now(); });
    troubledColumn->addWidget(troubledBand);
    troubledColumn->addWidget(screenpaint::makeDivider(troubled_));
    column->addWidget(troubled_);

    appsScroll_ = new screen::FloatingRowList(6, ground);
    appRowsColumn_ = &appsScroll_->column();
    appsHeading_ = makePlainLabel("", zorvSystemFont(ZorvTextStyle::caption2, QFont::Bold), ZorvGlassTokens::textMuted,
                                  appRowsColumn_->parentWidget());
    appsHeading_->setContentsMargins(4, 0, 4, 0);
    appRowsColumn_->addWidget(appsHeading_);
    appRows_ = std::make_unique<QuickProcessRowList>(
        *appRowsColumn_, 1, [this](QuickProcessRow& row) { wireRow(row); }, [this] { return viewModel_.now(); });
    column->addWidget(appsScroll_);
    column->addWidget(screenpaint::makeDivider(ground));
    column->addWidget(makeFooter());
    // The popover takes the keyboard when it opens; the arrow keys then take it on to the rows.
    setFocusPolicy(Qt::StrongFocus);
    appsScroll_->setFocusPolicy(Qt::NoFocus);
    // The rows of both lists hold their order under the pointer and the arrow keys' choice; it applies
    // once the pointer leaves, the popover loses the keyboard or the user scrolls.
    orderHold_ = new screen::ListOrderHold(*this, [this](bool held) {
        if (!held && isVisible()) {
            rebuild(false);
        }
    });
    orderHold_->followKeyboard(*this, [this] { return QuickProcessRowList::chosen(allRows()) != nullptr; });
    orderHold_->followScrolling(*appsScroll_->verticalScrollBar());

    rebuild();
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { onPropertyChanged(property); });
}

QWidget* MenuBarKillPopoverView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    row->addWidget(new ZorvBrandMark(18, ZorvBrandMarkStyle::currentApp(), header));
    row->addWidget(makePlainLabel("ZorvKill", zorvSystemFont(14, QFont::Bold), ZorvGlassTokens::textPrimary, header));
    row->addStretch(1);
    row->addWidget(new ZorvFeedbackButton("ZorvKill", ZorvAppVersion::current(), ZorvFeedbackKind::feature,
                                          viewModel_.language(), ZorvFeedbackButtonStyle::compactIcon, std::nullopt,
                                          header));
    target_ = new ZorvButton("scope", QString(), ZorvGlassButtonStyle{false}, header);
    connect(target_, &QAbstractButton::clicked, this,
            [this] { studioOperations::toggleCrosshairTargeting(viewModel_); });
    refresh_ = new ZorvButton("arrow.clockwise", QString(), ZorvGlassButtonStyle{false}, header);
    connect(refresh_, &QAbstractButton::clicked, this, [this] { viewModel_.refreshNow(); });
    row->addWidget(target_);
    row->addWidget(refresh_);
    return header;
}

QWidget* MenuBarKillPopoverView::makeChips() {
    auto* chips = band(ZorvGlassTokens::surface1, this);
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(8);
    vmIcon_ = new ZorvSymbolIcon("externaldrive.badge.timemachine", 11, toQColor(ZorvGlassTokens::textMuted), chips);
    // The summary takes the room the chips leave, ending with "…" (whole on hover) when it needs more.
    vmText_ = makeElidedLabel("", zorvMonospacedFont(10, QFont::DemiBold), ZorvGlassTokens::textPrimary, Qt::ElideRight,
                              1, chips);
    temperature_ = makePlainLabel("", zorvMonospacedFont(10, QFont::Bold), ZorvGlassTokens::accentCyan, chips);
    auto* ram = textChip("RAM", ZorvGlassTokens::accentViolet, chips);
    auto* pulse = textChip("Devoz", ZorvGlassTokens::accentCyan, chips);
    connect(ram, &ZorvCapsuleLabel::clicked, this, [this] { suite_->launch(ZorvSuiteApp::zorvRAM); });
    connect(pulse, &ZorvCapsuleLabel::clicked, this, [this] { suite_->launch(ZorvSuiteApp::zorvPulse); });
    ramChip_ = ram;
    pulseChip_ = pulse;
    row->addWidget(vmIcon_);
    row->addWidget(vmText_, 1);
    row->addWidget(temperature_);
    row->addWidget(ramChip_);
    row->addWidget(pulseChip_);
    return chips;
}

QWidget* MenuBarKillPopoverView::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    openStudio_ = new ZorvButton("macwindow", QString(), ZorvGlassButtonStyle{true}, footer);
    openStudio_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(openStudio_, &QAbstractButton::clicked, this, [this] {
        if (onOpenStudio_) {
            onOpenStudio_();
        }
    });
    quickKill_ = new ZorvButton("", QStringLiteral("Alt+Super+K"), ZorvGlassButtonStyle{false}, footer);
    connect(quickKill_, &QAbstractButton::clicked, this, [this] { studioOperations::toggleQuickKillHUD(viewModel_); });
    quit_ = new ZorvButton("power", QString(), ZorvGlassButtonStyle{false}, footer);
    connect(quit_, &QAbstractButton::clicked, this, [this] {
        if (onQuit_) {
            onQuit_();
        }
    });
    row->addWidget(openStudio_, 1);
    row->addWidget(quickKill_);
    row->addWidget(quit_);
    return footer;
}

MenuBarKillPopoverView::~MenuBarKillPopoverView() {
    delete orderHold_;
    orderHold_ = nullptr;
}

const std::vector<QuickProcessRow*>& MenuBarKillPopoverView::troubledRows() const {
    return troubledRows_->rows();
}

const std::vector<QuickProcessRow*>& MenuBarKillPopoverView::appRows() const {
    return appRows_->rows();
}

std::vector<QuickProcessRow*> MenuBarKillPopoverView::allRows() const {
    std::vector<QuickProcessRow*> rows = troubledRows();
    rows.insert(rows.end(), appRows().begin(), appRows().end());
    return rows;
}

void MenuBarKillPopoverView::onPropertyChanged(KillStudioProperty property) {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    switch (property) {
    case KillStudioProperty::language:
    case KillStudioProperty::virtualMemorySummary:
    case KillStudioProperty::suiteRAMStatus:
        rebuild();
        break;
    case KillStudioProperty::snapshot:
    case KillStudioProperty::suitePulseStatus:
    case KillStudioProperty::isCrosshairActive:
        // The strip of quick actions shows neither the processes nor the temperature.
        rebuild(false);
        break;
    default:
        break;
    }
}

void MenuBarKillPopoverView::rebuild(bool withStrip) {
    model_ = MenuBarPopoverModel::make(viewModel_);
    refreshTexts();
    if (withStrip) {
        rebuildStrip();
    }
    showRows();
    // Take the new height now, not a few event-loop turns later, so the popover never shows squeezed:
    // every holder of new rows hands its new size up at once.
    for (QWidget* changed : {troubledRowsColumn_->parentWidget(), appRowsColumn_->parentWidget(), strip_}) {
        for (QWidget* holder = changed; holder != nullptr && holder != this; holder = holder->parentWidget()) {
            if (holder->layout() != nullptr) {
                holder->layout()->invalidate();
            }
            holder->updateGeometry();
        }
    }
    layout()->invalidate();
    layout()->activate();
}

void MenuBarKillPopoverView::refreshTexts() {
    target_->setText(qText(viewModel_.t("Target", "Hedefle")));
    target_->setButtonStyle(ZorvGlassButtonStyle{viewModel_.isCrosshairActive()});
    vmIcon_->setColour(toQColor(model_.virtualMemoryIconColour));
    vmText_->setText(qText(model_.virtualMemoryText));
    temperature_->setVisible(model_.temperatureText.has_value());
    temperature_->setText(qText(model_.temperatureText.value_or("")));
    ramChip_->setVisible(suite_->isInstalled(ZorvSuiteApp::zorvRAM));
    pulseChip_->setVisible(suite_->isInstalled(ZorvSuiteApp::zorvPulse));
    troubledLabel_->setText(qText(model_.troubledLabel));
    killAll_->setText(qText(viewModel_.t("Kill All", "Hepsini Öldür")));
    appsHeading_->setText(qText(model_.appsHeading));
    openStudio_->setText(qText(viewModel_.t("Open ZorvKill", "ZorvKill'i Aç")));
    quit_->setToolTip(qText(viewModel_.t("Quit ZorvKill", "ZorvKill'den Çık")));
    refresh_->setToolTip(qText(viewModel_.t("Refresh", "Yenile")));
}

void MenuBarKillPopoverView::rebuildStrip() {
    // The chips follow in place: one held pressed, or ringed, lives through a change of its figures.
    if (quickActions_ != nullptr) {
        quickActions_->follow(viewModel_.virtualMemorySummary(), std::nullopt, viewModel_.language());
    } else {
        strip_ = band(ZorvGlassTokens::surface1.withOpacity(ZorvGlassTokens::surface1.opacity * 0.65), this);
        auto* padded = new QVBoxLayout(strip_);
        padded->setContentsMargins(10, 6, 10, 6);
        quickActions_ = new ZorvSuiteQuickActionsStrip(
            ZorvSuiteApp::zorvKill, viewModel_.virtualMemorySummary(), std::nullopt, viewModel_.language(), true,
            [viewModel = QPointer<KillStudioViewModel>(&viewModel_)](const std::string& text) {
                if (viewModel) { // an awaited command's answer may come after the window is gone
                    viewModel->showToast(text, false);
                }
            },
            strip_);
        padded->addWidget(quickActions_);
        stripSlot_->addWidget(strip_);
        strip_->show();
    }
    // The banner offers no button here: it is drawn anew with each step.
    delete banner_;
    banner_ = nullptr;
    const auto& status = viewModel_.suiteRAMStatus();
    if (status && status->offloadProgress) {
        banner_ = new QWidget(this);
        auto* bannerPadding = new QVBoxLayout(banner_);
        bannerPadding->setContentsMargins(10, 0, 10, 6);
        bannerPadding->addWidget(new ZorvOffloadProgressBanner(*status->offloadProgress, viewModel_.language(), true,
                                                               nullptr, nullptr, banner_));
        stripSlot_->addWidget(banner_);
        banner_->show();
    }
}

void MenuBarKillPopoverView::wireRow(QuickProcessRow& row) {
    row.onKill = [this, &row] { viewModel_.requestAction(KillAction::forceKill, row.process(), false); };
    row.onContextMenu = [this, &row](QPoint at) {
        QMenu* menu = makeProcessContextMenu(viewModel_, row.process(), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    };
    // The keyboard reaches the rows: one of them is a Tab stop (see `placeRowsInTabOrder`), and the
    // keys on a row work as on the other lists.
    row.setFocusPolicy(Qt::NoFocus);
    row.installEventFilter(this);
}

void MenuBarKillPopoverView::placeRowsInTabOrder() {
    // Both lists are one stop, between Kill All and the footer: the chosen row, else the first one.
    const std::vector<QuickProcessRow*> rows = allRows();
    QuickProcessRow* stop = QuickProcessRowList::chosen(rows);
    if (stop == nullptr && !rows.empty()) {
        stop = rows.front();
    }
    QWidget* before = killAll_;
    for (QuickProcessRow* row : rows) {
        row->setFocusPolicy(row == stop ? Qt::TabFocus : Qt::NoFocus);
        QWidget::setTabOrder(before, row);
        before = row;
    }
    QWidget::setTabOrder(before, openStudio_);
}

void MenuBarKillPopoverView::chooseRow(QuickProcessRow& row) {
    const std::vector<QuickProcessRow*> rows = allRows();
    for (QuickProcessRow* each : rows) {
        each->setChosen(each == &row);
        each->setFocusPolicy(each == &row ? Qt::TabFocus : Qt::NoFocus);
    }
    if (row.parentWidget() == appRowsColumn_->parentWidget()) {
        appsScroll_->ensureWidgetVisible(&row, 0, 6);
    }
    if (!row.hasFocus()) {
        row.setFocus(Qt::OtherFocusReason);
    }
    ringChangedLater();
}

void MenuBarKillPopoverView::ringChangedLater() {
    // From the loop: the focus moves while rows are being shown, and the hold's end shows them again.
    QMetaObject::invokeMethod(
        orderHold_, [hold = orderHold_] { hold->ringChanged(); }, Qt::QueuedConnection);
}

bool MenuBarKillPopoverView::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<QuickProcessRow*>(watched);
    if (row == nullptr) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        chooseRow(*row);
        break;
    case QEvent::FocusOut: {
        // The ring goes with the keyboard to another control; a row's menu or another window in front
        // leaves it on the row, as does a row going away (its neighbour takes it, see `showRows`).
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool toAnotherRow = qobject_cast<QuickProcessRow*>(QApplication::focusWidget()) != nullptr;
        if (!showingRows_ && !toAnotherRow && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            row->setChosen(false);
            ringChangedLater();
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return rowKey(*static_cast<QKeyEvent*>(event));
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The keys on a row are those of the other lists: the arrows, Home, End and the page keys walk both
// lists, Enter and Delete work the row's Kill (Delete on its release), the menu keys open its menu.
bool MenuBarKillPopoverView::rowKey(QKeyEvent& key) {
    const std::vector<QuickProcessRow*> rows = allRows();
    QuickProcessRow* chosen = QuickProcessRowList::chosen(rows);
    const auto found = std::find(rows.begin(), rows.end(), chosen);
    const int row = found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (enter && key.isAutoRepeat()) {
        return true; // a held Enter kills once, never the row that takes the killed one's place
    }
    screen::CardListKeyActions actions;
    actions.activate = [&rows](int at) {
        if (rows[at]->onKill) {
            rows[at]->onKill();
        }
    };
    actions.remove = actions.activate;
    actions.key = [&rows](int at) {
        const ProcessEntry& process = rows[at]->process();
        return std::to_string(process.pid) + "/" + std::to_string(process.startTime);
    };
    const int rowHeight = rows.empty() ? 1 : std::max(1, rows.front()->height());
    const int page = std::max(1, appsScroll_->viewport()->height() / rowHeight);
    return screen::handleCardListKey(
        key, row, static_cast<int>(rows.size()), page, actions, rowKeyPress_,
        [this, &rows](int target) { chooseRow(*rows[target]); },
        [&rows](int at) {
            QuickProcessRow& menuRow = *rows[at];
            if (menuRow.onContextMenu) {
                menuRow.onContextMenu(menuRow.mapToGlobal(QPoint(40, menuRow.height() / 2)));
            }
        });
}

void MenuBarKillPopoverView::showRows() {
    // The row the keyboard is on, so that its neighbour takes the keyboard when it goes.
    std::vector<QuickProcessRow*> before = allRows();
    const auto focused = std::find(before.begin(), before.end(), QApplication::focusWidget());
    const auto focusedAt = focused == before.end() ? -1 : static_cast<int>(focused - before.begin());
    QuickProcessRow* focusedRow = focused == before.end() ? nullptr : *focused;
    showingRows_ = true;
    troubled_->setVisible(model_.troubledCount > 0);
    const bool keepsOrder = orderHold_ != nullptr && orderHold_->isHeld();
    troubledRows_->show(
        model_.troubledRows, viewModel_.language(),
        [](const ProcessEntry&) { return QuickProcessRowStyle::popover(true); }, keepsOrder);
    appRows_->show(
        model_.appRows, viewModel_.language(), [](const ProcessEntry&) { return QuickProcessRowStyle::popover(false); },
        keepsOrder);
    int appsHeight = appRowsColumn_->contentsMargins().top() + appRowsColumn_->contentsMargins().bottom() +
                     appsHeading_->sizeHint().height();
    for (const QuickProcessRow* row : appRows()) {
        appsHeight += appRowsColumn_->spacing() + row->sizeHint().height();
    }
    // The area is as tall as its rows, up to 330 points; beyond that it scrolls.
    appsScroll_->setFixedHeight(std::min(appsHeight, appsMaximumHeight));
    showingRows_ = false;
    const std::vector<QuickProcessRow*> after = allRows();
    if (focusedRow != nullptr && std::find(after.begin(), after.end(), focusedRow) == after.end()) {
        if (!after.empty()) {
            chooseRow(*after[static_cast<std::size_t>(std::min<int>(focusedAt, static_cast<int>(after.size()) - 1))]);
        } else {
            ringChangedLater();
        }
    }
    placeRowsInTabOrder();
}

// Up and Down choose a row of either list, Enter force-kills the chosen row's process (as that row
// showed it: its id and start time), like the row's Kill button.
void MenuBarKillPopoverView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The chosen row takes the keyboard, which then walks the rows from there.
        if (QuickProcessRow* row = QuickProcessRowList::moveChoice(allRows(), event->key() == Qt::Key_Down ? 1 : -1)) {
            chooseRow(*row);
        }
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const QuickProcessRow* chosen = QuickProcessRowList::chosen(allRows())) {
            viewModel_.requestAction(KillAction::forceKill, chosen->process(), false);
        }
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void MenuBarKillPopoverView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Built afresh on every opening, whatever changed while it was hidden: a row never offers a
    // process that has exited since.
    stale_ = false;
    rebuild();
    setFocus(Qt::PopupFocusReason);
    // Opening the popover brings its figures up to date at once.
    viewModel_.refreshNow();
}

} // namespace zorv::app
