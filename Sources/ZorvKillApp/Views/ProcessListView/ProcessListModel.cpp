#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"

#include <algorithm>
#include <utility>

namespace zorv::app {

int ProcessListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ProcessListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const ProcessEntry& process = processAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(process.name);
    case pidRole:
        return process.pid;
    case hasPathLineRole:
        return process.hasDisplayPath();
    case keyRole:
        return QVariant::fromValue<qulonglong>(keyOf(process));
    default:
        return {};
    }
}

int ProcessListModel::rowOfPID(std::int32_t pid) const {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].pid == pid) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

int ProcessListModel::rowOfKey(std::uint64_t key) const {
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (keyOf(rows_[row]) == key) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

ProcessListModel::WantedRows::WantedRows(const Wanted& processes) : firstRows_(processes.size()) {
    byKey_.reserve(processes.size());
    for (std::size_t row = 0; row < processes.size(); ++row) {
        byKey_.emplace_back(keyOf(processes[row]), static_cast<int>(row));
    }
    std::sort(byKey_.begin(), byKey_.end());
    // Sorted by key, then row: the first of each run of one key is its wanted row.
    for (std::size_t at = 0; at < byKey_.size(); ++at) {
        const bool first = at == 0 || byKey_[at - 1].first != byKey_[at].first;
        const auto position = static_cast<std::size_t>(byKey_[at].second);
        firstRows_[position] = first ? position : firstRows_[static_cast<std::size_t>(byKey_[at - 1].second)];
    }
}

int ProcessListModel::WantedRows::rowOf(std::uint64_t key) const {
    // The first row of a key, as when keys are met in order.
    const auto found = std::lower_bound(byKey_.begin(), byKey_.end(), std::pair<std::uint64_t, int>(key, -1));
    return found != byKey_.end() && found->first == key ? found->second : -1;
}

bool ProcessListModel::holdsInOrder(const Wanted& processes) const {
    if (rows_.size() != processes.size()) {
        return false;
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (keyOf(rows_[row]) != keyOf(processes[row])) {
            return false;
        }
    }
    return true;
}

void ProcessListModel::replaceVanished(const Wanted& processes, const WantedRows& wanted, std::vector<int>& wantedAt,
                                       std::vector<bool>& present) {
    // Processes end and start at most refreshes. A row that goes and one that comes would each have
    // the view lay every row out again; a process that starts takes the row of one that ended instead,
    // so the list keeps its length. Rows a view holds on to (its selection, keyboard, pointer) stay
    // with their process and are removed: what they point at never becomes another process.
    std::vector<bool> held(rows_.size(), false);
    for (const QModelIndex& index : persistentIndexList()) {
        if (index.isValid() && static_cast<std::size_t>(index.row()) < rows_.size()) {
            held[static_cast<std::size_t>(index.row())] = true;
        }
    }
    std::vector<std::size_t> vanished;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (wantedAt[row] < 0 && !held[row]) {
            vanished.push_back(row);
        }
    }
    std::vector<std::uint64_t> left;
    bool heightChanged = false;
    auto next = vanished.begin();
    for (std::size_t position = 0; position < processes.size() && next != vanished.end(); ++position) {
        const std::size_t slot = wanted.slotOf(position);
        if (present[slot]) {
            continue;
        }
        present[slot] = true;
        const std::size_t taken = *next++;
        ProcessEntry& row = rows_[taken];
        left.push_back(keyOf(row));
        heightChanged = heightChanged || row.hasDisplayPath() != processes[position].hasDisplayPath();
        row = processes[position];
        wantedAt[taken] = static_cast<int>(slot);
    }
    if (left.empty()) {
        return;
    }
    emit processesLeft(left);
    const auto first = static_cast<int>(vanished.front());
    const auto last = static_cast<int>(vanished[left.size() - 1]);
    emit dataChanged(index(first), index(last), heightChanged ? QList<int>() : QList<int>{Qt::DisplayRole});
}

void ProcessListModel::removeVanished(std::vector<int>& wantedAt) {
    const auto isWanted = [&](int row) { return wantedAt[static_cast<std::size_t>(row)] >= 0; };
    // From the end, in runs, so a long list that lost many rows announces few removals.
    int row = static_cast<int>(rows_.size()) - 1;
    while (row >= 0) {
        if (isWanted(row)) {
            --row;
            continue;
        }
        const int last = row;
        while (row - 1 >= 0 && !isWanted(row - 1)) {
            --row;
        }
        beginRemoveRows({}, row, last);
        rows_.erase(rows_.begin() + row, rows_.begin() + last + 1);
        wantedAt.erase(wantedAt.begin() + row, wantedAt.begin() + last + 1);
        endRemoveRows();
        --row;
    }
    // The room of rows that went away is given back once most of it stands empty: after thousands of
    // processes have ended, the list would otherwise keep room for all of them.
    if (rows_.capacity() > 2 * rows_.size() + 64) {
        rows_.shrink_to_fit();
    }
}

void ProcessListModel::update(const std::vector<ProcessEntry>& processes) {
    update(Wanted(processes, nullptr));
}

void ProcessListModel::update(const std::vector<ProcessEntry>& source, const std::vector<std::uint32_t>& order) {
    update(Wanted(source, &order));
}

void ProcessListModel::update(const Wanted& processes) {
    ChangedRows changed;
    // Most refreshes: the same processes in the same order, whose figures alone may have moved.
    if (!holdsInOrder(processes)) {
        const WantedRows wanted(processes);
        std::vector<int> wantedAt(rows_.size());
        std::vector<bool> present(processes.size(), false); // a row holds the process wanted there
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            wantedAt[row] = wanted.rowOf(keyOf(rows_[row]));
            if (wantedAt[row] >= 0) {
                present[static_cast<std::size_t>(wantedAt[row])] = true;
            }
        }
        replaceVanished(processes, wanted, wantedAt, present);
        removeVanished(wantedAt);
        appendArrivals(processes, wanted, wantedAt, present);
        changed = reorderAs(wantedAt);
    }
    // Rows are now in the wanted order; announce the ones whose figures changed as one range. The time
    // a process has run moves on for every process at every refresh and no card shows it: it is brought
    // up to date without a change, so a refresh copies and announces only the rows whose cards change.
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row].elapsedText != processes[row].elapsedText) {
            rows_[row].elapsedText = processes[row].elapsedText;
        }
        if (!(rows_[row] == processes[row])) {
            changed.add(static_cast<int>(row), rows_[row].hasDisplayPath() != processes[row].hasDisplayPath());
            rows_[row] = processes[row];
        }
    }
    if (changed.first >= 0) {
        // Most refreshes change what cards show and not how tall they are: the change then names the
        // shown text alone, and leaves the rows' places be.
        emit dataChanged(index(changed.first), index(changed.last),
                         changed.heightChanged ? QList<int>() : QList<int>{Qt::DisplayRole});
    }
}

void ProcessListModel::appendArrivals(const Wanted& processes, const WantedRows& wanted, std::vector<int>& wantedAt,
                                      const std::vector<bool>& present) {
    // Every row left is a wanted one; a process whose key no row holds arrives.
    // Each arrival is copied once, straight into its row.
    std::vector<std::size_t> arrivals;
    for (std::size_t position = 0; position < processes.size(); ++position) {
        if (!present[wanted.slotOf(position)]) {
            arrivals.push_back(position);
        }
    }
    if (arrivals.empty()) {
        return;
    }
    const int first = rowCount();
    beginInsertRows({}, first, first + static_cast<int>(arrivals.size()) - 1);
    rows_.reserve(rows_.size() + arrivals.size());
    for (const std::size_t position : arrivals) {
        rows_.push_back(processes[position]);
        wantedAt.push_back(static_cast<int>(wanted.slotOf(position)));
    }
    endInsertRows();
}

ProcessListModel::ChangedRows ProcessListModel::reorderAs(const std::vector<int>& wantedAt) {
    int first = -1;
    int last = -1;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (wantedAt[row] != static_cast<int>(row)) {
            first = first < 0 ? static_cast<int>(row) : first;
            last = static_cast<int>(row);
        }
    }
    if (first < 0) {
        return {};
    }
    // A list sorted by figures changes its order at most refreshes. When no row a view holds on to
    // (its selection, keyboard, pointer) moves, the rows that move take their new processes where they
    // stand, announced as a change of their data: nothing the view points at changes process, and the
    // view is spared laying out and looking up every row again for a layout change.
    const QModelIndexList before = persistentIndexList();
    const bool heldRowMoves = std::any_of(before.begin(), before.end(), [&](const QModelIndex& held) {
        return held.isValid() && static_cast<std::size_t>(held.row()) < wantedAt.size() &&
               wantedAt[static_cast<std::size_t>(held.row())] != held.row();
    });
    if (!heldRowMoves) {
        std::vector<bool> hadPathLine;
        for (int row = first; row <= last; ++row) {
            hadPathLine.push_back(rows_[static_cast<std::size_t>(row)].hasDisplayPath());
        }
        placeRows(wantedAt);
        ChangedRows moved;
        for (int row = first; row <= last; ++row) {
            const bool hasPathLine = rows_[static_cast<std::size_t>(row)].hasDisplayPath();
            moved.add(row, hasPathLine != hadPathLine[static_cast<std::size_t>(row - first)]);
        }
        return moved;
    }
    // One layout change for the whole new order: the view keeps its selection and scroll position
    // through the persistent indexes, and no row is moved one by one.
    emit layoutAboutToBeChanged();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before) {
        after.push_back(index(wantedAt[static_cast<std::size_t>(old.row())]));
    }
    placeRows(wantedAt);
    changePersistentIndexList(before, after);
    emit layoutChanged();
    return {};
}

void ProcessListModel::placeRows(const std::vector<int>& wantedAt) {
    // Each row moves once, into its place in the new order: no entry is made empty first.
    std::vector<std::size_t> source(rows_.size());
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        source[static_cast<std::size_t>(wantedAt[row])] = row;
    }
    std::vector<ProcessEntry> reordered;
    reordered.reserve(rows_.size());
    for (const std::size_t row : source) {
        reordered.push_back(std::move(rows_[row]));
    }
    rows_ = std::move(reordered);
}

void ProcessListModel::repaintAll() {
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

} // namespace zorv::app
