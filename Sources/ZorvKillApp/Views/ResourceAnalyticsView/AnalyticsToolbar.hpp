#pragma once

#include "ZorvKillCore/Models/UsageReportRecords.hpp"

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <utility>
#include <vector>

class QLineEdit;

namespace zorv {
class ZorvButton;
class ZorvChip;
} // namespace zorv

namespace zorv::app {

class KillStudioViewModel;
class AnalyticsRangePicker;
class AnalyticsFilterBox;

// Where the toolbar's parts go for a width: one row when its ideal width fits, else two lines with
// the focus chips wrapping on the second.
struct AnalyticsToolbarPlacement {
    bool twoLines = false;
    QRectF picker;
    std::vector<QRectF> chips;
    QRectF actions;
    qreal height = 0;
};

// `actions` is the filter-and-actions group at its ideal width; on two lines it may give up to
// `actionsSlack` of that width (the filter box shrinking towards its minimum) to fit beside the picker.
AnalyticsToolbarPlacement placeAnalyticsToolbar(qreal width, QSizeF picker, const std::vector<QSizeF>& chips,
                                                QSizeF actions, qreal actionsSlack);

// The analytics screen's toolbar: range picker, focus chips, filter field, CSV export and clear.
// Every control writes the view model and calls its operation; the toolbar keeps no state of its own.
class AnalyticsToolbar final : public QWidget {
    Q_OBJECT
public:
    AnalyticsToolbar(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    // Takes the range, focus, filter text and language of the view model.
    void refresh();
    bool showsTwoLines() const { return twoLines_; }
    QLineEdit* filterField() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    AnalyticsToolbarPlacement placement(int width) const;
    QSizeF actionsSize() const;

    KillStudioViewModel& viewModel_;
    AnalyticsRangePicker* picker_ = nullptr;
    std::vector<std::pair<UsageMetricFocus, ZorvChip*>> chips_;
    QWidget* actions_ = nullptr;
    AnalyticsFilterBox* filter_ = nullptr;
    ZorvButton* csv_ = nullptr;
    ZorvButton* clear_ = nullptr;
    bool twoLines_ = false;
};

} // namespace zorv::app
