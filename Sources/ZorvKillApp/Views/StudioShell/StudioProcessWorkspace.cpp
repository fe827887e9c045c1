/*
 * Builds both panes once, in the constructor and on the same view model, and leaves their widths
 * to a splitter that owns them through Qt's parent links.
 */
#include "ZorvKillApp/Views/StudioShell/StudioProcessWorkspace.hpp"

#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessDetailInspectorView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"

#include <QHBoxLayout>
#include <QSplitter>

namespace zorv::app {

StudioProcessWorkspace::StudioProcessWorkspace(KillStudioViewModel& viewModel, QWidget* parent) : QWidget(parent) {
    setObjectName("processWorkspace");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    list_ = new ProcessListView(viewModel, split);
    list_->setMinimumWidth(380);
    inspector_ = new ProcessDetailInspectorView(viewModel, split);
    inspector_->setMinimumWidth(280);
    inspector_->setMaximumWidth(460);
    split->addWidget(list_);
    split->addWidget(inspector_);
    // The indices follow the addWidget order above: width gained by the window goes to the list,
    // while the inspector keeps its own.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({700, 350});
    layout->addWidget(split);
}

} // namespace zorv::app
