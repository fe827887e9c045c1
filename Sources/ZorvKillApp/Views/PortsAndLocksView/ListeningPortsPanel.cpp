#include "ZorvKillApp/Views/PortsAndLocksView/ListeningPortsPanel.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/ViewModels/ShownOrder.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortRowDelegate.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListOrderHold.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ListPanelParts.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedCardList.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenMenu.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QStackedWidget>
#include <algorithm>

namespace zorv::app {

namespace {

// The least width the filter field asks for: with the refresh symbol beside it, it fits the panel at
// its narrowest.
constexpr int maximumFieldWidth = 200;

} // namespace

namespace sp = screenpaint;

namespace {

bool affectsPanel(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::listeningPorts:
    case KillStudioProperty::listeningPortsReadError:
    case KillStudioProperty::portSearchQuery:
    case KillStudioProperty::isLoadingPorts:
    case KillStudioProperty::language:
        return true;
    default:
        return false;
    }
}

} // namespace

ListeningPortsPanel::~ListeningPortsPanel() {
    delete orderHold_;
    orderHold_ = nullptr;
}

ListeningPortsPanel::ListeningPortsPanel(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("listeningPortsPanel");
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(sp::makeDivider(this));

    model_ = new RowsModel(this);
    delegate_ = new PortRowDelegate(
        [this](int row) {
            auto display = makePortRowDisplay(model_->rowAt(row), viewModel_.language(), currentHomePath());
            if (closedIds_.contains(display.id)) {
                markPortClosed(display, viewModel_.language());
            }
            return display;
        },
        this);
    list_ = screen::cardList("portRows", model_, delegate_, nullptr, this);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    auto rows = screen::oneButtonCards(
        *model_, [this](int row) { return freePortButtonRect(row); }, [this](int row) { freePort(row); },
        [this](int row) { return makeRowMenu(row); });
    rows.tooltip = [this](int row, const QPoint& at) { return tooltipAt(row, at); };
    rows.now = [this] { return viewModel_.now(); };
    screen::CardListKeyActions keys;
    keys.remove = [this](int row) { freePort(row); };
    // The row is its Free Port button: Enter and Space press it too.
    keys.enterAndSpaceRemove = true;
    new screen::PaintedCardList(*list_, std::move(rows), std::move(keys));
    // The rows hold their order under the pointer and the keyboard's ring, so a port that comes or goes
    // moves no row the user is about to press (one that closed stays in its place, as closed); the order
    // applies once the pointer leaves, the list loses the keyboard or the user scrolls.
    orderHold_ = new screen::ListOrderHold(*list_->viewport(), [this](bool held) {
        if (!held) {
            refresh();
        }
    });
    orderHold_->followKeyboard(*list_, [this] { return list_->currentIndex().isValid(); });
    orderHold_->followScrolling(*list_->verticalScrollBar());

    stack_ = new QStackedWidget(this);
    // The list's padding of 14 is 11 around the list and 3 around each card.
    stack_->addWidget(screen::paddedListPage(list_, 11, this));
    emptyState_ = new screen::EmptyStatePage("network.slash", 34, false, this);
    emptyState_->title().setObjectName("portsEmptyText");
    stack_->addWidget(emptyState_);
    column->addWidget(stack_, 1);

    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (affectsPanel(property)) {
            // A new scan keeps the order the user works on; a filter the user typed shows at once.
            refresh(property != KillStudioProperty::portSearchQuery);
        }
    });
    refresh();
}

QWidget* ListeningPortsPanel::buildHeader() {
    header_ = new QWidget(this);
    headerLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, header_);
    headerLayout_->setObjectName("portsHeaderLayout");
    headerLayout_->setContentsMargins(14, 14, 14, 14);
    headerLayout_->setSpacing(10);
    auto* titleRow = new QWidget(header_);
    title_ = screen::addSymbolTitle(titleRow, "network", ZorvGlassTokens::textPrimary);
    title_->setObjectName("portsHeaderTitle");
    headerLayout_->addWidget(titleRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
    headerLayout_->addSpacing(4);

    searchGroup_ = new QWidget(header_);
    searchGroup_->setObjectName("portsSearchAndRefresh");
    auto* group = new QHBoxLayout(searchGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    filter_ = new screen::FilterField(screen::FilterFieldLook{8, 9, 6, 6}, "portFilter", searchGroup_);
    // The filter takes the room the header leaves beside the title; its placeholder always shows whole
    // (see `refresh`).
    filter_->edit().setMinimumWidth(120);
    connect(&filter_->edit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.portSearchQuery.set(text.toStdString()); });
    group->addWidget(filter_, 1);

    refresh_ = new screen::RescanButton("refreshPorts", searchGroup_);
    connect(refresh_, &ZorvButton::clicked, this, [this] { viewModel_.refreshListeningPorts(); });
    group->addWidget(refresh_);
    headerLayout_->addWidget(searchGroup_, 1, Qt::AlignVCenter);
    return header_;
}

void ListeningPortsPanel::refresh(bool keepsOrder) {
    const auto filtered = viewModel_.filteredListeningPorts();
    std::vector<ListeningPortEntry> shown;
    closedIds_.clear();
    if (keepsOrder && orderHold_ != nullptr && orderHold_->isHeld()) {
        auto held = heldInPlace(
            model_->rows(), filtered, [](const ListeningPortEntry& entry) { return entry.id; },
            [](const std::string&) { return std::optional<ListeningPortEntry>(); });
        closedIds_.insert(held.gone.begin(), held.gone.end());
        shown = std::move(held.rows);
    } else {
        shown = filtered;
    }
    // The title counts the ports that listen now; rows held in place keep the list up until they go.
    PortsPanelDisplay display = makePortsPanelDisplay(filtered, viewModel_.isLoadingPorts(), viewModel_.language(),
                                                      currentHomePath(), viewModel_.listeningPortsReadError());
    display.showsEmptyState = shown.empty();
    model_->update(shown);
    list_->viewport()->update();
    title_->setText(qText(display.title));
    filter_->follow(viewModel_.portSearchQuery(), display.filterPlaceholder);
    // A header too narrow for the whole placeholder beside the title puts the filter under the title.
    QLineEdit& edit = filter_->edit();
    // Under the title the field takes the panel's width; at the panel's narrowest a long placeholder
    // ends with "…" and shows whole on hover.
    const int placeholderWidth = edit.fontMetrics().horizontalAdvance(edit.placeholderText()) + 8;
    edit.setMinimumWidth(std::clamp(placeholderWidth, 120, maximumFieldWidth));
    edit.setToolTip(placeholderWidth > maximumFieldWidth ? plainToolTip(edit.placeholderText()) : QString());
    refresh_->setSpinning(display.showsSpinner);
    refresh_->setToolTip(qText(display.refreshText));
    emptyState_->title().setText(qText(display.emptyText));
    stack_->setCurrentIndex(display.showsEmptyState ? 1 : 0);
    layOutHeader();
}

void ListeningPortsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutHeader();
}

// One row when the title, a 4-point gap and the search group fit; otherwise the title above the group.
void ListeningPortsPanel::layOutHeader() {
    const int needed =
        14 + title_->parentWidget()->sizeHint().width() + 4 + searchGroup_->minimumSizeHint().width() + 10 * 2 + 14;
    const auto direction = width() >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (headerLayout_->direction() != direction) {
        headerLayout_->setDirection(direction);
        headerLayout_->setSpacing(direction == QBoxLayout::LeftToRight ? 10 : 8);
    }
}

bool ListeningPortsPanel::isClosed(int row) const {
    return row >= 0 && row < model_->rowCount() && closedIds_.contains(model_->rowAt(row).id);
}

QRect ListeningPortsPanel::freePortButtonRect(int row) const {
    if (isClosed(row)) {
        return {};
    }
    const QModelIndex index = model_->index(row);
    return portRowGeometry(list_->visualRect(index), delegate_->rowAt(row)).freeButton.toAlignedRect();
}

QMenu* ListeningPortsPanel::makeRowMenu(int row) {
    if (isClosed(row)) {
        return nullptr;
    }
    const ListeningPortEntry entry = model_->rowAt(row);
    auto run = [this, entry](PortMenuCommand command) {
        switch (command) {
        case PortMenuCommand::killAndFree:
            viewModel_.killPortOwner(entry, KillAction::forceKill);
            break;
        case PortMenuCommand::killTree:
            viewModel_.killPortOwner(entry, KillAction::killTree);
            break;
        case PortMenuCommand::adminKill:
            viewModel_.killPortOwner(entry, KillAction::adminForceKill);
            break;
        case PortMenuCommand::copyEndpoint:
            viewModel_.copyPath(entry.endpoint);
            break;
        case PortMenuCommand::copyExecutablePath:
            viewModel_.copyPath(entry.executablePath);
            break;
        case PortMenuCommand::reveal:
            viewModel_.revealPathInFinder(entry.executablePath);
            break;
        }
    };
    return makeScreenMenu<PortMenuCommand>(portRowMenu(entry, viewModel_.language()), run, this);
}

void ListeningPortsPanel::freePort(int row) {
    if (isClosed(row)) {
        return;
    }
    viewModel_.killPortOwner(model_->rowAt(row), KillAction::forceKill);
}

std::string ListeningPortsPanel::tooltipAt(int row, const QPoint& position) const {
    const PortRowDisplay display = delegate_->rowAt(row);
    const PortRowGeometry geometry = portRowGeometry(list_->visualRect(model_->index(row)), display);
    if (geometry.freeButton.contains(position)) {
        return display.freeTooltip;
    }
    if (geometry.nameIsCut && geometry.name.contains(position)) {
        return display.processName;
    }
    if (display.pathLine && position.y() > geometry.card.center().y() && position.x() > geometry.badge.right()) {
        return display.pathTooltip;
    }
    return {};
}

} // namespace zorv::app
