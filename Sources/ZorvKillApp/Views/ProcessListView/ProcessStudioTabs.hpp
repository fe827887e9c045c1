#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"

#include <QWidget>

class QTabBar;

namespace zorv::app {

class KillStudioViewModel;
class ProcessDetailInspectorView;
class ProcessListView;

// The first three studio tabs (Frozen & Troubled, Running Apps, All Processes) as a plain tab bar over
// the process list and the inspector side by side. The tab bar writes the view model's
// `selectedTab`; the studio window's sidebar takes its place later.
class ProcessStudioTabs final : public QWidget {
    Q_OBJECT
public:
    explicit ProcessStudioTabs(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    ProcessListView& list() { return *list_; }
    ProcessDetailInspectorView& inspector() { return *inspector_; }

private:
    void refreshTabs();

    KillStudioViewModel& viewModel_;
    QTabBar* tabs_ = nullptr;
    ProcessListView* list_ = nullptr;
    ProcessDetailInspectorView* inspector_ = nullptr;
};

} // namespace zorv::app
