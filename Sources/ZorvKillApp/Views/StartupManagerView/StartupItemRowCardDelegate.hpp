#pragma once

#include "ZorvKillApp/Views/StartupManagerView/StartupItemRowCardModel.hpp"

#include <QRectF>
#include <QStyledItemDelegate>
#include <functional>

namespace zorv::app {

// Where a startup card's parts sit; painting, clicks and tooltips use the same rectangles.
struct StartupItemRowCardGeometry {
    QRectF card;
    QRectF icon;
    qreal textLeft = 0;
    qreal textRight = 0;
    qreal titleY = 0; // vertical centres of the lines
    qreal labelY = 0;
    qreal appY = 0;
    qreal plistY = 0;
    QRectF appText;
    QRectF appCopy;
    QRectF appReveal;
    QRectF plistText;
    QRectF plistCopy;
    QRectF plistReveal;
    QRectF kill;
    QRectF inspect;
    QRectF stateSlot;

    enum class Hit { none, kill, inspect, manage, toggle, appCopy, appReveal, plistCopy, plistReveal };
    Hit hitAt(QPointF point, const StartupItemRowCardModel& card) const;
    // The tooltip of the part under `point`; empty where there is none.
    std::string tooltipAt(QPointF point, const StartupItemRowCardModel& card) const;
};

StartupItemRowCardGeometry startupItemRowCardGeometry(const QRectF& rowRect, const StartupItemRowCardModel& card);

// The card's height for its number of lines, with the list's spacing.
int startupItemRowHeight(const StartupItemRowCardModel& card);

// The narrowest row that holds the card's icon, its controls and a readable start of its texts. A row
// is as wide as the list, so the list scrolls sideways only when it is narrower than this.
int startupItemRowMinimumWidth(const StartupItemRowCardModel& card);

// Paints one startup item's card per row; the card's model comes from `cardFor`.
class StartupItemRowCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using CardProvider = std::function<StartupItemRowCardModel(int row)>;

    static constexpr int listPadding = 16;

    explicit StartupItemRowCardDelegate(CardProvider cardFor, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    StartupItemRowCardModel cardAt(int row) const { return cardFor_(row); }

private:
    CardProvider cardFor_;
};

} // namespace zorv::app
