#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <QAbstractListModel>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace zorv::app {

// The rows of a process list, keyed by process id and start time so a row stays the same row across
// refreshes: `update` inserts, removes, moves and changes rows in place, which keeps the view's
// selection, scroll position and hover on the processes they were on. A row no view holds on to (no
// persistent index) may pass from a process that ended to one that started (`processesLeft`).
class ProcessListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // `hasPathLineRole`: whether the card shows a path line, which decides its height (asked for every
    // row at each layout, so it reads the entry's fields and nothing else). `keyRole`: the row's key,
    // process id and start time in one number.
    enum Role { pidRole = Qt::UserRole + 1, hasPathLineRole, keyRole };

    explicit ProcessListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const ProcessEntry& processAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const std::vector<ProcessEntry>& processes() const { return rows_; }
    static std::uint64_t keyOf(const ProcessEntry& process) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(process.pid)) << 32) ^ process.startTime;
    }
    // The row of the process with this id, or -1.
    int rowOfPID(std::int32_t pid) const;
    // The row of the process with this key (`keyOf`), or -1.
    int rowOfKey(std::uint64_t key) const;

    // Makes the rows equal `processes`, in that order, announcing each change as a row change; a change of
    // the elapsed time alone, which no card shows, is made without one.
    void update(const std::vector<ProcessEntry>& processes);
    // The same with the entries of `source` at the positions `order` gives, in that order: only the
    // rows that arrive or change are copied.
    void update(const std::vector<ProcessEntry>& source, const std::vector<std::uint32_t>& order);
    // Announces that every row must be drawn again (the selection, ticks or language changed).
    void repaintAll();

signals:
    // The keys of processes that ended and gave their rows to processes that started, announced before
    // those rows' change. Rows removed are announced as removals instead.
    void processesLeft(const std::vector<std::uint64_t>& keys);

private:
    // The entries a refresh wants as rows, in order: those of a list, or of a list at given positions.
    class Wanted {
    public:
        Wanted(const std::vector<ProcessEntry>& source, const std::vector<std::uint32_t>* order)
            : source_(source), order_(order) {}
        std::size_t size() const { return order_ != nullptr ? order_->size() : source_.size(); }
        const ProcessEntry& operator[](std::size_t row) const {
            return source_[order_ != nullptr ? (*order_)[row] : row];
        }

    private:
        const std::vector<ProcessEntry>& source_;
        const std::vector<std::uint32_t>* order_;
    };
    void update(const Wanted& processes);

    // The wanted row of each key (its first, should two processes share one), looked up by a search
    // over the sorted keys, and that row for each wanted position.
    class WantedRows {
    public:
        explicit WantedRows(const Wanted& processes);
        // The row, or -1 for a key not wanted.
        int rowOf(std::uint64_t key) const;
        // The row of the key of the process wanted at `position`: `position` itself but for a key met
        // before.
        std::size_t slotOf(std::size_t position) const { return firstRows_[position]; }

    private:
        std::vector<std::pair<std::uint64_t, int>> byKey_;
        std::vector<std::size_t> firstRows_;
    };
    // Whether the rows are these processes (by key) in this order.
    bool holdsInOrder(const Wanted& processes) const;
    // Each step keeps `wantedAt` (the wanted row of each row's key, -1 for a process no longer wanted)
    // beside the rows, so every row is looked up once, and `present` (whether a row holds the process
    // wanted at each wanted row), so arrivals are what no row holds.
    void replaceVanished(const Wanted& processes, const WantedRows& wanted, std::vector<int>& wantedAt,
                         std::vector<bool>& present);
    void removeVanished(std::vector<int>& wantedAt);
    void appendArrivals(const Wanted& processes, const WantedRows& wanted, std::vector<int>& wantedAt,
                        const std::vector<bool>& present);
    // The rows a change covers, from the first to the last, and whether a card's height changed there.
    struct ChangedRows {
        int first = -1;
        int last = -1;
        bool heightChanged = false;
        void add(int row, bool heightChangedThere) {
            first = first < 0 ? row : std::min(first, row);
            last = std::max(last, row);
            heightChanged = heightChanged || heightChangedThere;
        }
    };
    // Puts the rows in the wanted order; the rows it changed in place rather than by a layout change,
    // which the caller announces.
    ChangedRows reorderAs(const std::vector<int>& wantedAt);
    void placeRows(const std::vector<int>& wantedAt);

    std::vector<ProcessEntry> rows_;
};

} // namespace zorv::app
