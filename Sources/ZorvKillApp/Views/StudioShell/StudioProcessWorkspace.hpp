#pragma once

#include <QWidget>

namespace zorv::app {

class KillStudioViewModel;
class ProcessDetailInspectorView;
class ProcessListView;

// The screen of the three process tabs: the process list beside the inspector in a split whose
// divider can be dragged within the two panes' limits. The list shows the selected tab's processes.
class StudioProcessWorkspace final : public QWidget {
    Q_OBJECT
public:
    explicit StudioProcessWorkspace(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    ProcessListView& list() const { return *list_; }
    ProcessDetailInspectorView& inspector() const { return *inspector_; }

private:
    ProcessListView* list_ = nullptr;
    ProcessDetailInspectorView* inspector_ = nullptr;
};

} // namespace zorv::app
