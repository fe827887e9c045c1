#include "ZorvKillApp/Views/ScreenSupport/PaintedCardList.hpp"

#include "ZorvKillApp/Views/ScreenSupport/ScreenParts.hpp"
#include "ZorvKit/UI/ZorvPlainLabel.hpp"

#include <QHelpEvent>
#include <QListView>
#include <QMenu>
#include <QToolTip>

namespace zorv::app::screen {

PaintedCardList::PaintedCardList(QListView& list, PaintedCardActions actions, CardListKeyActions keys)
    : QObject(&list), list_(list), viewport_(list.viewport()), actions_(std::move(actions)) {
    keys.menu = actions_.menu;
    if (!keys.key) {
        keys.key = actions_.key;
    }
    keys_ = new CardListKeys(list_, std::move(keys));
    viewport_->installEventFilter(this);
    // Installed last, so it filters first: a press the guard stops never reaches the rows.
    guard_ = new PressGuard(*this, actions_.now);
    guard_->watchDrawn(*viewport_, [this] { return cardsInSight(); });
}

std::vector<DrawnControl> PaintedCardList::cardsInSight() const {
    std::vector<DrawnControl> cards;
    const QAbstractItemModel* rows = list_.model();
    if (rows == nullptr || viewport_ == nullptr) {
        return cards;
    }
    const QRect area = viewport_->rect();
    const int count = rows->rowCount(list_.rootIndex());
    const auto place = [&](int row) { return list_.visualRect(rows->index(row, 0, list_.rootIndex())); };
    // Rows are laid out top to bottom: the first in sight is found by halves (asking a place costs a
    // card's whole style).
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (place(middle).bottom() < area.top()) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    for (int row = low; row < count; ++row) {
        const QRect card = place(row);
        if (card.top() > area.bottom()) {
            break;
        }
        cards.push_back({actions_.key(row), card});
    }
    return cards;
}

bool PaintedCardList::eventFilter(QObject* watched, QEvent* event) {
    if (viewport_ == nullptr || watched != viewport_.data()) {
        return QObject::eventFilter(watched, event);
    }
    if (buttonPress_.route(
            *event, [this](const QPoint& at, Qt::MouseButton button) { return pressedButton(at, button); },
            [this](const QPoint& at, Qt::MouseButton button) { pressed(at, button); })) {
        return true;
    }
    if (event->type() == QEvent::ToolTip && actions_.tooltip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        showTooltip(help->pos(), help->globalPos());
        return true;
    }
    return false;
}

// The menu (for a secondary press) or the drawn button under a point, named by the row; none over the
// row's plain area or outside the rows.
QModelIndex PaintedCardList::rowAt(const QPoint& position) const {
    const QModelIndex index = list_.indexAt(position);
    if (!index.isValid() || !actions_.drawnKey) {
        return index;
    }
    const std::optional<std::string> drawn = actions_.drawnKey(position);
    return !drawn || *drawn == actions_.key(index.row()) ? index : QModelIndex();
}

std::optional<std::string> PaintedCardList::pressedButton(const QPoint& position, Qt::MouseButton button) const {
    const QModelIndex index = rowAt(position);
    if (!index.isValid()) {
        return std::nullopt;
    }
    const std::string row = actions_.key(index.row());
    if (button == Qt::RightButton) {
        return "menu " + row;
    }
    const int drawn = actions_.buttonAt(index.row(), position);
    if (button != Qt::LeftButton || drawn == 0) {
        return std::nullopt;
    }
    return std::to_string(drawn) + " " + row;
}

void PaintedCardList::pressed(const QPoint& position, Qt::MouseButton button) {
    const QModelIndex index = rowAt(position);
    if (!index.isValid()) {
        return;
    }
    keys_->setCurrentRow(index.row());
    list_.setFocus(Qt::MouseFocusReason);
    if (button == Qt::RightButton) {
        if (actions_.menu) {
            popUpRowMenu(actions_.menu(index.row()), list_, position);
        }
        return;
    }
    if (button == Qt::LeftButton) {
        actions_.click(index.row(), actions_.buttonAt(index.row(), position));
    }
}

void PaintedCardList::showTooltip(const QPoint& position, const QPoint& global) {
    const QModelIndex index = list_.indexAt(position);
    const std::string tip = index.isValid() ? actions_.tooltip(index.row(), position) : std::string();
    if (tip.empty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(global, plainToolTip(QString::fromStdString(tip)), list_.viewport());
    }
}

} // namespace zorv::app::screen
