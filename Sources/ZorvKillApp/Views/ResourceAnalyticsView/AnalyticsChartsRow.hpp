#pragma once

#include "ZorvKillApp/Views/ResourceAnalyticsView/AnalyticsChartGeometry.hpp"

#include <QWidget>
#include <string>
#include <vector>

namespace zorv {
class ZorvGlassCard;
}

namespace zorv::app {

// The hourly chart card's inside: the titled header and the 158-point chart of bars over hour labels.
class HourlyChartCardBody final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal chartHeight = 158;

    explicit HourlyChartCardBody(QWidget* parent = nullptr);

    void setContent(std::string title, std::string subtitle, std::vector<HourlyChartPoint> points,
                    UsageMetricFocus focus);
    // Where the bars are drawn, in the body's coordinates.
    QRectF canvasRect() const;
    const std::vector<HourlyChartPoint>& points() const { return points_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string title_;
    std::string subtitle_;
    std::vector<HourlyChartPoint> points_;
    UsageMetricFocus focus_ = UsageMetricFocus::cpu;
};

// The donut card's inside: the header, then the 136-point ring with its centre texts beside the legend.
class DonutCardBody final : public QWidget {
    Q_OBJECT
public:
    explicit DonutCardBody(QWidget* parent = nullptr);

    void setContent(std::string title, std::vector<DonutSlice> slices, std::array<std::string, 2> centre,
                    std::string waitingText);
    const std::vector<DonutSlice>& slices() const { return slices_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string title_;
    std::vector<DonutSlice> slices_;
    std::array<std::string, 2> centre_;
    std::string waitingText_;
};

// The two chart cards side by side when both fit (the hourly card at least 360 wide, the donut card
// 360), else one above the other.
class AnalyticsChartsRow final : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsChartsRow(QWidget* parent = nullptr);

    void setContent(const ResourceUsageReport& report, UsageMetricFocus focus, UsageTimeRange selectedRange,
                    ZorvLanguage language);
    bool isStacked() const { return stacked_; }
    HourlyChartCardBody* hourlyBody() const { return hourly_; }
    DonutCardBody* donutBody() const { return donut_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZorvGlassCard* hourlyCard_ = nullptr;
    ZorvGlassCard* donutCard_ = nullptr;
    HourlyChartCardBody* hourly_ = nullptr;
    DonutCardBody* donut_ = nullptr;
    bool stacked_ = false;
};

} // namespace zorv::app
