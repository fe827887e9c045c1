/*
 * Matches the row widgets of a compact process list to each new sample. The rows are first filed
 * by key, then claimed in the wanted order, and those left unclaimed are taken out of the column;
 * rows_ ends up in the order shown. The keyboard's choice lives in the rows themselves, so it
 * stays with a process whose row is kept and goes with a row that is removed.
 */
#include "ZorvKillApp/Views/StudioShell/QuickProcessRowList.hpp"

#include "ZorvKillApp/ViewModels/ShownOrder.hpp"

#include <QVBoxLayout>
#include <algorithm>
#include <unordered_map>

namespace zorv::app {

namespace {

// A pid used again by a later process comes with another start time and so gets its own row. For
// pid 5 and start time 1000 the key is 5 * 2^32 + 1000 = 21474837480.
std::uint64_t keyOf(const ProcessEntry& process) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(process.pid)) << 32) ^ process.startTime;
}

} // namespace

// The column must already be set on a widget, which is dereferenced here and becomes the parent of
// new rows.
QuickProcessRowList::QuickProcessRowList(QVBoxLayout& column, int firstIndex,
                                         std::function<void(QuickProcessRow&)> wire, screen::PressGuard::Clock now)
    : column_(column), firstIndex_(firstIndex), wire_(std::move(wire)),
      guard_(new screen::PressGuard(*column.parentWidget(), std::move(now))) {}

void QuickProcessRowList::show(const std::vector<ProcessEntry>& wanted, ZorvLanguage language, const StyleFor& style,
                               bool keepsOrder) {
    std::vector<ProcessEntry> shownOrder;
    if (keepsOrder) {
        std::vector<ProcessEntry> shown;
        shown.reserve(rows_.size());
        for (const QuickProcessRow* row : rows_) {
            shown.push_back(row->process());
        }
        shownOrder = inShownOrder(shown, wanted, keyOf);
    }
    const std::vector<ProcessEntry>& processes = keepsOrder ? shownOrder : wanted;
    std::unordered_map<std::uint64_t, QuickProcessRow*> kept;
    kept.reserve(rows_.size());
    for (QuickProcessRow* row : rows_) {
        kept.emplace(keyOf(row->process()), row);
    }
    std::vector<QuickProcessRow*> shown;
    shown.reserve(processes.size());
    for (const ProcessEntry& process : processes) {
        QuickProcessRow* row = nullptr;
        if (const auto found = kept.find(keyOf(process)); found != kept.end()) {
            row = found->second;
            kept.erase(found);
            row->setContent(process, language, style(process));
        } else {
            row = new QuickProcessRow(process, language, style(process), column_.parentWidget());
            if (wire_) {
                wire_(*row);
            }
            guard_->watchControl(*row, [row] {
                return std::to_string(row->process().pid) + "/" + std::to_string(row->process().startTime);
            });
        }
        const int wantedIndex = firstIndex_ + static_cast<int>(shown.size());
        // A row is moved only when out of place. With firstIndex_ 2 and rows A and B at 2 and 3, a
        // list without A wants B at 2: B is put there, A slides to 3 and is removed below. A new
        // row has index -1 and is inserted the same way.
        if (column_.indexOf(row) != wantedIndex) {
            column_.removeWidget(row);
            column_.insertWidget(wantedIndex, row);
        }
        row->show();
        shown.push_back(row);
    }
    // Later, not now: the change may come from inside one of these rows' own callbacks.
    for (const auto& [key, row] : kept) {
        column_.removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    rows_ = std::move(shown);
    guard_->recheck();
}

QuickProcessRow* QuickProcessRowList::chosen(const std::vector<QuickProcessRow*>& rows) {
    const auto found = std::find_if(rows.begin(), rows.end(), [](QuickProcessRow* row) { return row->isChosen(); });
    return found == rows.end() ? nullptr : *found;
}

QuickProcessRow* QuickProcessRowList::moveChoice(const std::vector<QuickProcessRow*>& rows, int step) {
    if (rows.empty()) {
        return nullptr;
    }
    const auto current = std::find_if(rows.begin(), rows.end(), [](QuickProcessRow* row) { return row->isChosen(); });
    const auto last = static_cast<std::ptrdiff_t>(rows.size()) - 1;
    std::ptrdiff_t next = 0;
    if (current == rows.end()) {
        next = step < 0 ? last : 0;
    } else {
        // With four rows and the last one chosen, a step down gives 3 + 1 = 4, held at 3.
        next = std::clamp<std::ptrdiff_t>((current - rows.begin()) + step, 0, last);
    }
    for (std::ptrdiff_t index = 0; index <= last; ++index) {
        rows[static_cast<std::size_t>(index)]->setChosen(index == next);
    }
    return rows[static_cast<std::size_t>(next)];
}

} // namespace zorv::app
