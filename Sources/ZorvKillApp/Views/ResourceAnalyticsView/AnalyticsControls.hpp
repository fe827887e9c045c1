#pragma once

#include "ZorvKillCore/Models/UsageReportRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

class QLineEdit;

// The painted controls of the analytics toolbar.
namespace zorv::app {

// The time-range picker: four segments in a 270-point-wide capsule, the selected one lifted.
class AnalyticsRangePicker final : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsRangePicker(QWidget* parent = nullptr);

    // The segment texts in range order, and the selected range.
    void setTitles(const std::array<std::string, 4>& titles);
    void setSelected(UsageTimeRange range);
    UsageTimeRange selected() const { return selected_; }
    // The segment under a point of the widget, as an index in range order.
    int segmentAt(QPointF position) const;

    QSize sizeHint() const override;

signals:
    void rangeChosen(zorv::UsageTimeRange range);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::array<QString, 4> titles_;
    UsageTimeRange selected_ = UsageTimeRange::last24h;
};

// The filter box: a magnifying glass and a borderless one-line field on a rounded glass fill.
class AnalyticsFilterBox final : public QWidget {
    Q_OBJECT
public:
    explicit AnalyticsFilterBox(QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_ = nullptr;
};

} // namespace zorv::app
