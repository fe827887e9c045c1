#pragma once

#include <QAbstractListModel>
#include <algorithm>
#include <string>
#include <vector>

namespace zorv::app {

// The rows of one of the screens' lists, keyed by each row's `id` so a row stays the same row when the
// list is published again: `update` removes, moves, inserts and changes rows in place, which keeps the
// view's scroll position and hover on the entries they were on. `Row` needs an `id` text and `==`.
template <class Row> class KeyedRowsModel final : public QAbstractListModel {
public:
    static constexpr int idRole = Qt::UserRole + 1;

    explicit KeyedRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        const Row& row = rows_[static_cast<std::size_t>(index.row())];
        if (role == idRole || role == Qt::DisplayRole) {
            return QString::fromStdString(row.id);
        }
        return {};
    }

    const Row& rowAt(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    const std::vector<Row>& rows() const { return rows_; }

    // Makes the rows equal `wanted`, in that order.
    void update(const std::vector<Row>& wanted) {
        removeVanished(wanted);
        for (std::size_t position = 0; position < wanted.size(); ++position) {
            const int at = static_cast<int>(position);
            const auto found = std::find_if(rows_.begin() + at, rows_.end(), [&wanted, position](const Row& row) {
                return row.id == wanted[position].id;
            });
            if (found == rows_.end()) {
                beginInsertRows({}, at, at);
                rows_.insert(rows_.begin() + at, wanted[position]);
                endInsertRows();
                continue;
            }
            const int from = static_cast<int>(found - rows_.begin());
            if (from != at) {
                beginMoveRows({}, from, from, {}, at);
                Row moved = std::move(*found);
                rows_.erase(found);
                rows_.insert(rows_.begin() + at, std::move(moved));
                endMoveRows();
            }
            if (!(rows_[position] == wanted[position])) {
                rows_[position] = wanted[position];
                emit dataChanged(index(at), index(at));
            }
        }
    }

private:
    void removeVanished(const std::vector<Row>& wanted) {
        for (int row = static_cast<int>(rows_.size()) - 1; row >= 0; --row) {
            const std::string& id = rows_[static_cast<std::size_t>(row)].id;
            const bool kept =
                std::any_of(wanted.begin(), wanted.end(), [&id](const Row& candidate) { return candidate.id == id; });
            if (!kept) {
                beginRemoveRows({}, row, row);
                rows_.erase(rows_.begin() + row);
                endRemoveRows();
            }
        }
    }

    std::vector<Row> rows_;
};

} // namespace zorv::app
