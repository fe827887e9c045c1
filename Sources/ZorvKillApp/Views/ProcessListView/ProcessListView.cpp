#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/ViewModels/ShownOrder.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbols.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessCardListView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListPresenter.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessSortPicker.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedCardList.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvChip.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvGlassInputField.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteViewFonts.hpp"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace zorv::app {

namespace {

// Caption 2 with the list's narrower padding and its lighter active outline.
constexpr ZorvChipLook quickFilterChipLook{ZorvTextStyle::caption2, 9, 4, 0.75};

void setTextColour(QWidget* widget, const ZorvColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, toQColor(colour));
    palette.setColor(QPalette::Text, toQColor(colour));
    palette.setColor(QPalette::ButtonText, toQColor(colour));
    palette.setColor(QPalette::PlaceholderText, toQColor(ZorvGlassTokens::textMuted));
    palette.setColor(QPalette::Base, toQColor(ZorvGlassTokens::surface2));
    palette.setColor(QPalette::Button, toQColor(ZorvGlassTokens::surface2));
    widget->setPalette(palette);
}

bool affectsRows(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::snapshot:
    case KillStudioProperty::searchQuery:
    case KillStudioProperty::sortMode:
    case KillStudioProperty::quickFilter:
    case KillStudioProperty::selectedTab:
        return true;
    default:
        return false;
    }
}

bool affectsCards(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::selectedPID:
    case KillStudioProperty::selectedPIDs:
    case KillStudioProperty::guardedRules:
    case KillStudioProperty::language:
    case KillStudioProperty::memoryLeakAlerts:
    case KillStudioProperty::autoFreezeRules:
    case KillStudioProperty::virtualMemorySummary:
        return true;
    default:
        return false;
    }
}

ProcessRowCardInputs cardInputs(const KillStudioViewModel& viewModel, const ProcessEntry& process, bool hovering) {
    ProcessRowCardInputs inputs;
    inputs.isSelected = viewModel.selectedPID() == process.pid;
    inputs.isChecked = viewModel.selectedPIDs().contains(process.pid);
    inputs.isGuarded = viewModel.isGuarded(process);
    inputs.isHovering = hovering;
    const auto& frozen = viewModel.virtualMemorySummary().frozenPIDs;
    inputs.isFrozenByZorvRAM = std::find(frozen.begin(), frozen.end(), process.pid) != frozen.end();
    const auto& rules = viewModel.autoFreezeRules();
    inputs.isAutoFreezeEnabled = std::any_of(rules.begin(), rules.end(), [&process](const AutoFreezeAppRule& rule) {
        return rule.isEnabled && rule.matches(process.bundleIdentifier, process.name);
    });
    const auto& leaks = viewModel.memoryLeakAlerts();
    if (const auto leak = leaks.find(process.pid); leak != leaks.end()) {
        inputs.leakGrowthBytes = leak->second.growthBytes;
    }
    inputs.tab = viewModel.selectedTab();
    inputs.language = viewModel.language();
    inputs.homeFolder = viewModel.homeFolder();
    return inputs;
}

} // namespace

ProcessListView::~ProcessListView() {
    delete orderHold_;
}

ProcessListView::ProcessListView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("processList");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(this);
    buildToolbar(toolbar);
    layout->addWidget(toolbar);
    auto* chips = new QWidget;
    buildChips(chips);
    chipBar_ = screen::chipBar(chips, "quickFilterBar", this);
    layout->addWidget(chipBar_);
    layout->addWidget(screenpaint::makeDivider(this));

    model_ = new ProcessListModel(this);
    delegate_ = new ProcessRowCardDelegate(
        [this](int row, bool hovering) {
            const ProcessEntry& process = model_->processAt(row);
            ProcessRowCardInputs inputs = cardInputs(viewModel_, process, hovering);
            inputs.hasExited = exited_.contains(ProcessListModel::keyOf(process));
            return makeProcessRowCardModel(process, inputs);
        },
        this);
    // A process that leaves the list takes its card's kept image with it: after thousands of processes
    // have ended, their images are not held until the store next fills.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
            delegate_->forgetCard(ProcessListModel::keyOf(model_->processAt(row)));
        }
    });
    connect(model_, &ProcessListModel::processesLeft, this, [this](const std::vector<std::uint64_t>& keys) {
        for (const std::uint64_t key : keys) {
            delegate_->forgetCard(key);
        }
    });
    list_ = new ProcessCardListView(this);
    screen::setUpCardList(*list_, "processCards", model_, delegate_, nullptr);
    list_->setMouseTracking(true);
    list_->setContentsMargins(0, 11, 0, 11);
    // Cards are as wide as the list; their heights differ, so the list must not offer to scroll sideways.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    screen::CardListKeyActions keys;
    keys.activate = [this](int row) { selectRow(row); };
    keys.moved = [this](int row) { selectRow(row); };
    keys.toggle = [this](int row) {
        if (!model_->processAt(row).isOwnProcess) {
            toggleTick(row);
        }
    };
    // The keyboard stays on the selected card (see `keepKeyboardOnSelection`), and Delete reaches that
    // card only: a press on a check box or a path button, or a menu, takes the keyboard elsewhere for a
    // moment, and the process the inspector shows is the one the user chose.
    keys.remove = [this](int) { killSelectedRow(); };
    cards_ = new screen::PaintedCardList(*list_, cardActions(), std::move(keys));
    // The cards hold their order under the pointer and the keyboard's ring; it applies once the pointer
    // leaves, the list loses the keyboard or the user scrolls.
    orderHold_ = new screen::ListOrderHold(*list_->viewport(), [this](bool held) {
        if (!held) {
            reloadRows();
        }
    });
    orderHold_->followKeyboard(*list_, [this] { return list_->currentIndex().isValid(); });
    orderHold_->followScrolling(*list_->verticalScrollBar());
    // The ring comes and goes with the current card (the keys, a selection made elsewhere, a tab that
    // does not list the selected process): the hold follows it. Later, from the loop: the ring often
    // goes while the rows are being changed, and the hold's end reloads them.
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        QMetaObject::invokeMethod(
            orderHold_, [hold = orderHold_] { hold->ringChanged(); }, Qt::QueuedConnection);
    });
    // Kill Selected comes with the first tick and stands for the ticked processes: a press just as it
    // appeared, moved or took another set does nothing.
    cards_->pressGuard().watchControl(*killSelected_, [this] {
        std::string ticked = "killSelected";
        for (const std::int32_t pid : viewModel_.selectedPIDs()) {
            ticked += " " + std::to_string(pid);
        }
        return ticked;
    });

    stack_ = new QStackedWidget(this);
    stack_->addWidget(list_);
    stack_->addWidget(buildEmptyState());
    layout->addWidget(stack_, 1);

    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this,
            [this](KillStudioProperty property) { propertyChanged(property); });
    reloadRows();
    refreshChrome();
}

void ProcessListView::buildToolbar(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 10, 14, 6);
    row->setSpacing(10);
    toolbarRow_ = row;
    // The glass field holds the magnifying glass before the text and the clear button after it.
    search_ = new QLineEdit(bar);
    search_->setObjectName("processSearch");
    zorvGlassInputField(*search_, 9, 4, 7);
    search_->addAction(processSymbolIcon("magnifyingglass", toQColor(ZorvGlassTokens::textMuted)),
                       QLineEdit::LeadingPosition);
    clearSearch_ = search_->addAction(processSymbolIcon("xmark.circle.fill", toQColor(ZorvGlassTokens::textMuted)),
                                      QLineEdit::TrailingPosition);
    clearSearch_->setObjectName("clearSearch");
    connect(clearSearch_, &QAction::triggered, this, [this] { viewModel_.searchQuery.set(std::string()); });
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.searchQuery.set(text.toStdString()); });
    row->addWidget(search_, 1);

    // The sort picker: its label and pop-up together take 118 points.
    auto* picker = new QWidget(bar);
    picker->setObjectName("sortPicker");
    picker->setFixedWidth(118);
    sortPicker_ = picker;
    auto* pickerRow = new QHBoxLayout(picker);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(6);
    sortLabel_ = new QLabel(picker);
    sortLabel_->setFont(zorvSystemFont(12));
    setTextColour(sortLabel_, ZorvGlassTokens::textSecondary);
    pickerRow->addWidget(sortLabel_);
    sort_ = new ProcessSortPicker(picker);
    sort_->setObjectName("processSort");
    connect(sort_, &QComboBox::activated, this,
            [this](int item) { viewModel_.sortMode.set(static_cast<ProcessSortMode>(sort_->itemData(item).toInt())); });
    pickerRow->addWidget(sort_, 1);
    row->addWidget(picker);

    killSelected_ = new ZorvButton("xmark.octagon.fill", QString(), ZorvPrimaryButtonStyle{}, bar);
    killSelected_->setObjectName("killSelected");
    killSelected_->setSymbolPainter(&paintProcessSymbol);
    // Short of room its title gives way to the count alone, then to "…" (whole on hover); the symbol stays.
    killSelected_->setTitleFitting(true);
    connect(killSelected_, &ZorvButton::clicked, this,
            [this] { viewModel_.killSelectedProcesses(KillAction::killTree); });
    row->addWidget(killSelected_);
    refresh_ = new ZorvButton("arrow.clockwise", QString(), ZorvGlassButtonStyle{false}, bar);
    refresh_->setObjectName("refreshNow");
    refresh_->setSymbolPainter(&paintProcessSymbol);
    connect(refresh_, &ZorvButton::clicked, this, [this] { viewModel_.refreshNow(); });
    row->addWidget(refresh_);
}

void ProcessListView::buildChips(QWidget* bar) {
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 0, 14, 8);
    row->setSpacing(6);
    for (ProcessQuickFilter filter : allProcessQuickFilters) {
        auto* chip = new ZorvChip(QString(), quickFilterChipLook, bar);
        connect(chip, &QAbstractButton::clicked, this, [this, filter] {
            if (viewModel_.quickFilter() != filter) {
                viewModel_.quickFilter.set(filter);
            }
        });
        chips_.push_back(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
}

QWidget* ProcessListView::buildEmptyState() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    emptyIcon_ = screen::makeSymbolLabel("magnifyingglass", 40, ZorvGlassTokens::textMuted, page);
    emptyIcon_->setObjectName("emptyStateSymbol");
    emptyTitle_ = new QLabel(page);
    emptyTitle_->setFont(zorvSystemFont(13, QFont::DemiBold));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setTextFormat(Qt::PlainText);
    setTextColour(emptyTitle_, ZorvGlassTokens::textPrimary);
    emptyTitle_->setWordWrap(true);
    emptyTitle_->setObjectName("emptyStateTitle");
    emptyDetail_ = new QLabel(page);
    emptyDetail_->setObjectName("emptyStateDetail");
    emptyDetail_->setFont(zorvSystemFont(12));
    emptyDetail_->setAlignment(Qt::AlignCenter);
    emptyDetail_->setWordWrap(true);
    emptyDetail_->setMaximumWidth(420);
    emptyDetail_->setTextFormat(Qt::PlainText);
    setTextColour(emptyDetail_, ZorvGlassTokens::textSecondary);
    column->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
    column->addWidget(emptyTitle_);
    // Centred at most 420 wide without an alignment of its own, so the layout gives the wrapped text
    // the height its lines need.
    auto* detailRow = new QHBoxLayout;
    detailRow->addStretch(0);
    detailRow->addWidget(emptyDetail_, 1);
    detailRow->addStretch(0);
    column->addLayout(detailRow);
    emptyClearSearch_ = screen::button(std::string(), ZorvGlassButtonStyle{false}, "xmark.circle.fill", page);
    emptyClearSearch_->setObjectName("emptyStateClearSearch");
    connect(emptyClearSearch_, &QAbstractButton::clicked, this, [this] { viewModel_.searchQuery.set(std::string()); });
    column->addWidget(emptyClearSearch_, 0, Qt::AlignHCenter);
    emptyShowAll_ = screen::button(std::string(), ZorvGlassButtonStyle{false}, "xmark.circle.fill", page);
    emptyShowAll_->setObjectName("emptyStateShowAll");
    connect(emptyShowAll_, &QAbstractButton::clicked, this,
            [this] { viewModel_.quickFilter.set(ProcessQuickFilter::all); });
    column->addWidget(emptyShowAll_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

void ProcessListView::propertyChanged(KillStudioProperty property) {
    if (affectsRows(property)) {
        // A new pass keeps the order the user works on; a change the user made (search, sort, filter,
        // tab) shows at once.
        reloadRows(property == KillStudioProperty::snapshot);
        refreshChrome();
    } else if (affectsCards(property)) {
        list_->repaintChangedCards();
        refreshChrome();
    }
    if (property == KillStudioProperty::selectedPID) {
        keepKeyboardOnSelection();
    }
}

// The keyboard follows a selection made elsewhere (a tap, the inspector, a jump from another screen),
// and comes back to it after a press that selects nothing (a check box, a path button, a menu).
void ProcessListView::keepKeyboardOnSelection() {
    const int row = selectedRow();
    const QModelIndex current = list_->currentIndex();
    if (row >= 0) {
        cards_->keys().setCurrentRow(row);
    } else if (current.isValid() &&
               !(keyboardOnList() && exited_.contains(ProcessListModel::keyOf(model_->processAt(current.row()))))) {
        // The keyboard stays on an exited card it was taken to: the selection goes with its process.
        list_->setCurrentIndex(QModelIndex());
    }
}

int ProcessListView::selectedRow() const {
    const auto pid = viewModel_.selectedPID();
    return pid ? model_->rowOfPID(*pid) : -1;
}

bool ProcessListView::keyboardOnList() const {
    // The window's keyboard widget, also while a confirmation in front of the window has the keyboard.
    return list_->window()->focusWidget() == list_;
}

void ProcessListView::ringNeighbourOf(int row, std::uint64_t goneKey) {
    const auto living = [this, goneKey](int at) {
        const std::uint64_t key = ProcessListModel::keyOf(model_->processAt(at));
        return key != goneKey && !exited_.contains(key);
    };
    const int count = model_->rowCount();
    int neighbour = -1;
    for (int below = std::max(row, 0); below < count && neighbour < 0; ++below) {
        neighbour = living(below) ? below : -1;
    }
    for (int above = std::min(row, count) - 1; above >= 0 && neighbour < 0; --above) {
        neighbour = living(above) ? above : -1;
    }
    if (neighbour >= 0) {
        // Selected as the arrows select it, so the keys and the inspector go on with the same card.
        selectRow(neighbour);
        cards_->keys().setCurrentRow(neighbour);
        list_->scrollTo(model_->index(neighbour));
    } else if (list_->currentIndex().isValid()) {
        list_->setCurrentIndex(QModelIndex());
    }
}

void ProcessListView::reloadRows(bool keepsOrder) {
    // The card the keyboard rings, before the rows change: when its process has ended (a kill from the
    // keyboard, or on its own) the ring goes to its neighbour rather than off the list.
    struct Ringed {
        int row = 0;
        std::uint64_t key = 0;
        bool exited = false; // its card already showed the process exited
    };
    std::optional<Ringed> ringed;
    if (const QModelIndex current = list_->currentIndex(); current.isValid() && keyboardOnList()) {
        const std::uint64_t key = ProcessListModel::keyOf(model_->processAt(current.row()));
        ringed = Ringed{current.row(), key, exited_.contains(key)};
    }
    std::unordered_set<std::uint64_t> exited;
    if (keepsOrder && orderHold_ != nullptr && orderHold_->isHeld()) {
        // A process that leaves the list keeps its card until the hold ends: with its fresh figures
        // while it runs (it left the filter), marked as exited once it has.
        const auto& all = viewModel_.snapshot().processes;
        std::unordered_map<std::uint64_t, std::size_t> running;
        running.reserve(all.size());
        for (std::size_t index = 0; index < all.size(); ++index) {
            running.emplace(ProcessListModel::keyOf(all[index]), index);
        }
        auto held = heldInPlace(model_->processes(), viewModel_.filteredProcesses(), &ProcessListModel::keyOf,
                                [&all, &running](std::uint64_t key) {
                                    const auto found = running.find(key);
                                    return found != running.end() ? std::optional(all[found->second]) : std::nullopt;
                                });
        exited.insert(held.gone.begin(), held.gone.end());
        // An exited card below the last one in sight goes at once: that moves nothing the user sees,
        // and a list held for long does not gather the cards of every process that came and went.
        const QWidget& sight = *list_->viewport();
        const QModelIndex lastInSight = list_->indexAt(QPoint(sight.width() / 2, sight.height() - 1));
        if (lastInSight.isValid()) {
            std::vector<ProcessEntry> rows;
            rows.reserve(held.rows.size());
            for (std::size_t place = 0; place < held.rows.size(); ++place) {
                const bool below = place > static_cast<std::size_t>(lastInSight.row());
                if (!below || exited.erase(ProcessListModel::keyOf(held.rows[place])) == 0) {
                    rows.push_back(std::move(held.rows[place]));
                }
            }
            held.rows = std::move(rows);
        }
        model_->update(held.rows);
    } else {
        // The list's entries are read where the snapshot holds them: only those that arrive or changed
        // are copied into the rows.
        model_->update(viewModel_.snapshot().processes, viewModel_.filteredPositions());
    }
    if (exited != exited_) {
        exited_ = std::move(exited);
        list_->repaintChangedCards();
    }
    // The card goes, or its process has just ended: an exited card the arrows went to keeps the ring
    // until it leaves the list.
    if (ringed && (model_->rowOfKey(ringed->key) < 0 || !ringed->exited) && isRingedGone(ringed->key)) {
        ringNeighbourOf(ringed->row, ringed->key);
        return;
    }
    // A selected process that left the list takes the keyboard with it, rather than leaving it on the
    // card that moved into its place.
    if (viewModel_.selectedPID()) {
        keepKeyboardOnSelection();
    }
}

bool ProcessListView::isRingedGone(std::uint64_t key) const {
    if (exited_.contains(key)) {
        return true;
    }
    const auto& processes = viewModel_.snapshot().processes;
    return std::none_of(processes.begin(), processes.end(),
                        [key](const ProcessEntry& process) { return ProcessListModel::keyOf(process) == key; });
}

void ProcessListView::refreshChrome() {
    ProcessListState state;
    state.language = viewModel_.language();
    state.tab = viewModel_.selectedTab();
    state.searchQuery = viewModel_.searchQuery();
    state.tickedCount = viewModel_.selectedPIDs().size();
    state.hiddenTickedCount = hiddenTickedCount();
    state.listedCount = static_cast<std::size_t>(model_->rowCount());
    state.searchHidesEverything = state.listedCount == 0 && viewModel_.searchHidesEveryProcess();
    state.quickFilter = viewModel_.quickFilter();
    state.quickFilterHidesEverything = state.listedCount == 0 && viewModel_.quickFilterHidesEveryProcess();
    if (search_->text().toStdString() != state.searchQuery) {
        search_->setText(qText(state.searchQuery));
    }
    if (state == shownChrome_) {
        showSortMode();
        return;
    }
    shownChrome_ = state;
    const ProcessListDisplay display = makeProcessListDisplay(state);

    search_->setPlaceholderText(qText(display.searchPlaceholder));
    clearSearch_->setVisible(display.showsClearButton);
    sortLabel_->setText(qText(display.sortLabel));
    if (sort_->count() == 0 || sort_->itemText(0) != qText(display.sortItems.front().second)) {
        sort_->clear();
        for (const auto& item : display.sortItems) {
            sort_->addItem(qText(item.second), static_cast<int>(item.first));
        }
    }
    showSortMode();
    killSelected_->setVisible(display.killSelectedTitle.has_value());
    if (const QString title = qText(display.killSelectedTitle.value_or(std::string())); title != killSelectedTitle_) {
        killSelectedTitle_ = title;
        killSelectedShortTitle_ = qText(display.killSelectedShortTitle.value_or(std::string()));
        killSelected_->setTitle(title);
        killSelected_->setShortTitle(killSelectedShortTitle_);
    }
    fitKillSelected();
    refresh_->setToolTip(qText(display.refreshTooltip));
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(qText(display.chips[i].second));
        chips_[i]->setActive(viewModel_.quickFilter() == display.chips[i].first);
    }
    // The symbol is drawn anew only when it changes (the state changes with every count of listed rows).
    if (EmptySymbol symbol{display.emptySymbol, display.emptyStateIsAllClear, emptyIcon_->devicePixelRatioF()};
        symbol != shownEmptySymbol_) {
        screen::setSymbol(emptyIcon_, symbol.name, 40,
                          symbol.allClear ? ZorvGlassTokens::success : ZorvGlassTokens::textMuted);
        shownEmptySymbol_ = std::move(symbol);
    }
    emptyTitle_->setText(qText(display.emptyTitle));
    emptyDetail_->setText(qText(display.emptyDetail));
    emptyClearSearch_->setText(qText(display.clearSearchTitle));
    emptyClearSearch_->setVisible(display.emptyStateIsSearch);
    emptyShowAll_->setText(qText(display.showAllTitle));
    emptyShowAll_->setVisible(display.emptyStateIsQuickFilter);
    stack_->setCurrentIndex(display.showsEmptyState ? 1 : 0);
}

void ProcessListView::showSortMode() {
    // The picker is asked at every refresh; it is searched only when it shows another mode.
    const int mode = static_cast<int>(viewModel_.sortMode());
    if (const int current = sort_->currentIndex(); current >= 0 && sort_->itemData(current) == QVariant(mode)) {
        return;
    }
    sort_->setCurrentIndex(sort_->findData(mode));
}

std::size_t ProcessListView::hiddenTickedCount() const {
    const auto& ticked = viewModel_.selectedPIDs();
    if (ticked.empty()) {
        return 0;
    }
    std::set<std::int32_t> listed;
    for (const ProcessEntry& process : model_->processes()) {
        listed.insert(process.pid);
    }
    std::size_t hidden = 0;
    for (const ProcessEntry& process : viewModel_.snapshot().processes) {
        if (ticked.contains(process.pid) && !listed.contains(process.pid)) {
            ++hidden;
        }
    }
    return hidden;
}

void ProcessListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitKillSelected();
}

void ProcessListView::fitKillSelected() {
    if (killSelectedTitle_.isEmpty()) {
        return;
    }
    // The search field keeps this much of the toolbar; the button takes what is left, up to its whole
    // title, and never reaches past the refresh button.
    constexpr int searchKeeps = 150;
    const QMargins margins = toolbarRow_->contentsMargins();
    const int room = width() - margins.left() - margins.right() - 3 * toolbarRow_->spacing() - searchKeeps -
                     sortPicker_->minimumWidth() - refresh_->sizeHint().width();
    // At its narrowest the button still shows the ticked count ("(3,…" of "(3, 2 hidden)") before the "…".
    const ZorvButtonAppearance look = killSelected_->currentAppearance();
    const QFontMetricsF metrics(zorvSystemFont(
        look.fontSize, look.fontWeight == ZorvButtonAppearance::Weight::semibold ? QFont::DemiBold : QFont::Medium));
    const QString count = killSelectedShortTitle_.section(QLatin1Char(' '), 0, 0);
    const int least =
        killSelected_->minimumSizeHint().width() + static_cast<int>(std::ceil(metrics.horizontalAdvance(count))) + 2;
    const int whole = killSelected_->sizeHint().width();
    const int fitted = std::clamp(room, std::min(least, whole), whole);
    if (killSelected_->minimumWidth() != fitted || killSelected_->maximumWidth() != fitted) {
        killSelected_->setFixedWidth(fitted);
    }
}

void ProcessListView::toggleTick(int row) {
    const ProcessEntry& process = model_->processAt(row);
    std::set<std::int32_t> ticks = viewModel_.selectedPIDs();
    if (!ticks.erase(process.pid)) {
        ticks.insert(process.pid);
    }
    viewModel_.selectedPIDs.set(std::move(ticks));
}

void ProcessListView::killRow(int row) {
    const ProcessEntry process = model_->processAt(row);
    if (!process.isOwnProcess) {
        viewModel_.requestAction(KillAction::forceKill, process, false);
    }
}

void ProcessListView::killSelectedRow() {
    if (const int row = selectedRow(); row >= 0) {
        killRow(row);
    }
}

void ProcessListView::selectRow(int row) {
    const ProcessEntry process = model_->processAt(row);
    viewModel_.selectedPID.set(process.pid);
    viewModel_.loadDetail(process);
}

// The card's drawn buttons are numbered by their hit; none (0) is the card's plain area.
screen::PaintedCardActions ProcessListView::cardActions() {
    using Hit = ProcessRowCardGeometry::Hit;
    static_assert(static_cast<int>(Hit::none) == 0);
    screen::PaintedCardActions actions;
    actions.key = [this](int row) {
        const ProcessEntry& process = model_->processAt(row);
        return std::to_string(process.pid) + "/" + std::to_string(process.startTime);
    };
    actions.buttonAt = [this](int row, const QPoint& at) {
        const ProcessRowCardModel card = delegate_->cardAt(row, true);
        return static_cast<int>(processRowCardGeometry(list_->visualRect(model_->index(row)), card).hitAt(at, card));
    };
    actions.click = [this](int row, int button) { cardClicked(row, static_cast<Hit>(button)); };
    actions.now = [this] { return viewModel_.now(); };
    actions.drawnKey = [this, key = actions.key](const QPoint& at) -> std::optional<std::string> {
        const auto drawn = list_->drawnKeyAt(at);
        if (!drawn) {
            return std::nullopt;
        }
        // A card drawn there whose process has left the list names no row: nothing is acted on.
        const int row = model_->rowOfKey(*drawn);
        return row >= 0 ? key(row) : std::string();
    };
    actions.menu = [this](int row) {
        QMenu* menu = makeProcessContextMenu(viewModel_, model_->processAt(row), this);
        // The keyboard marks the menu's card while the menu is open, and goes back to the selection after.
        if (menu != nullptr) {
            connect(menu, &QMenu::aboutToHide, this, [this] { keepKeyboardOnSelection(); });
        }
        return menu;
    };
    return actions;
}

void ProcessListView::cardClicked(int row, ProcessRowCardGeometry::Hit hit) {
    const ProcessEntry process = model_->processAt(row);
    switch (hit) {
    case ProcessRowCardGeometry::Hit::checkBox:
        toggleTick(row);
        break;
    case ProcessRowCardGeometry::Hit::copy:
        viewModel_.copyPath(delegate_->cardAt(row, true).fullPath);
        break;
    case ProcessRowCardGeometry::Hit::reveal:
        viewModel_.revealInFinder(process);
        break;
    case ProcessRowCardGeometry::Hit::kill:
        killRow(row);
        break;
    case ProcessRowCardGeometry::Hit::none:
        selectRow(row);
        return;
    }
    keepKeyboardOnSelection();
}

} // namespace zorv::app
