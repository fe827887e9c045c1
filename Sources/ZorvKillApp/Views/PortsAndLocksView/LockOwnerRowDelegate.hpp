#pragma once

#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksPresenter.hpp"

#include <QRectF>
#include <QStyledItemDelegate>
#include <functional>

namespace zorv::app {

struct LockOwnerRowGeometry {
    QRectF card;
    QRectF unlockButton;
    // The process name on the first line; shortened with an ellipsis (and its whole text as the
    // hover text) when the line is short of room.
    QRectF name;
    bool nameIsCut = false;
    // The id and the descriptor after it keep their room before the name gives way; only a line too
    // short for both cuts the descriptor.
    QRectF pid;
    QRectF descriptor;
    bool descriptorIsCut = false;
    // The executable's path on the second line, shortened in its middle.
    QRectF path;
    bool pathIsCut = false;

    // The whole text of the shortened part under `point`; empty elsewhere.
    std::string tooltipAt(QPointF point, const LockRowDisplay& row) const;
};

LockOwnerRowGeometry lockOwnerRowGeometry(const QRectF& rowRect, const LockRowDisplay& row);

// Paints one process holding the inspected path per row: its name, id, descriptor and path, and the
// unlock button.
class LockOwnerRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using RowProvider = std::function<LockRowDisplay(int row)>;

    explicit LockOwnerRowDelegate(RowProvider rowFor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    LockRowDisplay rowAt(int row) const { return rowFor_(row); }

private:
    RowProvider rowFor_;
};

} // namespace zorv::app
