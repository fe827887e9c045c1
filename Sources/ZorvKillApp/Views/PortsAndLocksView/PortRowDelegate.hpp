#pragma once

#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksPresenter.hpp"

#include <QRectF>
#include <QStyledItemDelegate>
#include <functional>

namespace zorv::app {

// Where a port row's parts sit; painting and clicks use the same rectangles.
struct PortRowGeometry {
    QRectF card;
    QRectF badge;
    QRectF freeButton;
    // The process name on the first details line; shortened with an ellipsis (and its whole text as
    // the hover text) when the details are short of room.
    QRectF name;
    bool nameIsCut = false;
};

PortRowGeometry portRowGeometry(const QRectF& rowRect, const PortRowDisplay& row);

// Paints one listening port per row: the port badge, the process, its id, endpoint and path, and the
// Free Port button.
class PortRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using RowProvider = std::function<PortRowDisplay(int row)>;

    static constexpr int rowHeight = 62; // a 56-point card and half the list's 6-point spacing each side
    static constexpr int listPadding = 14;

    explicit PortRowDelegate(RowProvider rowFor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    PortRowDisplay rowAt(int row) const { return rowFor_(row); }

private:
    RowProvider rowFor_;
};

} // namespace zorv::app
