#pragma once

#include <QObject>
#include <functional>

#include <optional>

class QKeyEvent;
class QListView;
class QMenu;
class QPainter;
class QRectF;

namespace zorv::app::screen {

// What the keys do on one list of painted cards; each action gets the row the keyboard is on and may
// be left empty. A destructive act belongs to `remove` (Delete), never to `activate` (Enter).
struct CardListKeyActions {
    std::function<void(int row)> activate; // Enter or Return
    std::function<void(int row)> remove;   // Delete: the row's kill, asked for as its button asks
    std::function<void(int row)> toggle;   // Space
    std::function<QMenu*(int row)> menu;   // the Menu key or Shift+F10; the caller's menu, deleted on close
    std::function<void(int row)> moved;    // the arrows, Home, End or the page keys moved to `row`
};

// The keys that open the menu of the row the keyboard is on: the Menu key, or Shift+F10.
bool isRowMenuKey(const QKeyEvent& key);

// What a key does on a list of `count` painted rows showing `page` at once, with the keyboard on `row`
// (-1: on none yet): a navigation key takes the keyboard to another row through `moveTo`, the menu keys
// open the row's menu through `openMenu`, and Enter, Delete and Space do what `actions` say. True when
// the key is the list's, a navigation key with nowhere to go included.
bool handleCardListKey(const QKeyEvent& key, int row, int count, int page, const CardListKeyActions& actions,
                       const std::function<void(int row)>& moveTo, const std::function<void(int row)>& openMenu);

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
};

// The ring a card shows while the keyboard is on it, inside `card`'s edge.
void paintKeyboardFocus(QPainter& painter, const QRectF& card, qreal radius);

} // namespace zorv::app::screen
