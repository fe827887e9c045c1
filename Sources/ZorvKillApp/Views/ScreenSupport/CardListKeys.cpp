/*
 * Gives a list of painted cards its keyboard behaviour through an event filter on the list.
 * `eventFilter` puts the keyboard on the first card when focus arrives and hands key events to
 * `handleKey`, which measures row, count and page. `handleCardListKey` then decides what the key
 * does and calls back to move, open the menu or run an action. The list's current index is the
 * only record of the keyboard's row, while `removePress_` carries a removal key's press over to
 * its release.
 */
#include "ZorvKillApp/Views/ScreenSupport/CardListKeys.hpp"

#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <algorithm>

namespace zorv::app::screen {

namespace {

// These must be the same keys `navigationTarget` handles: one listed only here would be swallowed
// without moving, and one listed only there would never reach it.
bool movesCursor(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

} // namespace

CardListKeys::CardListKeys(QListView& list, CardListKeyActions actions)
    : QObject(&list), list_(list), actions_(std::move(actions)) {
    list_.setFocusPolicy(Qt::StrongFocus);
    // The list scrolls only where the keys move it: a click, a refresh or a selection made elsewhere
    // never scrolls it.
    list_.setAutoScroll(false);
    list_.installEventFilter(this);
}

int CardListKeys::currentRow() const {
    const QModelIndex current = list_.currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Rows out of range are ignored, so callers may pass 0 on an empty list; the current row then
// stays -1.
void CardListKeys::setCurrentRow(int row) {
    if (list_.model() != nullptr && row >= 0 && row < list_.model()->rowCount() && currentRow() != row) {
        list_.setCurrentIndex(list_.model()->index(row, 0));
    }
}

bool CardListKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &list_) {
        return QObject::eventFilter(watched, event);
    }
    // Focus from a click is left out because the click itself decides the card.
    if (event->type() == QEvent::FocusIn && currentRow() < 0 &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
        // The ring goes on the first card and that card is the one the keys act on: a list whose keys
        // follow a selection selects it, so the ring never shows on a card Delete cannot reach.
        setCurrentRow(0);
        // The row is checked again because an empty list has no first card, and `moved` must not
        // be told of one.
        if (actions_.moved && currentRow() == 0) {
            actions_.moved(0);
        }
        return false;
    }
    // Releases are needed as well as presses, since removal acts on the release. A true result
    // keeps the event from the list's own key handling.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        return handleKey(*static_cast<QKeyEvent*>(event));
    }
    return false;
}

bool CardListKeys::handleKey(QKeyEvent& key) {
    const int row = currentRow();
    const int count = list_.model() != nullptr ? list_.model()->rowCount() : 0;
    // A page is as many rows as the list shows at once.
    const int rowHeight = std::max(1, list_.sizeHintForRow(std::max(row, 0)));
    // A 600-pixel viewport with 90-pixel rows gives a page of 6. Both lower bounds of 1 matter:
    // the size hint is -1 when there is no row to measure, and a card taller than the viewport
    // would give a page of 0.
    const int page = std::max(1, list_.viewport()->height() / rowHeight);
    // Scrolling is explicit because auto-scroll is off. `moved` runs last, so the current row is
    // already the new one when the callback looks.
    const auto moveTo = [this](int target) {
        setCurrentRow(target);
        list_.scrollTo(list_.model()->index(target, 0));
        if (actions_.moved) {
            actions_.moved(target);
        }
    };
    return handleCardListKey(key, row, count, page, actions_, removePress_, moveTo,
                             [this](int target) { openMenu(target); });
}

bool handleCardListKey(const QKeyEvent& key, int row, int count, int page, const CardListKeyActions& actions,
                       PaintedButtonPress& removePress, const std::function<void(int row)>& moveTo,
                       const std::function<void(int row)>& openMenu) {
    // With `enterAndSpaceRemove` set, Enter and Space are settled in the branch below and never
    // reach `activate` or `toggle`.
    const bool pressesButton =
        actions.enterAndSpaceRemove &&
        (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Space);
    if (key.key() == Qt::Key_Delete || pressesButton) {
        // Repeats leave before `removePress` is touched, so the first press stays the one its
        // release is matched with.
        if (key.isAutoRepeat()) {
            return row >= 0;
        }
        // If "a" is pressed on row 2 and a refresh moves it to row 3 along with the keyboard, the
        // release still names "a" and counts. By position it would be "2" against "3" and not
        // match.
        std::optional<std::string> on;
        if (row >= 0) {
            on = actions.key ? actions.key(row) : std::to_string(row);
        }
        if (key.type() == QEvent::KeyPress) {
            removePress.press(on);
        } else if (removePress.release(on) && actions.remove) {
            actions.remove(row);
        }
        return row >= 0;
    }
    // Everything from here on acts on the press, so other releases go to the list.
    if (key.type() != QEvent::KeyPress) {
        return false;
    }
    // The keypad flag is masked out because keypad arrows carry it; arrows with Shift or Ctrl are
    // left to the list.
    if (movesCursor(key.key()) && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const std::optional<int> target = navigationTarget(key.key(), row, count, page);
        // Down on the last of 5 rows clamps 5 back to 4, the current row, so nothing moves but the
        // key is still consumed.
        if (target && *target != row) {
            moveTo(*target);
        }
        return true;
    }
    const bool menuKey = isRowMenuKey(key);
    if (row < 0) {
        return menuKey;
    }
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (actions.activate) {
            actions.activate(row);
        }
        return true;
    // Unlike Enter, which is consumed even without an action, Space goes on to the list when there
    // is no `toggle`.
    case Qt::Key_Space:
        if (actions.toggle) {
            actions.toggle(row);
            return true;
        }
        return false;
    default:
        break;
    }
    if (menuKey) {
        openMenu(row);
        return true;
    }
    return false;
}

bool isRowMenuKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

// Each key computes a raw target that the final clamp brings into range. With 10 rows and a page
// of 4, PageDown from 8 gives 12, held at 9, and PageUp from 2 gives -2, held at 0. From no row,
// Down lands on 0 and PageDown on 3, the last row of the first page.
std::optional<int> navigationTarget(int key, int row, int count, int page) {
    // Has to come first: with no rows the clamp's upper bound would be -1, below its lower bound,
    // which is undefined.
    if (count == 0) {
        return std::nullopt;
    }
    int target = row;
    switch (key) {
    case Qt::Key_Up:
        target = row < 0 ? 0 : row - 1;
        break;
    case Qt::Key_Down:
        target = row + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_PageUp:
        target = row - page;
        break;
    case Qt::Key_PageDown:
        target = row < 0 ? page - 1 : row + page;
        break;
    default:
        return std::nullopt;
    }
    return std::clamp(target, 0, count - 1);
}

void CardListKeys::openMenu(int row) {
    if (!actions_.menu) {
        return;
    }
    QMenu* menu = actions_.menu(row);
    if (menu == nullptr) {
        return;
    }
    // `popup` returns at once, so the menu has to delete itself when it closes. An empty one is
    // never shown and so never closes, hence the direct delete.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // Scrolling comes before measuring, otherwise the rectangle would be the card's old, possibly
    // hidden, position.
    list_.scrollTo(list_.model()->index(row, 0));
    const QRect card = list_.visualRect(list_.model()->index(row, 0));
    menu->popup(list_.viewport()->mapToGlobal(QPoint(card.left() + 40, card.center().y())));
}

void paintKeyboardFocus(QPainter& painter, const QRectF& card, qreal radius) {
    // Not the selection's colour nor its solid line: a dashed light ring a little inside the card's
    // edge, so the card the keyboard is on never reads as the selected one, nor hides the selection
    // border when both are on one card.
    constexpr qreal inset = 3;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPen pen(toQColor(ZorvGlassTokens::textPrimary.withOpacity(0.8)), 1.2, Qt::CustomDashLine);
    // Dash lengths count in pen widths, so each dash and gap is 3 × 1.2 = 3.6 units long.
    pen.setDashPattern({3, 3});
    painter.setPen(pen);
    // The radius shrinks with the inset to keep the ring parallel to the card's corners: 14
    // becomes 11, and small radii stop at 2.
    painter.drawRoundedRect(card.adjusted(inset, inset, -inset, -inset), std::max<qreal>(radius - inset, 2),
                            std::max<qreal>(radius - inset, 2));
    painter.restore();
}

} // namespace zorv::app::screen
