/*
 * Builds the startup tab's widgets and keeps them in step with the view model. Clicks, keys and
 * typing go to the view model and change no widget here; its `propertyChanged` signal comes back,
 * and `refresh` reads the whole state again, has the presenter turn it into a display and writes
 * that into the widgets. Rows are painted, not built as widgets, so drawing, hit tests and
 * tooltips all go through `cardAt` and `cardGeometry`, and a click or key ends in `runHit`. The
 * constructor must have made the toolbar, chips, list and stack before the first `refresh`, which
 * uses them without null checks.
 */
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListPanelParts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedCardList.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKillApp/Views/StartupManagerView/PlistInspectorSheet.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupContextMenu.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerPresenter.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvChip.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

namespace zorv::app {

namespace sp = screenpaint;

namespace {

// With the error code overload a failed lookup, such as a folder that may not be read, throws
// nothing and counts as a missing file.
bool fileExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Names the properties whose change needs a full `refresh`. A property newly read there has to be
// added here too, or the screen keeps showing its old value until one of the others changes.
bool affectsScreen(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::startupItems:
    case KillStudioProperty::startupCategoryFilter:
    case KillStudioProperty::startupSearchQuery:
    case KillStudioProperty::isLoadingStartupItems:
    case KillStudioProperty::togglingStartupItemIDs:
    case KillStudioProperty::didIncludeBTMScan:
    case KillStudioProperty::language:
        return true;
    default:
        return false;
    }
}

// The fixed size policy keeps the button at its size hint, which is the width `fitToolbar` reckons
// with. The text stays empty until the first `refresh` sets it in the current language.
ZorvButton* toolbarButton(const ZorvButtonStyle& style, const char* name, QWidget* parent) {
    auto* button = new ZorvButton(QString(), style, parent);
    button->setObjectName(name);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

StartupManagerView::~StartupManagerView() {
    delete orderHold_;
    orderHold_ = nullptr;
}

StartupManagerView::StartupManagerView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("startupManager");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new QWidget(this);
    buildToolbar(toolbar);
    column->addWidget(toolbar);
    auto* chipRow = new QWidget;
    buildChips(chipRow);
    column->addWidget(screen::chipBar(chipRow, "filterChipsBar", this));
    column->addWidget(sp::makeDivider(this));

    model_ = new RowsModel(this);
    // The delegate asks for the card at paint time and holds no copy of it, so a repaint is enough
    // to show a changed item, language or switching state.
    delegate_ = new StartupItemRowCardDelegate([this](int row) { return cardAt(row); }, this);
    list_ = screen::cardList("startupRows", model_, delegate_, nullptr, this);
    list_->setMouseTracking(true);
    // The pointer over the list holds the rows' order (see `KillStudioViewModel::holdStartupOrder`);
    // a scroll by the user shows the fresh order.
    orderHold_ =
        new screen::ListOrderHold(*list_->viewport(), [this](bool held) { viewModel_.holdStartupOrder(held); });
    orderHold_->followScrolling(*list_->verticalScrollBar());
    // A row's drawn buttons are numbered by their hit; none (0) is the card's plain area.
    using Hit = StartupItemRowCardGeometry::Hit;
    static_assert(static_cast<int>(Hit::none) == 0);
    screen::PaintedCardActions rows;
    // The start time is part of the key, so an item whose instance has been started again counts
    // as a different row from the one seen before, though its id is the same.
    rows.key = [this](int row) {
        const StartupItem& item = model_->rowAt(row);
        return item.id + "/" + std::to_string(item.runningStartTime);
    };
    // The hit is worked out from the same card and geometry the row is drawn with. It travels as a
    // plain number and is cast back to a `Hit` in `click`.
    rows.buttonAt = [this](int row, const QPoint& at) {
        return static_cast<int>(cardGeometry(row).hitAt(at, cardAt(row)));
    };
    rows.click = [this](int row, int button) { runHit(row, static_cast<Hit>(button)); };
    rows.menu = [this](int row) { return makeRowMenu(row); };
    rows.now = [this] { return viewModel_.now(); };
    rows.tooltip = [this](int row, const QPoint& at) { return cardGeometry(row).tooltipAt(at, cardAt(row)); };
    // Enter inspects the property list, Space switches the item, Delete kills its running instance;
    // each does what the row's own button does.
    screen::CardListKeyActions keys;
    keys.activate = [this](int row) { runHit(row, Hit::inspect); };
    keys.toggle = [this](int row) { runHit(row, Hit::toggle); };
    keys.remove = [this](int row) { runHit(row, Hit::kill); };
    new screen::PaintedCardList(*list_, std::move(rows), std::move(keys));

    emptyState_ = new screen::EmptyStatePage("power.circle", 38, true, this);
    emptyState_->layout()->setContentsMargins(20, 20, 20, 20);
    emptyState_->title().setObjectName("startupEmptyTitle");
    stack_ = new QStackedWidget(this);
    // The pages go in by the order of `StartupContent`: loading is 0, empty is 1, list is 2.
    // `refresh` casts that enum to the page index, so a page added or moved here must be moved in
    // the enum as well.
    stack_->addWidget(buildLoading());
    stack_->addWidget(emptyState_);
    // The list's padding of 16 is 12 around the list and 4 around each card.
    stack_->addWidget(screen::paddedListPage(list_, 12, this));
    column->addWidget(stack_, 1);

    // One repaint every 60 ms is about 16 a second. The timer is only set up here; `refresh`
    // starts and stops it.
    progressTicks_.setInterval(60);
    connect(&progressTicks_, &QTimer::timeout, list_->viewport(), [this] { list_->viewport()->update(); });
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { propertyChanged(property); });
    // The signal reports later changes only, so the state the view model already has is shown by
    // this call.
    refresh();
}

void StartupManagerView::buildToolbar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setObjectName("topToolbar");
    toolbarRow_ = row;
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(10);
    search_ = new screen::FilterField(screen::FilterFieldLook{9, 10, 7, 7}, "startupSearch", bar);
    // `textEdited` fires for the user's typing and not for text set by code, so when `refresh`
    // writes the query back into the field it does not set the query a second time.
    connect(&search_->edit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.startupSearchQuery.set(text.toStdString()); });
    clearSearch_ = new QToolButton(search_);
    clearSearch_->setObjectName("clearStartupSearch");
    clearSearch_->setAutoRaise(true);
    clearSearch_->setIcon(screen::symbolIcon("xmark.circle.fill", ZorvGlassTokens::textMuted));
    clearSearch_->setIconSize(QSize(14, 14));
    // Only the query is cleared here; the field itself empties when the change comes back through
    // `refresh`.
    connect(clearSearch_, &QToolButton::clicked, this, [this] { viewModel_.startupSearchQuery.set(std::string()); });
    search_->row().addWidget(clearSearch_);
    row->addWidget(search_, 1);

    add_ = toolbarButton(ZorvPrimaryButtonStyle{}, "addLoginApp", bar);
    add_->setSymbol("plus.circle.fill");
    connect(add_, &ZorvButton::clicked, this, [this] { viewModel_.promptAddLoginApp(); });
    row->addWidget(add_);
    deepScan_ = toolbarButton(ZorvGlassButtonStyle{false}, "deepStartupScan", bar);
    deepScan_->setSymbol("lock.shield");
    connect(deepScan_, &ZorvButton::clicked, this, [this] { viewModel_.runDeepBTMStartupScan(); });
    row->addWidget(deepScan_);
    settings_ = toolbarButton(ZorvGlassButtonStyle{false}, "startupSettings", bar);
    settings_->setSymbol("gear");
    connect(settings_, &ZorvButton::clicked, this, [this] { viewModel_.openLoginItemsSystemSettings(); });
    row->addWidget(settings_);
    rescan_ = new screen::RescanButton("rescanStartup", bar);
    connect(rescan_, &ZorvButton::clicked, this, [this] { viewModel_.refreshStartupItems(false); });
    row->addWidget(rescan_);
}

void StartupManagerView::buildChips(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 10);
    row->setSpacing(7);
    // A chip is made for every filter, also those not shown at the moment. `refresh` gives them
    // titles and hides the ones the display leaves out, so the row's order stays fixed while a
    // chip comes and goes.
    for (const StartupCategoryFilter filter : allStartupCategoryFilters) {
        auto* chip = new ZorvChip(QString(), ZorvChipLook{ZorvTextStyle::caption, 10, 5, 0.8}, bar);
        chip->setObjectName(QString::fromUtf8("chip-") + QString::fromUtf8(rawValue(filter).data()));
        connect(chip, &QAbstractButton::clicked, this,
                [this, filter] { viewModel_.startupCategoryFilter.set(filter); });
        chips_.emplace_back(filter, chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
}

// Makes the page shown while the list loads. The stretches above and below centre the spinner and
// its text, and the text is kept in `loadingText_` for `refresh` to fill.
QWidget* StartupManagerView::buildLoading() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new ZorvSpinner(22, ZorvGlassTokens::textSecondary, page), 0, Qt::AlignHCenter);
    loadingText_ = new QLabel(page);
    loadingText_->setObjectName("startupLoadingText");
    loadingText_->setTextFormat(Qt::PlainText);
    loadingText_->setFont(screen::callout());
    loadingText_->setAlignment(Qt::AlignCenter);
    sp::setInk(loadingText_, ZorvGlassTokens::textSecondary);
    column->addWidget(loadingText_);
    column->addStretch(1);
    return page;
}

void StartupManagerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // This is checked at each showing, so a list that is still empty is asked for again when the
    // user comes back to the tab. A filled list is left as it is until a rescan.
    if (viewModel_.startupItems().empty()) {
        viewModel_.refreshStartupItems(false);
    }
}

void StartupManagerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToolbar();
}

// Decides from the widths with titles shown, never from what the buttons show now; otherwise
// dropping the titles would make room for them and the toolbar would flip back and forth.
void StartupManagerView::fitToolbar() {
    // The search field keeps this much of the toolbar before the two buttons give up their titles.
    constexpr int searchKeeps = 200;
    const QMargins margins = toolbarRow_->contentsMargins();
    // Five widgets stand in the row, hence four gaps. With margins of 16 and gaps of 10, a view
    // 900 wide, an add button of 130, a rescan button of 40 and 260 for the two titled buttons
    // leave 900 - 32 - 40 - 130 - 40 - 260 = 398, so the titles stay. At a width of 700 only 198
    // is left, and the symbols stand alone.
    const int room = width() - margins.left() - margins.right() - 4 * toolbarRow_->spacing() -
                     add_->sizeHint().width() - rescan_->sizeHint().width() - titledButtonsWidth_;
    const bool symbolsOnly = room < searchKeeps;
    const QString shownDeepScan = symbolsOnly ? QString() : deepScanTitle_;
    // The two buttons change together, so one comparison serves for both, and a resize that does
    // not cross the limit leaves their texts alone.
    if (deepScan_->text() != shownDeepScan) {
        deepScan_->setText(shownDeepScan);
        settings_->setText(symbolsOnly ? QString() : settingsTitle_);
    }
    deepScan_->setToolTip(symbolsOnly ? deepScanTitle_ + QChar('\n') + deepScanTooltip_ : deepScanTooltip_);
    settings_->setToolTip(symbolsOnly ? settingsTitle_ : QString());
    // The accessible names are set in both states, so a screen reader still has a name to read
    // when the visible text is empty.
    deepScan_->setAccessibleName(deepScanTitle_);
    settings_->setAccessibleName(settingsTitle_);
}

void StartupManagerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden list must not keep the order held, even if the pointer was resting on it when the
    // tab was switched.
    viewModel_.holdStartupOrder(false);
}

// A language change passes both tests: it rewrites the screen and also refreshes an open inspector
// sheet.
void StartupManagerView::propertyChanged(KillStudioProperty property) {
    if (affectsScreen(property)) {
        refresh();
    }
    if (property == KillStudioProperty::inspectedPlistContent || property == KillStudioProperty::inspectedPlistTitle ||
        property == KillStudioProperty::language) {
        followInspector();
    }
}

void StartupManagerView::refresh() {
    // Taken once, so the count the presenter gets and the rows the list shows come from the same
    // filtering.
    const std::vector<StartupItem> filtered = viewModel_.filteredStartupItems();
    StartupManagerInputs inputs;
    inputs.items = viewModel_.startupItems();
    inputs.filteredCount = filtered.size();
    inputs.category = viewModel_.startupCategoryFilter();
    inputs.searchQuery = viewModel_.startupSearchQuery();
    inputs.isLoading = viewModel_.isLoadingStartupItems();
    inputs.didIncludeDeepScan = viewModel_.didIncludeBTMScan();
    inputs.language = viewModel_.language();
    const StartupManagerDisplay display = makeStartupManagerDisplay(inputs);

    search_->follow(inputs.searchQuery, display.searchPlaceholder);
    clearSearch_->setVisible(display.showsClearButton);
    add_->setText(qText(display.addTitle));
    deepScan_->setButtonStyle(ZorvGlassButtonStyle{display.deepScanIsActive});
    // The titles are set in full before measuring, since the size hint depends on the text. The
    // width is remembered until a title changes, and `fitToolbar` below may take the texts away
    // again.
    if (qText(display.deepScanTitle) != deepScanTitle_ || qText(display.settingsTitle) != settingsTitle_) {
        deepScanTitle_ = qText(display.deepScanTitle);
        settingsTitle_ = qText(display.settingsTitle);
        deepScan_->setText(deepScanTitle_);
        settings_->setText(settingsTitle_);
        titledButtonsWidth_ = deepScan_->sizeHint().width() + settings_->sizeHint().width();
    }
    // This has to be stored before `fitToolbar`, which puts it into the button's hover text.
    deepScanTooltip_ = qText(display.deepScanTooltip);
    fitToolbar();
    rescan_->setToolTip(qText(display.rescanTooltip));
    rescan_->setSpinning(display.rescanShowsSpinner);
    for (const auto& [filter, chip] : chips_) {
        const auto shown = std::find_if(display.chips.begin(), display.chips.end(),
                                        [wanted = filter](const StartupChipDisplay& c) { return c.filter == wanted; });
        chip->setVisible(shown != display.chips.end());
        if (shown != display.chips.end()) {
            chip->setText(qText(shown->title));
            chip->setActive(shown->isSelected);
        }
    }
    loadingText_->setText(qText(display.loadingText));
    emptyState_->title().setText(qText(display.emptyTitle));
    emptyState_->detail()->setText(qText(display.emptyDetail));
    stack_->setCurrentIndex(static_cast<int>(display.content));

    model_->update(filtered);
    // A card also depends on things outside its item, such as the language and whether a switch is
    // under way, so the rows are repainted even where the items are the same.
    list_->viewport()->update();
    if (viewModel_.togglingStartupItemIDs().empty()) {
        progressTicks_.stop();
    } else if (!progressTicks_.isActive()) {
        progressTicks_.start();
    }
}

PlistInspectorSheet* StartupManagerView::inspector() const {
    return inspector_;
}

// The content alone decides whether the sheet is up. Content without a sheet opens one, content
// with a sheet refreshes it, a sheet without content is closed, and with neither there is nothing
// to do. An empty text still counts as content.
void StartupManagerView::followInspector() {
    const bool shown = viewModel_.inspectedPlistContent().has_value();
    if (shown && inspector_ == nullptr) {
        inspector_ = new PlistInspectorSheet(viewModel_, this);
        // Closing deletes the sheet, which clears `inspector_`, so the next content gets a new
        // one.
        inspector_->setAttribute(Qt::WA_DeleteOnClose);
        inspector_->show();
    } else if (inspector_ != nullptr) {
        if (shown) {
            inspector_->refresh();
        } else {
            inspector_->close(); // clears nothing more: the content is already gone
        }
    }
}

// Puts the card together afresh at each call from the row's item, the ids being switched and the
// language. `row` must be a row of the model as it is now.
StartupItemRowCardModel StartupManagerView::cardAt(int row) const {
    const StartupItem& item = model_->rowAt(row);
    const bool inFlight = viewModel_.togglingStartupItemIDs().count(item.id) != 0;
    return makeStartupItemRowCard(item, inFlight, viewModel_.language(), currentHomePath(), fileExists);
}

StartupItemRowCardGeometry StartupManagerView::cardGeometry(int row) const {
    // The rectangle is in viewport coordinates and moves as the list scrolls, so a geometry should
    // be used at once and not kept.
    return startupItemRowCardGeometry(list_->visualRect(model_->index(row)), cardAt(row));
}

QMenu* StartupManagerView::makeRowMenu(int row) {
    return makeStartupContextMenu(viewModel_, model_->rowAt(row), this);
}

void StartupManagerView::runHit(int row, StartupItemRowCardGeometry::Hit hit) {
    // A copy, not a reference: the calls below can change the view model, and the `refresh` that
    // follows updates the model's rows while the item is still in use.
    const StartupItem item = model_->rowAt(row);
    using Hit = StartupItemRowCardGeometry::Hit;
    switch (hit) {
    case Hit::kill:
        viewModel_.killStartupItemInstance(item, KillAction::forceKill);
        break;
    case Hit::inspect:
        viewModel_.inspectStartupPlist(item);
        break;
    case Hit::manage:
        viewModel_.openLoginItemsSystemSettings();
        break;
    case Hit::toggle:
        // The wanted state is passed, not a bare flip: an item that is on in this row is asked to
        // go off. The card shows the new state when the view model reports it.
        viewModel_.toggleStartupItem(item, !item.isEnabled);
        break;
    case Hit::appCopy:
        // An item without a path passes an empty string on, here and in the three cases below.
        viewModel_.copyPath(item.executablePath.value_or(""));
        break;
    case Hit::appReveal:
        viewModel_.revealPathInFinder(item.executablePath.value_or(""));
        break;
    case Hit::plistCopy:
        viewModel_.copyPath(item.plistPath.value_or(""));
        break;
    case Hit::plistReveal:
        viewModel_.revealPathInFinder(item.plistPath.value_or(""));
        break;
    case Hit::none:
        break;
    }
}

} // namespace zorv::app
