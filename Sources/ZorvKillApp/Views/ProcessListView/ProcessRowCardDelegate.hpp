#pragma once

#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardModel.hpp"

#include <QRectF>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>
#include <string>

namespace zorv::app {

// Where the card's controls sit inside a row; painting and clicks use the same rectangles.
struct ProcessRowCardGeometry {
    QRectF card;
    QRectF checkBox;
    QRectF icon;
    QRectF killButton;
    QRectF copyButton;
    QRectF revealButton;
    QRectF figures;
    QRectF path;
    // The name line after the name: where the status and leak badges start, the marks, and where the
    // marks end (the system badge follows).
    qreal statusBadgeLeft = 0;
    qreal leakBadgeLeft = 0;
    QRectF autoFreezeMark;
    QRectF guardMark;
    qreal nameLineEnd = 0;

    enum class Hit { none, checkBox, copy, reveal, kill };
    Hit hitAt(QPointF point, const ProcessRowCardModel& card) const;
    // The hover text at `point`: the buttons' and marks' own, the full path over the shortened one,
    // the tree figures' breakdown over the figures; none elsewhere.
    std::optional<std::string> tooltipAt(QPointF point, const ProcessRowCardModel& card) const;
};

ProcessRowCardGeometry processRowCardGeometry(const QRectF& rowRect, const ProcessRowCardModel& card);

// Paints one process card per row. The card's display model comes from `cardFor`, which the list
// fills from the view model; the row's hover state comes from the view.
class ProcessRowCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CardProvider = std::function<ProcessRowCardModel(int row, bool isHovering)>;

    static constexpr int rowHeight = 70;
    static constexpr int horizontalInset = 14;

    ProcessRowCardDelegate(CardProvider cardFor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    ProcessRowCardModel cardAt(int row, bool isHovering) const { return cardFor_(row, isHovering); }

private:
    CardProvider cardFor_;
};

} // namespace zorv::app
