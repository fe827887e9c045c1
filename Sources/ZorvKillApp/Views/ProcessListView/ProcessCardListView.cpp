#include "ZorvKillApp/Views/ProcessListView/ProcessCardListView.hpp"

#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardDelegate.hpp"
#include "ZorvKillApp/Views/ScreenSupport/WindowPlaceWatch.hpp"

#include <QApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QRegion>
#include <unordered_set>

namespace zorv::app {

ProcessCardListView::ProcessCardListView(QWidget* parent) : QListView(parent) {
    // Something that appeared or went above the list (a banner, a strip, a notice) moves the cards
    // under a resting pointer without any event from the pointer.
    new screen::WindowPlaceWatch(*viewport(), [this] { retestHover(); });
}

void ProcessCardListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles) {
    // A list lays all its rows out again at any change of theirs, for a row may have changed its
    // height. A change that names its roles and leaves out the one that decides a card's height
    // leaves every row where it is.
    const bool keepsHeights = !roles.isEmpty() && !roles.contains(ProcessListModel::hasPathLineRole);
    withChangedCardsOnly([&] {
        if (keepsHeights) {
            QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        } else {
            QListView::dataChanged(topLeft, bottomRight, roles);
        }
    });
}

void ProcessCardListView::doItemsLayout() {
    // Rows that only moved among places of their own heights (the order changed, or the figures of a
    // card) would be laid out where they are: the cards are compared, and nothing is laid out again.
    if (laidOut_ && laidOut_ == rowShape()) {
        repaintChangedCards();
        return;
    }
    withChangedCardsOnly([this] { QListView::doItemsLayout(); });
    laidOut_ = rowShape();
}

void ProcessCardListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    laidOut_.reset();
    QListView::rowsInserted(parent, start, end);
}

void ProcessCardListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    laidOut_.reset();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void ProcessCardListView::reset() {
    laidOut_.reset();
    QListView::reset();
}

void ProcessCardListView::setRootIndex(const QModelIndex& index) {
    laidOut_.reset();
    QListView::setRootIndex(index);
}

std::optional<ProcessCardListView::RowShape> ProcessCardListView::rowShape() const {
    const auto* rows = qobject_cast<const ProcessListModel*>(model());
    if (rows == nullptr || rootIndex().isValid()) {
        return std::nullopt; // another list's rows: always laid out
    }
    RowShape shape;
    shape.width = viewport()->width();
    shape.spacing = spacing();
    shape.pathLines.reserve(rows->processes().size());
    for (const ProcessEntry& process : rows->processes()) {
        shape.pathLines.push_back(process.hasDisplayPath()); // as `ProcessListModel::hasPathLineRole`
    }
    return shape;
}

template <typename Change> void ProcessCardListView::withChangedCardsOnly(Change&& change) {
    // Held back by the attribute itself: `setUpdatesEnabled(true)` would repaint the whole viewport.
    QWidget* area = viewport();
    const bool wasHeld = area->testAttribute(Qt::WA_UpdatesDisabled);
    area->setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    area->setAttribute(Qt::WA_UpdatesDisabled, wasHeld);
    if (!wasHeld) {
        repaintChangedCards();
    }
}

bool ProcessCardListView::viewportEvent(QEvent* event) {
    // The same card Qt draws as hovered, so the card compared with what was drawn is the one Qt would draw.
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        pointer_ = static_cast<QHoverEvent*>(event)->position().toPoint();
        hovered_ = indexAt(*pointer_);
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        pointer_.reset();
        hovered_ = QPersistentModelIndex();
        break;
    case QEvent::Show:
        // Back in sight (after a search that had emptied it) under a pointer that has not moved.
        QMetaObject::invokeMethod(
            this, [this] { retestHover(); }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void ProcessCardListView::paintEvent(QPaintEvent* event) {
    // What is painted now replaces what was drawn there; the cards painted record their places again.
    auto* cards = qobject_cast<ProcessRowCardDelegate*>(itemDelegate());
    if (cards == nullptr) {
        QListView::paintEvent(event);
        return;
    }
    cards->startPainting(event->region(), verticalOffset());
    QListView::paintEvent(event);
    cards->finishPainting();
}

void ProcessCardListView::repaintChangedCards() {
    if (comparing_) {
        return;
    }
    comparing_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The rows' places are brought up to date first: the layout a compare would otherwise start
            // asks for a compare of its own, which would find the cards just compared.
            executeDelayedItemsLayout();
            compareCards();
            comparing_ = false;
        },
        Qt::QueuedConnection);
}

void ProcessCardListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    retestHover();
}

void ProcessCardListView::retestHover() {
    // Where the pointer really is, not where its last event said: the list may have moved, scrolled or
    // come back into sight under it.
    const QPoint global = QCursor::pos();
    const QPoint at = viewport()->mapFromGlobal(global);
    const bool over =
        viewport()->isVisible() && viewport()->rect().contains(at) && QApplication::widgetAt(global) == viewport();
    if (!over) {
        if (pointer_) {
            const QPointF last(*pointer_);
            QHoverEvent leave(QEvent::HoverLeave, last, viewport()->mapToGlobal(last), last);
            QCoreApplication::sendEvent(viewport(), &leave);
        }
        return;
    }
    if (pointer_ == at && indexAt(at) == QModelIndex(hovered_)) {
        return;
    }
    // The view's own hover, its hover text and the card compared all follow this one event.
    const QPointF where(at);
    QHoverEvent hover(pointer_ ? QEvent::HoverMove : QEvent::HoverEnter, where, QPointF(global),
                      pointer_ ? QPointF(*pointer_) : where);
    QCoreApplication::sendEvent(viewport(), &hover);
}

std::optional<std::uint64_t> ProcessCardListView::drawnKeyAt(const QPoint& at) const {
    const auto* cards = qobject_cast<const ProcessRowCardDelegate*>(itemDelegate());
    if (cards == nullptr) {
        return std::nullopt;
    }
    const int y = at.y() + verticalOffset();
    for (const auto& drawn : cards->placesWithin(y, y + 1)) {
        if (drawn.top <= y && y < drawn.top + drawn.height) {
            return drawn.key;
        }
    }
    return std::nullopt;
}

void ProcessCardListView::compareCards() {
    retestHover();
    auto* cards = qobject_cast<ProcessRowCardDelegate*>(itemDelegate());
    if (cards == nullptr || model() == nullptr || !isVisible()) {
        return;
    }
    const QRect area = viewport()->rect();
    const int scrolled = verticalOffset();
    const bool keyboardHere = hasFocus() || viewport()->hasFocus();
    const qreal ratio = viewport()->devicePixelRatioF();
    QRegion changed;
    std::unordered_set<int> shownAsDrawn; // the content tops of cards that are on screen as they are now
    const int rows = model()->rowCount(rootIndex());
    // The first card that reaches into the viewport: rows are laid out top to bottom, so a binary search
    // over the rows' places, cheaper than asking the view which row is under a point. Most times it is
    // the one found the time before (each place asked costs the view a whole item style), so that one is
    // tried first.
    const auto reachesIn = [&](int row) {
        return visualRect(model()->index(row, 0, rootIndex())).bottom() >= area.top();
    };
    const int before = firstInSight_;
    const bool sameFirst = before < rows && reachesIn(before) && (before == 0 || !reachesIn(before - 1));
    int low = sameFirst ? before : 0;
    int high = sameFirst ? before : rows;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (!reachesIn(middle)) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    firstInSight_ = low;
    for (int row = low; row < rows; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        const QRect place = visualRect(index);
        if (place.top() > area.bottom()) {
            break;
        }
        const auto key = index.data(ProcessListModel::keyRole).toULongLong();
        const bool hasFocus = keyboardHere && index == currentIndex();
        const bool drawnHere = [&] {
            for (const auto& drawn : cards->placesWithin(place.top() + scrolled, place.top() + scrolled + 1)) {
                if (drawn.top == place.top() + scrolled && drawn.height == place.height() && drawn.key == key) {
                    return true;
                }
            }
            return false;
        }();
        if (!drawnHere) {
            changed += place;
            continue;
        }
        const ProcessRowCardModel card = cards->cardAt(row, index == hovered_);
        if (cards->keepsAsShown(key, card, place.size(), hasFocus)) {
            shownAsDrawn.insert(place.top() + scrolled);
        } else if (const auto figures = cards->figuresToRenew(key, card, place.size(), hasFocus, ratio)) {
            // Only the figures column is drawn again: the card and the ground around it stay as they are.
            shownAsDrawn.insert(place.top() + scrolled);
            changed += figures->translated(place.topLeft()) & place;
        } else {
            changed += place;
        }
    }
    // Places that still show a card no row holds any more (the list grew shorter, or rows moved).
    for (const auto& drawn : cards->placesWithin(area.top() + scrolled, area.bottom() + 1 + scrolled)) {
        if (!shownAsDrawn.contains(drawn.top)) {
            changed += QRect(area.left(), drawn.top - scrolled, area.width(), drawn.height);
        }
    }
    if (!changed.isEmpty()) {
        viewport()->update(changed);
    }
}

} // namespace zorv::app
