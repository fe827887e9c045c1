#pragma once

#include "ZorvKillApp/ViewModels/KillStudioProperty.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/InspectorActionGridModel.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessInspectorPresenter.hpp"

#include <QWidget>
#include <array>
#include <optional>
#include <string>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace zorv {
class ZorvGlassCard;
}

namespace zorv::app {

class KillStudioViewModel;
namespace screen {
class PressGuard;
}

// The right-hand pane of the first three studio tabs: the selected process's header, action grid,
// metrics and file paths, then the cards of its loaded detail (children, open ports, diagnostics and
// files) or the loading card while the detail is built; the empty state when nothing is selected. It
// holds nothing and starts no work: it draws the view model's selection and detail and forwards its
// buttons. The cards are made once and updated in place, so a refresh keeps the widgets and the
// scroll position; a card's content is rebuilt only when what it shows has changed.
class ProcessDetailInspectorView final : public QWidget {
    Q_OBJECT
public:
    explicit ProcessDetailInspectorView(KillStudioViewModel& viewModel, QWidget* parent = nullptr);

    const ProcessInspectorDisplay& display() const { return display_; }
    QScrollArea& cardScroll() { return *scroll_; }

private:
    // The content of one card: its frame stays, its rows are replaced when their source changes.
    struct CardSlot {
        ZorvGlassCard* card = nullptr;
        QWidget* body = nullptr;
        QVBoxLayout* rows = nullptr;
    };

    void propertyChanged(KillStudioProperty property);
    void refresh();
    // The selected process as the inspector shows it (id and start time), for what its buttons stand for.
    std::string shownProcessKey() const;
    QWidget* buildEmptyState();
    CardSlot makeCard(const char* name, qreal padding, int spacing);
    void clear(CardSlot& slot);

    void updateHeader(bool force);
    void updateActionGrid(bool force);
    void buildMetrics();
    void updateMetrics();
    void updatePaths(bool force);
    void updateChildren(bool force);
    void updatePorts(bool force);
    void updateDiagnostics(bool force);
    void fillHeader();
    QWidget* pathBlock(const ProcessInspectorPathBlock& block, QWidget* parent);
    QWidget* buildLoadingCard();

    KillStudioViewModel& viewModel_;
    ProcessInspectorDisplay display_;
    screen::PressGuard* pressGuard_ = nullptr;
    ProcessInspectorDisplay shown_;
    std::optional<InspectorActionGrid> shownGrid_;
    ZorvLanguage shownLanguage_ = ZorvLanguage::en;
    QStackedWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* emptyState_ = nullptr;
    CardSlot header_;
    CardSlot actions_;
    CardSlot metrics_;
    CardSlot paths_;
    CardSlot children_;
    CardSlot ports_;
    CardSlot diagnostics_;
    ZorvGlassCard* loading_ = nullptr;
    QLabel* loadingText_ = nullptr;
    std::array<QLabel*, 4> metricTitles_{};
    std::array<QLabel*, 4> metricValues_{};
    QWidget* treeDivider_ = nullptr;
    QWidget* treeRow_ = nullptr;
    QLabel* treeLabel_ = nullptr;
    QLabel* treeFigures_ = nullptr;
};

} // namespace zorv::app
