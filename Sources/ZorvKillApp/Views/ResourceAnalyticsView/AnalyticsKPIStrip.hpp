#pragma once

#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsKPICards.hpp"

#include <QWidget>
#include <array>

namespace zorv {
class ZorvAdaptiveGrid;
}

namespace zorv::app {

// The inside of one KPI card: the icon and title, the headline, the primary metric and the subtitle,
// each on one line and cut short with an ellipsis.
class AnalyticsKPICardBody final : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsKPICardBody(QWidget* parent = nullptr);

    void setCard(const AnalyticsKPICard& card);
    const AnalyticsKPICard& card() const { return card_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnalyticsKPICard card_;
};

// The four KPI cards in a grid of as many columns of at least 185 points as fit.
class AnalyticsKPIStrip final : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsKPIStrip(QWidget* parent = nullptr);

    void setCards(const std::array<AnalyticsKPICard, 4>& cards);
    const std::array<AnalyticsKPICardBody*, 4>& bodies() const { return bodies_; }

private:
    ZorvAdaptiveGrid* grid_ = nullptr;
    std::array<AnalyticsKPICardBody*, 4> bodies_{};
};

} // namespace zorv::app
