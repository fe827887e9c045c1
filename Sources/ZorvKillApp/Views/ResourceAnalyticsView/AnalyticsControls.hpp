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

// A symbol drawn at a fixed square size.
class AnalyticsSymbol final : public QWidget {
    Q_OBJECT
public:
    AnalyticsSymbol(std::string symbol, const ZorvColor& colour, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    ZorvColor colour_;
};

// One line of plain text in a font and colour, cut short with an ellipsis when its width is short;
// it asks for its whole width but takes less.
class AnalyticsTextLine final : public QWidget {
    Q_OBJECT
public:
    AnalyticsTextLine(const QFont& font, const ZorvColor& colour, QWidget* parent = nullptr);

    void setText(const std::string& text);
    const QString& text() const { return text_; }
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    ZorvColor colour_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
};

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

// One metric focus chip: the focus symbol and title on a capsule, tinted with the accent when active.
class AnalyticsFocusChip final : public QAbstractButton {
    Q_OBJECT
public:
    AnalyticsFocusChip(UsageMetricFocus focus, QWidget* parent = nullptr);

    UsageMetricFocus focus() const { return focus_; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UsageMetricFocus focus_;
    bool active_ = false;
};

// A button in the glass button style whose label is a symbol, optionally followed by a text.
class AnalyticsSymbolButton final : public QAbstractButton {
    Q_OBJECT
public:
    AnalyticsSymbolButton(std::string symbol, const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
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
