#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"

#include <QAbstractButton>

namespace zorv::app {

// One category chip of the startup manager: its title on a capsule, accented while selected.
class StartupCategoryChip final : public QAbstractButton {
    Q_OBJECT
public:
    StartupCategoryChip(StartupCategoryFilter filter, QWidget* parent = nullptr);

    StartupCategoryFilter filter() const { return filter_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StartupCategoryFilter filter_;
    bool selected_ = false;
};

} // namespace zorv::app
