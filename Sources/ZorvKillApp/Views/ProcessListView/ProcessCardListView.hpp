#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QPoint>
#include <cstdint>
#include <optional>
#include <vector>

namespace zorv::app {

class ProcessRowCardDelegate;

// The process cards' list. Qt repaints a list's whole viewport when a range of rows changes or the
// rows are laid out again (a refresh does one or both every time), though most cards show the same
// as before. This list lets Qt lay out and move its rows as usual, then repaints only the places whose
// card changed: a card whose process, figures, size or keyboard ring is not what was drawn there, and a
// place where a card was drawn that no card holds now.
class ProcessCardListView final : public QListView {
    Q_OBJECT
public:
    explicit ProcessCardListView(QWidget* parent = nullptr);

    // Repaints the cards that changed since they were drawn (what the list shows depends on more than
    // its rows: the selection, ticks and marks of the view model). The cards are compared once, when
    // the events of the moment are handled: a refresh changes rows, their order and the marks together.
    void repaintChangedCards();
    // The key (process id and start time, as the model's `keyRole`) of the card last drawn at a point
    // of the viewport; none where no card was drawn since that stretch was last painted anew.
    std::optional<std::uint64_t> drawnKeyAt(const QPoint& at) const;
    // The card drawn as under the pointer (invalid: none).
    QModelIndex hoveredIndex() const { return hovered_; }

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void doItemsLayout() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void setRootIndex(const QModelIndex& index) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What decides where the rows go: the viewport's width, the spacing and each row's height, in row
    // order (a card's height follows whether it shows a path line).
    struct RowShape {
        int width = 0;
        int spacing = 0;
        std::vector<bool> pathLines;
        bool operator==(const RowShape&) const = default;
    };
    // None for rows of another model than the process list's.
    std::optional<RowShape> rowShape() const;
    // Runs `change` with the viewport's repaints held back, then repaints what changed.
    template <typename Change> void withChangedCardsOnly(Change&& change);
    void compareCards();
    // Hovers the card now under the resting pointer: Qt tests hover only when the pointer moves, so
    // after rows or the list itself moved the highlight would stay on a card that is no longer under it.
    void retestHover();
    QPersistentModelIndex hovered_;
    std::optional<QPoint> pointer_; // in the viewport, while the pointer is over it
    bool comparing_ = false;
    // The first row in sight when the cards were last compared.
    int firstInSight_ = 0;
    // The shape of the rows as the list last laid them out; none once rows came or went (Qt then
    // forgets every row's place) or the list was set anew.
    std::optional<RowShape> laidOut_;
};

} // namespace zorv::app
