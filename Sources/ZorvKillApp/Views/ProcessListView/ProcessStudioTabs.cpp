/*
 * Lays a three-tab bar over a splitter with the process list and the inspector, and keeps the bar
 * and the view model's selectedTab in step both ways. A click writes the tab to the view model;
 * its propertyChanged signal comes back through refreshTabs, which sets the titles and the current
 * index. Comparing before writing ends that round trip.
 */
#include "ZorvKillApp/Views/ProcessListView/ProcessStudioTabs.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessDetailInspectorView.hpp"
#include "ZorvKillApp/Views/ProcessListView/ProcessListView.hpp"

#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>
#include <array>

namespace zorv::app {

namespace {

// The position here is the tab's index in the bar, and refreshTabs sets the titles by the same
// numbers, so a reordering has to be made in both places.
constexpr std::array<KillSidebarTab, 3> processTabs{KillSidebarTab::frozenAndIssues, KillSidebarTab::apps,
                                                    KillSidebarTab::allProcesses};

} // namespace

ProcessStudioTabs::ProcessStudioTabs(KillStudioViewModel& viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel) {
    setObjectName("processTabs");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs_ = new QTabBar(this);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    // The tabs go in before currentChanged is connected: the first one added becomes current and
    // emits the signal, which would otherwise overwrite the view model's selectedTab with the
    // first entry.
    for (std::size_t i = 0; i < processTabs.size(); ++i) {
        tabs_->addTab(QString());
    }
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        // QTabBar reports -1 when it has no current tab, so the index is checked before it is used
        // on the array.
        if (index >= 0 && index < static_cast<int>(processTabs.size()) &&
            viewModel_.selectedTab() != processTabs[static_cast<std::size_t>(index)]) {
            viewModel_.selectedTab.set(processTabs[static_cast<std::size_t>(index)]);
        }
    });
    layout->addWidget(tabs_);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    list_ = new ProcessListView(viewModel_, split);
    list_->setMinimumWidth(380);
    inspector_ = new ProcessDetailInspectorView(viewModel_, split);
    inspector_->setMinimumWidth(280);
    inspector_->setMaximumWidth(460);
    split->addWidget(list_);
    split->addWidget(inspector_);
    // Extra width goes to the list; the inspector keeps its own, within 280 to 460 pixels.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({800, 350});
    layout->addWidget(split, 1);

    connect(&viewModel_, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
        if (property == KillStudioProperty::selectedTab || property == KillStudioProperty::language) {
            refreshTabs();
        }
    });
    refreshTabs();
}

void ProcessStudioTabs::refreshTabs() {
    // A tab title's ampersand is shown, not taken as a keyboard mnemonic.
    tabs_->setTabText(
        0, QString::fromStdString(viewModel_.t("Frozen & Troubled", "Donmuş & Hatalılar")).replace("&", "&&"));
    tabs_->setTabText(1, QString::fromStdString(viewModel_.t("Running Apps", "Çalışan Uygulamalar")));
    tabs_->setTabText(2, QString::fromStdString(viewModel_.t("All Processes", "Tüm Süreçler")));
    // A selectedTab that is not among these three matches nothing, and the bar stays on the tab it
    // had.
    for (std::size_t i = 0; i < processTabs.size(); ++i) {
        if (viewModel_.selectedTab() == processTabs[i]) {
            tabs_->setCurrentIndex(static_cast<int>(i));
        }
    }
}

} // namespace zorv::app
