#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessInspectorPresenter.hpp"

#include <QWidget>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zorv::app {

class KillStudioViewModel;

// The right-hand pane of the first three studio tabs: the selected process with its header and
// file-paths cards, the loading card while its detail is built, or the empty state. It holds nothing
// and starts no work: it draws the view model's selection and detail and forwards its buttons.
class ProcessDetailInspectorView final : public QWidget {
    Q_OBJECT
public:
    explicit ProcessDetailInspectorView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    const ProcessInspectorDisplay& display() const { return display_; }

private:
    void propertyChanged(KillStudioProperty property);
    void rebuild();
    QWidget* buildEmptyState();
    QWidget* headerCard();
    QWidget* actionGridCard();
    QWidget* metricsCard();
    QWidget* pathsCard();
    QWidget* pathBlock(const ProcessInspectorPathBlock& block);
    QWidget* loadingCard();

    KillStudioViewModel& viewModel_;
    ProcessInspectorDisplay display_;
    QStackedWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* emptyState_ = nullptr;
};

} // namespace zorv::app
