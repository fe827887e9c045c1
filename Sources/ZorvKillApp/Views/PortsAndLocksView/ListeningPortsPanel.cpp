#include "ZorvKillApp/Views/PortsAndLocksView/ListeningPortsPanel.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortRowDelegate.hpp"
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenMenu.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenPainting.hpp"
#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSpinner.hpp"

#include <QBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolTip>

namespace zorv::app {

namespace sp = screenpaint;

namespace {

// The filter field's rounded plate.
class FilterPlate final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        sp::card(painter, QRectF(rect()), 8, ZorvGlassTokens::surface2, ZorvGlassTokens::borderSubtle);
    }
};

bool affectsPanel(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::listeningPorts:
    case KillStudioProperty::portSearchQuery:
    case KillStudioProperty::isLoadingPorts:
    case KillStudioProperty::language:
        return true;
    default:
        return false;
    }
}

} // namespace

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
        [this](int row) { return makePortRowDisplay(model_->rowAt(row), viewModel_.language(), currentHomePath()); },
        this);
    list_ = screen::cardList("portRows", model_, delegate_, this, this);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    screen::CardListKeyActions keys;
    keys.remove = [this](int row) { freePort(row); };
    keys.menu = [this](int row) { return makeRowMenu(row); };
    keys_ = new screen::CardListKeys(*list_, std::move(keys));

    stack_ = new QStackedWidget(this);
    // The list's padding of 14 is 11 around the list and 3 around each card.
    auto* listPage = new QWidget(this);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 11, 0, 11);
    listColumn->addWidget(list_);
    stack_->addWidget(listPage);
    stack_->addWidget(buildEmptyState());
    column->addWidget(stack_, 1);

    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (affectsPanel(property)) {
            refresh();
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
    headerLayout_->addStretch(1);

    searchGroup_ = new QWidget(header_);
    searchGroup_->setObjectName("portsSearchAndRefresh");
    auto* group = new QHBoxLayout(searchGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    auto* plate = new FilterPlate(searchGroup_);
    auto* plateRow = new QHBoxLayout(plate);
    plateRow->setContentsMargins(9, 6, 9, 6);
    plateRow->setSpacing(6);
    plateRow->addWidget(screen::makeSymbolLabel("magnifyingglass", 12, ZorvGlassTokens::textMuted, plate));
    filter_ = new QLineEdit(plate);
    filter_->setObjectName("portFilter");
    filter_->setFrame(false);
    filter_->setAttribute(Qt::WA_TranslucentBackground);
    filter_->setStyleSheet("background: transparent;");
    filter_->setFont(zorvSystemFont(13));
    filter_->setMinimumWidth(120);
    filter_->setMaximumWidth(210);
    sp::setInk(filter_, ZorvGlassTokens::textPrimary);
    connect(filter_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.portSearchQuery.set(text.toStdString()); });
    plateRow->addWidget(filter_, 1);
    group->addWidget(plate);

    refresh_ = new ZorvButton(QString(), ZorvGlassButtonStyle{false}, searchGroup_);
    refresh_->setSymbol("arrow.clockwise");
    // The spinner takes the symbol's place; the button keeps its size.
    refresh_->setMinimumSize(refresh_->sizeHint());
    refresh_->setObjectName("refreshPorts");
    refresh_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(refresh_, &ZorvButton::clicked, this, [this] { viewModel_.refreshListeningPorts(); });
    spinner_ = new ZorvSpinner(12, ZorvGlassTokens::textPrimary, refresh_);
    spinner_->hide();
    group->addWidget(refresh_);
    headerLayout_->addWidget(searchGroup_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    return header_;
}

QWidget* ListeningPortsPanel::buildEmptyState() {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);
    column->addWidget(screen::makeSymbolLabel("network.slash", 34, ZorvGlassTokens::textMuted, page), 0,
                      Qt::AlignHCenter);
    emptyText_ = new QLabel(page);
    emptyText_->setObjectName("portsEmptyText");
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setFont(screen::headline(QFont::DemiBold));
    emptyText_->setAlignment(Qt::AlignCenter);
    sp::setInk(emptyText_, ZorvGlassTokens::textPrimary);
    column->addWidget(emptyText_);
    column->addStretch(1);
    return page;
}

void ListeningPortsPanel::refresh() {
    const auto filtered = viewModel_.filteredListeningPorts();
    const PortsPanelDisplay display =
        makePortsPanelDisplay(filtered, viewModel_.isLoadingPorts(), viewModel_.language(), currentHomePath());
    model_->update(filtered);
    list_->viewport()->update();
    title_->setText(sp::qText(display.title));
    filter_->setPlaceholderText(sp::qText(display.filterPlaceholder));
    if (filter_->text().toStdString() != viewModel_.portSearchQuery()) {
        filter_->setText(sp::qText(viewModel_.portSearchQuery()));
    }
    refresh_->setSymbol(display.showsSpinner ? std::string() : std::string("arrow.clockwise"));
    spinner_->setVisible(display.showsSpinner);
    spinner_->move((refresh_->width() - spinner_->width()) / 2, (refresh_->height() - spinner_->height()) / 2);
    emptyText_->setText(sp::qText(display.emptyText));
    stack_->setCurrentIndex(display.showsEmptyState ? 1 : 0);
    layOutHeader();
}

void ListeningPortsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutHeader();
    spinner_->move((refresh_->width() - spinner_->width()) / 2, (refresh_->height() - spinner_->height()) / 2);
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

QRect ListeningPortsPanel::freePortButtonRect(int row) const {
    const QModelIndex index = model_->index(row);
    return portRowGeometry(list_->visualRect(index), delegate_->rowAt(row)).freeButton.toAlignedRect();
}

QMenu* ListeningPortsPanel::makeRowMenu(int row) {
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

bool ListeningPortsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport()) {
        if (buttonPress_.route(
                *event, [this](const QPoint& at, Qt::MouseButton button) { return buttonAt(at, button); },
                [this](const QPoint& at, Qt::MouseButton button) { rowPressed(at, button); })) {
            return true;
        }
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (showTooltip(help->pos(), help->globalPos())) {
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<std::string> ListeningPortsPanel::buttonAt(const QPoint& position, Qt::MouseButton button) const {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) {
        return std::nullopt;
    }
    const ListeningPortEntry& entry = model_->rowAt(index.row());
    const std::string row = entry.id + "/" + std::to_string(entry.startTime);
    if (button == Qt::RightButton) {
        return "menu " + row;
    }
    if (button == Qt::LeftButton && freePortButtonRect(index.row()).contains(position)) {
        return "free " + row;
    }
    return std::nullopt;
}

void ListeningPortsPanel::rowPressed(const QPoint& position, Qt::MouseButton button) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) {
        return;
    }
    keys_->setCurrentRow(index.row());
    list_->setFocus(Qt::MouseFocusReason);
    if (button == Qt::RightButton) {
        screen::popUpRowMenu(makeRowMenu(index.row()), *list_, position);
        return;
    }
    if (button == Qt::LeftButton && freePortButtonRect(index.row()).contains(position)) {
        freePort(index.row());
    }
}

void ListeningPortsPanel::freePort(int row) {
    viewModel_.killPortOwner(model_->rowAt(row), KillAction::forceKill);
}

bool ListeningPortsPanel::showTooltip(const QPoint& position, const QPoint& global) {
    const QModelIndex index = list_->indexAt(position);
    if (!index.isValid()) {
        QToolTip::hideText();
        return false;
    }
    const PortRowDisplay row = delegate_->rowAt(index.row());
    const PortRowGeometry geometry = portRowGeometry(list_->visualRect(index), row);
    if (geometry.freeButton.contains(position)) {
        QToolTip::showText(global, plainToolTip(sp::qText(row.freeTooltip)), list_->viewport());
    } else if (row.pathLine && position.y() > geometry.card.center().y() && position.x() > geometry.badge.right()) {
        QToolTip::showText(global, plainToolTip(sp::qText(row.pathTooltip)), list_->viewport());
    } else {
        QToolTip::hideText();
    }
    return true;
}

} // namespace zorv::app
