#include "ZorvKillApp/Views/ProcessListView/ProcessListModel.hpp"

#include <unordered_set>

namespace zorv::app {

namespace {

bool sameProcess(const ProcessEntry& a, const ProcessEntry& b) {
    return a.pid == b.pid && a.startTime == b.startTime;
}

std::uint64_t keyOf(const ProcessEntry& process) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(process.pid)) << 32) ^ process.startTime;
}

} // namespace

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

int ProcessListModel::findFrom(std::size_t start, const ProcessEntry& process) const {
    for (std::size_t row = start; row < rows_.size(); ++row) {
        if (sameProcess(rows_[row], process)) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

void ProcessListModel::removeVanished(const std::vector<ProcessEntry>& processes) {
    std::unordered_set<std::uint64_t> wanted;
    wanted.reserve(processes.size());
    for (const ProcessEntry& process : processes) {
        wanted.insert(keyOf(process));
    }
    // From the end, in runs, so a long list that lost many rows announces few removals.
    int row = static_cast<int>(rows_.size()) - 1;
    while (row >= 0) {
        if (wanted.contains(keyOf(rows_[static_cast<std::size_t>(row)]))) {
            --row;
            continue;
        }
        const int last = row;
        while (row - 1 >= 0 && !wanted.contains(keyOf(rows_[static_cast<std::size_t>(row - 1)]))) {
            --row;
        }
        beginRemoveRows({}, row, last);
        rows_.erase(rows_.begin() + row, rows_.begin() + last + 1);
        endRemoveRows();
        --row;
    }
}

void ProcessListModel::update(const std::vector<ProcessEntry>& processes) {
    removeVanished(processes);
    for (std::size_t target = 0; target < processes.size(); ++target) {
        const ProcessEntry& wanted = processes[target];
        const int row = static_cast<int>(target);
        if (target < rows_.size() && sameProcess(rows_[target], wanted)) {
            if (!(rows_[target] == wanted)) {
                rows_[target] = wanted;
                emit dataChanged(index(row), index(row));
            }
            continue;
        }
        const int found = findFrom(target + 1, wanted);
        if (found < 0) {
            beginInsertRows({}, row, row);
            rows_.insert(rows_.begin() + row, wanted);
            endInsertRows();
            continue;
        }
        beginMoveRows({}, found, found, {}, row);
        ProcessEntry moved = std::move(rows_[static_cast<std::size_t>(found)]);
        rows_.erase(rows_.begin() + found);
        rows_.insert(rows_.begin() + row, std::move(moved));
        endMoveRows();
        if (!(rows_[target] == wanted)) {
            rows_[target] = wanted;
            emit dataChanged(index(row), index(row));
        }
    }
}

void ProcessListModel::repaintAll() {
    if (!rows_.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1));
    }
}

} // namespace zorv::app
