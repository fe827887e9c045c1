#include "ZorvKitCloud/UI/AISettings/ZorvModelRowList.hpp"

#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Design/ZorvScrollBars.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWidgets.hpp"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <unordered_set>

namespace zorv {

namespace {

// Rows placed at a time while the list fills the room below the visible part.
constexpr std::size_t rowsPerStep = 6;
constexpr int rowSpacing = 6;
constexpr int listPadding = 2;

} // namespace

ZorvModelRowList::ZorvModelRowList(RowMaker make, RowTest isSelected, QWidget* parent)
    : QScrollArea(parent), make_(std::move(make)), isSelected_(std::move(isSelected)),
      matches_([](const ZorvUnifiedModelRowItem&) { return true; }) {
    setObjectName("modelRows");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The card is dark glass: the area, its viewport and the rows leave the card showing through, and
    // the bar is the kit style's glass one rather than the platform's light bar.
    zorvClearBackground(*this);
    zorvUseGlassScrollBars(*this);
    auto* inner = new QWidget;
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(0, listPadding, 0, listPadding);
    column_->setSpacing(rowSpacing);
    column_->addStretch(1);
    setWidget(inner);
    // The scroll area paints its content's background itself; the card shows through instead.
    inner->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeMore(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeMore(); });
    viewport()->installEventFilter(this);
}

ZorvModelRowList::~ZorvModelRowList() {
    // The scroll area takes its viewport, bar and rows down after this: none of their last events
    // may reach the list, which is gone by then.
    viewport()->removeEventFilter(this);
    verticalScrollBar()->disconnect(this);
    column_ = nullptr;
}

void ZorvModelRowList::setRows(std::vector<ZorvUnifiedModelRowItem> rows) {
    // A row made anew for a changed model takes the keyboard back (rows are named by their model).
    const ZorvFieldFocusKeeper keepFocus(this);
    rows_ = std::move(rows);
    // A built row stays while its model reads the same; a changed or vanished one goes.
    std::unordered_map<std::string, const ZorvUnifiedModelRowItem*> current;
    for (const auto& row : rows_) {
        current.emplace(row.id, &row);
    }
    for (auto entry = built_.begin(); entry != built_.end();) {
        const auto found = current.find(entry->first);
        if (found != current.end() && *found->second == entry->second.row) {
            ++entry;
            continue;
        }
        column_->removeWidget(entry->second.widget);
        entry->second.widget->hide();
        entry->second.widget->deleteLater();
        entry = built_.erase(entry);
    }
    const int position = verticalScrollBar()->value();
    const std::size_t shown = std::max(placed_, rowsPerStep);
    findMatching();
    placeFirst(shown);
    verticalScrollBar()->setValue(position);
    placeMore();
}

void ZorvModelRowList::setFilter(RowTest matches) {
    matches_ = std::move(matches);
    findMatching();
    placeFirst(rowsPerStep);
    verticalScrollBar()->setValue(0);
    placeMore();
}

void ZorvModelRowList::findMatching() {
    matching_.clear();
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        if (matches_(rows_[index])) {
            matching_.push_back(index);
        }
    }
}

void ZorvModelRowList::refreshSelection() {
    for (auto& [id, built] : built_) {
        const bool selected = isSelected_(built.row);
        if (selected == built.selected) {
            continue;
        }
        QWidget* fresh = make_(built.row);
        fresh->setParent(widget());
        QWidget* focused = QApplication::focusWidget();
        const bool hadFocus = focused == built.widget || built.widget->isAncestorOf(focused);
        if (column_->indexOf(built.widget) >= 0) {
            delete column_->replaceWidget(built.widget, fresh);
            fresh->show();
            // Before the old row hides, so the keyboard never leaves for the next control.
            if (hadFocus) {
                fresh->setFocus(Qt::OtherFocusReason);
            }
        } else {
            fresh->hide();
        }
        built.widget->hide();
        built.widget->deleteLater();
        built.widget = fresh;
        built.selected = selected;
    }
}

std::vector<QWidget*> ZorvModelRowList::placedRows() const {
    std::vector<QWidget*> rows;
    for (int index = 0; index < column_->count(); ++index) {
        if (QWidget* row = column_->itemAt(index)->widget()) {
            rows.push_back(row);
        }
    }
    return rows;
}

bool ZorvModelRowList::eventFilter(QObject* watched, QEvent* event) {
    // The rows' heights follow the width: a new width fits the list's height again.
    if (column_ != nullptr && watched == viewport() && event->type() == QEvent::Resize &&
        viewport()->width() != fittedWidth_) {
        fitHeight();
        placeMore();
    }
    return QScrollArea::eventFilter(watched, event);
}

QWidget* ZorvModelRowList::widgetFor(std::size_t index) {
    const ZorvUnifiedModelRowItem& row = rows_[matching_[index]];
    auto found = built_.find(row.id);
    if (found == built_.end()) {
        QWidget* made = make_(row);
        made->setParent(widget());
        made->hide();
        found = built_.emplace(row.id, BuiltRow{row, made, isSelected_(row)}).first;
    }
    return found->second.widget;
}

void ZorvModelRowList::placeFirst(std::size_t count) {
    count = std::min(count, matching_.size());
    std::vector<QWidget*> wanted;
    wanted.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        wanted.push_back(widgetFor(index));
    }
    // Out of the list, not destroyed: a row that comes back with another filter is there already. A row
    // that stays is never hidden, so the pointer over it keeps its hover.
    const std::unordered_set<QWidget*> staying(wanted.begin(), wanted.end());
    for (QWidget* row : placedRows()) {
        if (staying.count(row) == 0) {
            column_->removeWidget(row);
            row->hide();
        }
    }
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        QWidget* row = wanted[index];
        const int at = static_cast<int>(index);
        if (column_->indexOf(row) != at) {
            column_->removeWidget(row);
            column_->insertWidget(at, row);
        }
        if (row->isHidden()) {
            row->show();
        }
    }
    placed_ = count;
    fitHeight();
}

void ZorvModelRowList::placeMore() {
    while (placed_ < matching_.size()) {
        const int visibleEnd = verticalScrollBar()->value() + viewport()->height();
        if (contentHeight() >= visibleEnd + 2 * std::max(viewport()->height(), tallest)) {
            break;
        }
        const std::size_t until = std::min(matching_.size(), placed_ + rowsPerStep);
        for (; placed_ < until; ++placed_) {
            QWidget* row = widgetFor(placed_);
            column_->insertWidget(static_cast<int>(placed_), row);
            row->show();
        }
    }
    fitHeight();
}

int ZorvModelRowList::contentHeight() const {
    QWidget* inner = widget();
    const int width = viewport()->width();
    return inner->hasHeightForWidth() ? inner->heightForWidth(width) : inner->sizeHint().height();
}

void ZorvModelRowList::fitHeight() {
    fittedWidth_ = viewport()->width();
    const int height = std::clamp(contentHeight(), 1, tallest);
    if (height != this->height() || minimumHeight() != height) {
        setFixedHeight(height);
    }
}

} // namespace zorv
