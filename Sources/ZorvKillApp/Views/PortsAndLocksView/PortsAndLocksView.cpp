/*
 * Puts the two panels side by side in a splitter, hands both the same view model, and asks for a
 * port scan when it is shown with an empty list.
 */
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksView.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/DropZoneState.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/FileLockUnlockerPanel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/ListeningPortsPanel.hpp"

#include <QSplitter>
#include <QVBoxLayout>

namespace zorv::app {

PortsAndLocksView::PortsAndLocksView(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("portsAndLocks");
    // Made before the panels, because the unlocker panel takes a reference to it.
    dropState_ = new DropZoneState(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    ports_ = new ListeningPortsPanel(viewModel_, splitter_);
    unlocker_ = new FileLockUnlockerPanel(viewModel_, *dropState_, splitter_);
    splitter_->addWidget(ports_);
    splitter_->addWidget(unlocker_);
    // The factors go by position, so both panels must already be added: extra width goes to the
    // ports at 0.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // The unlocker starts at its ideal width; the ports take the rest.
    splitter_->setSizes({10000, 360});
    layout->addWidget(splitter_);
}

void PortsAndLocksView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Checked at every showing, so ports already listed are kept.
    if (viewModel_.listeningPorts().empty()) {
        viewModel_.refreshListeningPorts();
    }
}

} // namespace zorv::app
