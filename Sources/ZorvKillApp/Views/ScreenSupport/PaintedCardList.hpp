#pragma once

#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"
#include "ZorvKillApp/Views/ScreenSupport/KeyedRowsModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PaintedButtonPress.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>
#include <string>

class QListView;
class QMenu;

namespace zorv::app::screen {

// What the mouse does on one list of painted cards. A row's drawn buttons are numbered by the screen,
// 0 standing for the row's plain area.
struct PaintedCardActions {
    // The row's stable name (its id and start time), so a press and its release name the same row
    // even when a refresh moves the rows between them.
    std::function<std::string(int row)> key;
    // The drawn button of the row under a point of the list's viewport, or 0.
    std::function<int(int row, const QPoint& at)> buttonAt;
    // A left click on a button (pressed and released over it), or a left press on the plain area (0).
    std::function<void(int row, int button)> click;
    // The row's menu, opened by a secondary click, the Menu key or Shift+F10; the caller's menu,
    // deleted once closed.
    std::function<QMenu*(int row)> menu;
    // The tooltip at a point of the row, or an empty text for none; may be left empty.
    std::function<std::string(int row, const QPoint& at)> tooltip;
    // The stable name of the row whose card is drawn at a point of the viewport, where the list knows
    // it (none: not known, the row laid out there is taken). A press acts only where the row laid out
    // under it is the one drawn there, so a refresh that moved the rows a moment before the repaint
    // makes the press do nothing rather than act on a card the user did not see there. May be left empty.
    std::function<std::optional<std::string>(const QPoint& at)> drawnKey;
    // The clock a press is timed by against the cards' last moves (see `PressGuard`); empty: the steady clock.
    PressGuard::Clock now;
};

// The mouse actions of a list whose cards each carry one drawn button (numbered 1), where `buttonRect`
// says in the list's viewport, that does `act`; the rows are named by their entries' id and start time.
template <class Row>
PaintedCardActions oneButtonCards(const KeyedRowsModel<Row>& rows, std::function<QRect(int row)> buttonRect,
                                  std::function<void(int row)> act, std::function<QMenu*(int row)> menu) {
    PaintedCardActions actions;
    actions.key = [&rows](int row) {
        const Row& entry = rows.rowAt(row);
        return entry.id + "/" + std::to_string(entry.startTime);
    };
    actions.buttonAt = [buttonRect = std::move(buttonRect)](int row, const QPoint& at) {
        return buttonRect(row).contains(at) ? 1 : 0;
    };
    actions.click = [act = std::move(act)](int row, int button) {
        if (button == 1) {
            act(row);
        }
    };
    actions.menu = std::move(menu);
    return actions;
}

// Makes a list of painted cards usable with the mouse and the keyboard: a press puts the keyboard on
// its row, a secondary press opens the row's menu, and a drawn button acts like a push button (on the
// release over the button it was pressed on); tooltips come from the screen, and the keys do what
// `CardListKeys` says (their menu is the row's menu). A press on a card that just appeared, moved or
// took another process under the pointer does nothing (`PressGuard`). The object belongs to the list.
class PaintedCardList final : public QObject {
public:
    PaintedCardList(QListView& list, PaintedCardActions actions, CardListKeyActions keys = {});

    CardListKeys& keys() { return *keys_; }
    PressGuard& pressGuard() { return *guard_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row laid out under a point of the viewport, when it is the one drawn there; else none.
    QModelIndex rowAt(const QPoint& position) const;
    std::optional<std::string> pressedButton(const QPoint& position, Qt::MouseButton button) const;
    void pressed(const QPoint& position, Qt::MouseButton button);
    void showTooltip(const QPoint& position, const QPoint& global);
    // The cards in sight, each named by its row's key, for the press guard.
    std::vector<DrawnControl> cardsInSight() const;

    QListView& list_;
    // Compared with what the filter sees: while the list is torn down, its viewport still sends events
    // after the list itself can no longer be asked for it.
    QPointer<QWidget> viewport_;
    PaintedCardActions actions_;
    CardListKeys* keys_ = nullptr;
    PressGuard* guard_ = nullptr;
    PaintedButtonPress buttonPress_;
};

} // namespace zorv::app::screen
