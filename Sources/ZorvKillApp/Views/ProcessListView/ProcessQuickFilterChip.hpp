#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

#include <QAbstractButton>

namespace zorv::app {

// One quick-filter chip: a capsule that is tinted with the app's accent while its filter is active.
class ProcessQuickFilterChip final : public QAbstractButton {
    Q_OBJECT
public:
    ProcessQuickFilterChip(ProcessQuickFilter filter, QWidget* parent = nullptr);

    ProcessQuickFilter filter() const { return filter_; }
    void setActive(bool active);
    bool isActive() const { return active_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProcessQuickFilter filter_;
    bool active_ = false;
};

} // namespace zorv::app
