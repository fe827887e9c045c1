#include "ZorvKillApp/Views/StudioShell/StudioSidebar.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioHealthCards.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioNavButton.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioScrollBars.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace zorv::app {

namespace {

// What the sidebar shows depends on these; other announcements leave it as it is.
bool affectsSidebar(KillStudioProperty property) {
    switch (property) {
    case KillStudioProperty::language:
    case KillStudioProperty::selectedTab:
    case KillStudioProperty::snapshot:
    case KillStudioProperty::analyticsReport:
    case KillStudioProperty::memoryLeakAlerts:
    case KillStudioProperty::crashReports:
    case KillStudioProperty::startupItems:
    case KillStudioProperty::listeningPorts:
    case KillStudioProperty::logs:
    case KillStudioProperty::thermalBattery:
    case KillStudioProperty::virtualMemorySummary:
    case KillStudioProperty::suitePulseStatus:
    case KillStudioProperty::installedSuiteApps:
    case KillStudioProperty::isPollingPaused:
        return true;
    default:
        return false;
    }
}

} // namespace

StudioSidebar::StudioSidebar(KillStudioViewModel& viewModel, std::shared_ptr<ZorvSuiteAppEnvironment> suite,
                             QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("studioSidebar");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(5);
    // The tabs scroll when the window is too short for them and the cards below (the offload banner
    // takes its height from the same column), so the cards keep the height their rows need.
    auto* tabs = new QScrollArea(this);
    tabs_ = tabs;
    tabs->setObjectName("sidebarTabs");
    tabs->setFrameShape(QFrame::NoFrame);
    tabs->setWidgetResizable(true);
    tabs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    useGlassScrollBars(*tabs);
    auto* list = new QWidget(tabs);
    list->setAutoFillBackground(false);
    auto* tabColumn = new QVBoxLayout(list);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(5);
    for (const auto& item : studioShell::sidebarTabs({}, viewModel_.selectedTab(), viewModel_.language())) {
        auto* button = new StudioNavButton(item, list);
        const KillSidebarTab tab = item.tab;
        connect(button, &QAbstractButton::clicked, this, [this, tab] { viewModel_.selectedTab.set(tab); });
        buttons_.push_back(button);
        tabColumn->addWidget(button);
    }
    tabColumn->addStretch(1);
    tabs->setWidget(list);
    column->addWidget(tabs, 1);
    radar_ = new StudioFreezeRadarCard(viewModel_, this);
    health_ = new StudioSystemHealthCard(viewModel_, std::move(suite), this);
    // The radar card takes the height its wrapped explanation needs at the sidebar's width, and gives some
    // of it up (its explanation then ends with "…") when the column is too short for everything.
    radar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    health_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(radar_);
    column->addWidget(health_);
    // A refresh announces several of the figures shown here one after another: the column is brought up
    // to date once, after the last of them.
    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (!affectsSidebar(property)) {
            return;
        }
        if (viewModel_.isPublishingRefresh()) {
            refreshAfterPublish_ = true;
        } else {
            refresh();
        }
    });
    connect(&viewModel_, &KillStudioViewModel::refreshPublished, this, [this] {
        if (refreshAfterPublish_) {
            refresh();
        }
    });
    refresh();
}

void StudioSidebar::refresh() {
    refreshAfterPublish_ = false;
    ++refreshes_;
    const auto items = studioShell::sidebarTabs(studioShell::sidebarCounts(viewModel_), viewModel_.selectedTab(),
                                                viewModel_.language());
    for (std::size_t i = 0; i < items.size() && i < buttons_.size(); ++i) {
        buttons_[i]->setItem(items[i]);
    }
    radar_->setVisible(!viewModel_.snapshot().accessibilityEnabled);
    radar_->refresh();
    health_->refresh();
    fitTabs();
}

void StudioSidebar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTabs();
}

void StudioSidebar::fitTabs() {
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    int cards = health_->sizeHint().height() + spacing;
    if (radar_->isVisibleTo(this)) {
        cards += radar_->minimumSizeHint().height() + spacing;
    }
    const int room = height() - margins.top() - margins.bottom() - cards;
    const int whole = tabs_->widget()->minimumSizeHint().height();
    const int least = buttons_.empty() ? 0 : std::min(whole, 2 * buttons_.front()->sizeHint().height() + spacing);
    const int wanted = std::clamp(room, least, std::max(least, whole));
    if (tabs_->minimumHeight() != wanted) {
        tabs_->setMinimumHeight(wanted);
    }
}

} // namespace zorv::app
