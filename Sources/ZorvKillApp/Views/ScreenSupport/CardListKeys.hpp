#pragma once

#include "ZorvKillApp/Views/ScreenSupport/PaintedButtonPress.hpp"

#include <QObject>
#include <functional>

#include <optional>
#include <string>

class QKeyEvent;
class QListView;
class QMenu;
class QPainter;
class QRectF;

namespace zorv::app::screen {

// What the keys do on one list of painted cards; each action gets the row the keyboard is on and may
// be left empty. A destructive act belongs to `remove` (Delete), never to `activate` (Enter); a list
// whose rows are each one button (a port's Free Port) says so with `enterAndSpaceRemove`.
struct CardListKeyActions {
    std::function<void(int row)> activate; // Enter or Return
    std::function<void(int row)> remove;   // Delete: the row's kill, asked for as its button asks
    std::function<void(int row)> toggle;   // Space
    std::function<QMenu*(int row)> menu;   // the Menu key or Shift+F10; the caller's menu, deleted on close
    // The arrows, Home, End or the page keys moved to `row`, or the keyboard came into the list and
    // rings its first row.
    std::function<void(int row)> moved;
    // The row's stable name (its entry's identity), so the Delete key's press and release are known to
    // be on one row even when a refresh moves the rows between them; without it, the row's position.
    std::function<std::string(int row)> key;
    // Enter and Space work `remove` as Delete does (on the release, on the row of the press), as they
    // would press the row's one button; `activate` and `toggle` are then not used.
    bool enterAndSpaceRemove = false;
};

// The keys that open the menu of the row the keyboard is on: the Menu key, or Shift+F10.
bool isRowMenuKey(const QKeyEvent& key);

// What a key press or release does on a list of `count` painted rows showing `page` at once, with the
// keyboard on `row` (-1: on none yet): a navigation key takes the keyboard to another row through
// `moveTo`, the menu keys open the row's menu through `openMenu`, and Enter and Space do what `actions`
// say, all on the press. Delete works the row's kill as its drawn button works: on the key's release,
// when its press was on the same row, never on the press; a held key's repeats do nothing, so none can
// reach the row a refresh brings under the keyboard once the first act's process has gone. `removePress`
// keeps Delete's press until its release. True when the key is the list's, a navigation key with
// nowhere to go included.
bool handleCardListKey(const QKeyEvent& key, int row, int count, int page, const CardListKeyActions& actions,
                       PaintedButtonPress& removePress, const std::function<void(int row)>& moveTo,
                       const std::function<void(int row)>& openMenu);

// Where a navigation key (arrows, Home/End, PageUp/PageDown) takes the keyboard from `row` (-1 when it
// is on no row yet) in a list of `count` rows showing `page` at once; none for any other key or an
// empty list.
std::optional<int> navigationTarget(int key, int row, int count, int page);

// Makes a list of painted cards usable from the keyboard: it takes focus, the arrows, Home, End and
// the page keys move the row the keyboard is on (the list's current index, which the keyed models
// keep on its entry through every refresh), and Enter, Delete, Space and the menu keys act on that
// row. The object belongs to the list.
class CardListKeys final : public QObject {
public:
    CardListKeys(QListView& list, CardListKeyActions actions);

    // The row the keyboard is on, or -1.
    int currentRow() const;
    // Puts the keyboard on `row` without acting on it (a click on the row does this).
    void setCurrentRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent& key);
    void openMenu(int row);

    QListView& list_;
    CardListKeyActions actions_;
    PaintedButtonPress removePress_;
};

// The ring a card shows while the keyboard is on it, inside `card`'s edge: dashed and light, unlike the
// selection's solid accent border.
void paintKeyboardFocus(QPainter& painter, const QRectF& card, qreal radius);

} // namespace zorv::app::screen
