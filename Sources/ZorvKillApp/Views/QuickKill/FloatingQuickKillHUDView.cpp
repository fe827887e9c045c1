/*
 * Builds and runs the quick-kill panel's content: a search field, a capped list of matching
 * process rows and a footer. Typing goes into the view model's hudSearchQuery, and the view
 * model's propertyChanged signal then brings the filtered rows back, so the field never fills the
 * list directly. While the view is hidden, changes only mark it stale and showEvent catches up.
 * The keyboard stays in the search field, whose event filter turns arrow and menu keys into row
 * actions. Kill requests, targeting and the offload go through dismissThen, which closes the panel
 * before acting.
 */
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/FloatingRowList.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenSymbols.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRow.hpp"
#include "ZorvKillApp/Views/StudioShell/QuickProcessRowList.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellOperations.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKit/Design/ZorvBrandMark.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

namespace zorv::app {

namespace {

// Caps the row widgets, not the search: of 45 matches the first 30 are shown, and typing more
// brings the others within reach.
constexpr int maximumRows = 30;

} // namespace

FloatingQuickKillHUDView::FloatingQuickKillHUDView(KillStudioViewModel& viewModel, std::function<void()> onDismiss,
                                                   std::shared_ptr<ZorvSuiteAppEnvironment> suite, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), onDismiss_(std::move(onDismiss)),
      suite_(suite ? std::move(suite) : ZorvSuiteAppEnvironment::standard()) {
    setObjectName("quickKillHUD");
    // The corners outside the rounded shape drawn in paintEvent stay see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the border that paintEvent draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 13, 16, 13);
    header->setSpacing(10);
    header->addWidget(new ZorvBrandMark(18, ZorvBrandMarkStyle::currentApp(), this));
    header->addWidget(screen::makeSymbolLabel("magnifyingglass", 16, ZorvGlassTokens::textMuted, this));
    search_ = new QLineEdit(this);
    search_->setObjectName("hudSearch");
    search_->setFrame(false);
    search_->setFont(zorvSystemFont(14, QFont::Medium));
    screen::clearBackground(*search_);
    QPalette fieldPalette = search_->palette();
    fieldPalette.setColor(QPalette::Text, toQColor(ZorvGlassTokens::textPrimary));
    fieldPalette.setColor(QPalette::PlaceholderText, toQColor(ZorvGlassTokens::textMuted));
    search_->setPalette(fieldPalette);
    search_->setText(qText(viewModel_.hudSearchQuery()));
    // textEdited fires for the user's typing only, so the setText calls in this class do not write
    // back to the view model.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.hudSearchQuery.set(text.toStdString()); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { submit(); });
    // The filter sees the field's keys before the field does, which lets the arrows walk the rows
    // while the typing stays where it is.
    search_->installEventFilter(this);
    header->addWidget(search_, 1);
    target_ = new ZorvButton("scope", QString(), ZorvGlassButtonStyle{false}, this);
    connect(target_, &QAbstractButton::clicked, this, [this] {
        // The action holds the view model rather than this view, which may be gone by the time it
        // runs.
        dismissThen([&viewModel = viewModel_] { studioOperations::toggleCrosshairTargeting(viewModel); });
    });
    header->addWidget(target_);
    column->addLayout(header);
    column->addWidget(screenpaint::makeDivider(this));

    scroll_ = new screen::FloatingRowList(5, this);
    scroll_->column().addStretch(1);
    // The first callback wires up a row. Its handlers read row.process() when they fire, not when
    // they are wired, so they act on the process the row stands for at that moment.
    rows_ = std::make_unique<QuickProcessRowList>(
        scroll_->column(), 0,
        [this](QuickProcessRow& row) {
            row.onKill = [this, &row] {
                // The entry is copied into the action, because closing the panel may destroy the
                // row it came from. The button asks for killTree, whereas Enter asks for
                // forceKill.
                dismissThen([&viewModel = viewModel_, process = row.process()] {
                    viewModel.requestAction(KillAction::killTree, process, false);
                });
            };
            row.onContextMenu = [this, &row](QPoint at) {
                // The menu gets onDismiss_ itself instead of going through dismissThen, so opening
                // it leaves the panel up.
                QMenu* menu = makeProcessContextMenu(viewModel_, row.process(), this, onDismiss_);
                // popup() returns at once, so the menu has to outlive this handler; it deletes
                // itself when it closes.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(at);
            };
        },
        [this] { return viewModel_.now(); });
    column->addWidget(scroll_, 1);
    // This label and the row list have the same stretch and showRows shows just one of them, so
    // the message fills the space the rows would have had.
    empty_ = makePlainLabel("", zorvSystemFont(13), ZorvGlassTokens::textSecondary, this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    column->addWidget(screenpaint::makeDivider(this));

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(14, 8, 14, 8);
    footer->setSpacing(10);
    footerVM_ = makePlainLabel("", zorvMonospacedFont(10, QFont::DemiBold), ZorvGlassTokens::accentViolet, this);
    footerHint_ = makePlainLabel("", zorvSystemFont(ZorvTextStyle::caption2), ZorvGlassTokens::textMuted, this);
    footerTemperature_ = makePlainLabel("", zorvMonospacedFont(10, QFont::Bold), ZorvGlassTokens::accentCyan, this);
    footer->addWidget(footerVM_);
    footer->addWidget(footerHint_);
    footer->addWidget(footerTemperature_);
    footer->addStretch(1);
    offload_ = new ZorvButton("bolt.fill", QString(), ZorvGlassButtonStyle{false}, this);
    connect(offload_, &QAbstractButton::clicked, this,
            [this] { dismissThen([&viewModel = viewModel_] { studioOperations::runSmartRAMOffload(viewModel); }); });
    footer->addWidget(offload_);
    footer->addWidget(makePlainLabel("Alt+Super+K", zorvMonospacedFont(ZorvTextStyle::caption2, QFont::Bold),
                                     ZorvGlassTokens::textSecondary, this));
    column->addLayout(footer);

    // A click or a drag on the panel's ground, its rows or its footer leaves the typing in the field:
    // the panel takes such a press for itself and hands it on to the field.
    scroll_->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(search_);

    // The rows hold their order under the pointer and the arrow keys' choice; it applies once the pointer
    // leaves, the field loses the keyboard or the user scrolls.
    orderHold_ = new screen::ListOrderHold(*this, [this](bool held) {
        // When the hold ends the rows are shown again without keepsOrder, which applies the order
        // held back until then. A hidden panel is left alone.
        if (!held && isVisible()) {
            showRows();
        }
    });
    orderHold_->followKeyboard(*search_, [this] { return QuickProcessRowList::chosen(rows()) != nullptr; });
    orderHold_->followScrolling(*scroll_->verticalScrollBar());

    // The first fill needs the rows and the footer labels in place, so it comes after all of them
    // are built. The view model is connected last.
    refreshTexts();
    refreshFooter();
    showRows();
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { onPropertyChanged(property); });
}

void FloatingQuickKillHUDView::onPropertyChanged(KillStudioProperty property) {
    // One flag stands for whatever changed while hidden, so showEvent refreshes the texts, the
    // footer and the rows together.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    switch (property) {
    case KillStudioProperty::hudSearchQuery:
        // A change that came from the field's own typing already matches. Setting the text again
        // would move the cursor to the end in the middle of an edit.
        if (search_->text().toStdString() != viewModel_.hudSearchQuery()) {
            search_->setText(qText(viewModel_.hudSearchQuery()));
        }
        // A new query takes its fresh order at once; a new snapshot or language, below, respects
        // the order being held.
        showRows();
        break;
    case KillStudioProperty::snapshot:
        showRows(true);
        break;
    case KillStudioProperty::language:
        refreshTexts();
        refreshFooter();
        showRows(true);
        break;
    case KillStudioProperty::virtualMemorySummary:
    case KillStudioProperty::suitePulseStatus:
        refreshFooter();
        break;
    default:
        break;
    }
}

void FloatingQuickKillHUDView::refreshTexts() {
    search_->setPlaceholderText(qText(viewModel_.t("Type app or PID… Right-click to Kill, ESC to close",
                                                   "Uygulama veya PID yaz… Öldürmek için sağ tıkla, ESC kapatır")));
    target_->setText(qText(viewModel_.t("Target Window", "Pencere Hedefle")));
    empty_->setText(qText(viewModel_.t("No matching running applications", "Eşleşen çalışan uygulama bulunamadı")));
    offload_->setText(qText(viewModel_.t("Smart RAM Offload", "Akıllı RAM Aç")));
}

// The virtual memory figure and the hint take turns in the same place: the hint is shown only
// while no virtual memory is active. The offload button appears when the RAM app is found either
// as a command-line tool or as an installed app, which is asked again at each footer refresh.
void FloatingQuickKillHUDView::refreshFooter() {
    const ZorvVirtualMemorySummary& summary = viewModel_.virtualMemorySummary();
    const bool active = summary.isAnyVirtualMemoryActive();
    footerVM_->setVisible(active);
    footerHint_->setVisible(!active);
    footerVM_->setText(qText(viewModel_.t("VM ", "Sanal RAM ") + summary.virtualSpaceUsageText()));
    refreshHint();
    // It stays empty when there is no pulse status, when that has no headline temperature, or when
    // the figure cannot be rounded; the label is then hidden rather than showing a blank or a
    // zero.
    std::optional<std::string> temperature;
    if (const auto& pulse = viewModel_.suitePulseStatus()) {
        if (const auto celsius = pulse->headlineTempCelsius()) {
            if (const auto rounded = studioShell::roundedFigure(*celsius)) {
                temperature = std::to_string(*rounded) + "°C";
            }
        }
    }
    footerTemperature_->setVisible(temperature.has_value());
    footerTemperature_->setText(qText(temperature.value_or("")));
    offload_->setVisible(suite_->isCLIAvailable(ZorvSuiteApp::zorvRAM) || suite_->isInstalled(ZorvSuiteApp::zorvRAM));
}

void FloatingQuickKillHUDView::refreshHint() {
    // Enter acts on the row the arrow keys chose, when there is one: the hint says so.
    const bool chosen = rows_ != nullptr && QuickProcessRowList::chosen(rows()) != nullptr;
    footerHint_->setText(chosen
                             ? qText(viewModel_.t("Right-click any app for full Kill menu • Enter kills selected match",
                                                  "Tam öldürme menüsü için sağ tıklayın • Enter seçili sonucu öldürür"))
                             : qText(viewModel_.t("Right-click any app for full Kill menu • Enter kills top match",
                                                  "Tam öldürme menüsü için sağ tıklayın • Enter ilk sonucu öldürür")));
}

FloatingQuickKillHUDView::~FloatingQuickKillHUDView() {
    // The hold's callbacks use rows_ and the other members, which are destroyed once this body
    // ends. Deleting it here stops the callbacks while those members are still whole.
    delete orderHold_;
    orderHold_ = nullptr;
}

const std::vector<QuickProcessRow*>& FloatingQuickKillHUDView::rows() const {
    return rows_->rows();
}

void FloatingQuickKillHUDView::showRows(bool keepsOrder) {
    auto matches = viewModel_.hudFilteredProcesses();
    // The list is cut after filtering, so the rows kept are the first ones in the view model's
    // order.
    if (matches.size() > static_cast<std::size_t>(maximumRows)) {
        matches.resize(maximumRows);
    }
    // The old order is kept only if the caller allows it and the user is holding it by pointer or
    // by a chosen row. A call without keepsOrder re-sorts even during a hold.
    rows_->show(matches, viewModel_.language(), &QuickProcessRowStyle::quickKillPanel,
                keepsOrder && orderHold_->isHeld());
    scroll_->setVisible(!rows().empty());
    empty_->setVisible(rows().empty());
    // The chosen row may have gone with its process.
    refreshHint();
}

// Up and Down in the search field walk the rows; the field keeps the typing. While a row is chosen,
// the menu keys open that row's menu, not the field's text menu.
bool FloatingQuickKillHUDView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const auto& press = *static_cast<QKeyEvent*>(event);
        const int key = press.key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            // moveChoice returns the newly chosen row, or null when there is none to choose.
            // Either way the hold and the hint are updated after the move, since both depend on
            // which row is chosen now.
            if (QuickProcessRow* row = QuickProcessRowList::moveChoice(rows(), key == Qt::Key_Down ? 1 : -1)) {
                scroll_->ensureWidgetVisible(row, 0, 6);
            }
            orderHold_->ringChanged();
            refreshHint();
            // The arrow key is used up even with an empty list, so it does not reach the field.
            return true;
        }
        // With no row chosen openChosenRowMenu returns false, and the key goes on to the field,
        // which can open its own text menu.
        if (screen::isRowMenuKey(press) && openChosenRowMenu()) {
            return true;
        }
    }
    // The Menu key also comes as a context menu request of its own.
    if (watched == search_ && event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard && openChosenRowMenu()) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool FloatingQuickKillHUDView::openChosenRowMenu() {
    QuickProcessRow* chosen = QuickProcessRowList::chosen(rows());
    if (chosen == nullptr || !chosen->onContextMenu) {
        return false;
    }
    // Scrolling comes first because it moves the row, and the global position is worked out from
    // where the row ends up. For a row 44 pixels high the menu opens at (40, 22) inside it.
    scroll_->ensureWidgetVisible(chosen, 0, 6);
    chosen->onContextMenu(chosen->mapToGlobal(QPoint(40, chosen->height() / 2)));
    return true;
}

void FloatingQuickKillHUDView::submit() {
    // A row the arrow keys chose is the target, as that row showed it (its id and start time).
    if (const QuickProcessRow* chosen = QuickProcessRowList::chosen(rows())) {
        // The entry is copied out of the row before the panel closes, as the row may be destroyed
        // with it.
        dismissThen([&viewModel = viewModel_, process = chosen->process()] {
            viewModel.requestAction(KillAction::forceKill, process, false);
        });
        return;
    }
    // Otherwise Enter acts on the row the typed search narrowed the list to: with nothing typed, the
    // top row is only whatever happens to sort first, so nothing is done.
    if (text::trimmed(viewModel_.hudSearchQuery()).empty()) {
        return;
    }
    const auto matches = viewModel_.hudFilteredProcesses();
    // No match leaves the panel open with the typed text, ready to be corrected.
    if (matches.empty()) {
        return;
    }
    const ProcessEntry top = matches.front();
    dismissThen([&viewModel = viewModel_, top] { viewModel.requestAction(KillAction::forceKill, top, false); });
}

// The panel closes first, then the action runs: the crosshair must not come up under the panel. The
// callbacks are copied first, because closing the panel may take this view with it.
void FloatingQuickKillHUDView::dismissThen(const std::function<void()>& action) {
    // Callers pass actions that capture the view model and copies of entries, not this view,
    // because after dismiss() neither the view nor its rows can be relied on. Without a dismiss
    // callback the action still runs and the panel stays as it is.
    const auto dismiss = onDismiss_;
    const auto run = action;
    if (dismiss) {
        dismiss();
    }
    if (run) {
        run();
    }
}

void FloatingQuickKillHUDView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (stale_) {
        // The rows are rebuilt here without keepsOrder, so a panel that comes back starts in the
        // current order.
        stale_ = false;
        if (search_->text().toStdString() != viewModel_.hudSearchQuery()) {
            search_->setText(qText(viewModel_.hudSearchQuery()));
        }
        refreshTexts();
        refreshFooter();
        showRows();
    }
    // The field takes the typing as soon as the panel is up: it is the window's focus widget from the
    // start, and takes the keyboard once the window is active.
    search_->setFocus(Qt::PopupFocusReason);
    // The zero-delay timer runs once control is back in the event loop, after this show event is
    // done. With the field as its context object, the call is dropped if the field is destroyed
    // first.
    QTimer::singleShot(0, search_, [field = search_] {
        field->activateWindow();
        field->setFocus(Qt::PopupFocusReason);
    });
}

void FloatingQuickKillHUDView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 16, 16);
    // Both fills below cover the whole rectangle; the clip is what rounds them off.
    painter.setClipPath(shape);
    // The app's ground, as the studio window has it, inside the panel's rounded shape.
    const auto stops = ZorvProductPalette::deepCrimson.groundStops();
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0.0, toQColor(stops.topLeft));
    gradient.setColorAt(0.5, toQColor(stops.middle));
    gradient.setColorAt(1.0, toQColor(stops.bottomRight));
    painter.fillRect(rect(), gradient);
    // The glow is centred on the top left corner, at its strongest up to the start radius and
    // faded to nothing at the end radius.
    QRadialGradient glow(QPointF(0, 0), ZorvGroundBackground::glowEndRadius, QPointF(0, 0),
                         ZorvGroundBackground::glowStartRadius);
    glow.setColorAt(0.0, QColor::fromRgbF(1, 1, 1, static_cast<float>(ZorvGroundBackground::glowOpacity)));
    glow.setColorAt(1.0, QColor::fromRgbF(1, 1, 1, 0));
    painter.fillRect(rect(), glow);
    // The border's pen is centred on the shape's outline, so with the clip still on its outer half
    // would be cut away.
    painter.setClipping(false);
    painter.setPen(QPen(toQColor(ZorvGlassTokens::borderStrong), 1));
    painter.drawPath(shape);
}

} // namespace zorv::app
