/*
 * Turns a sidebar tab into a newly built screen widget through a table of makers indexed by the
 * tab's enum value. The constructor fills the table, setMaker() replaces entries in it, and make()
 * runs the entry for the tab it is given. The three process tabs are kept on one maker throughout.
 * Replacing a maker affects later make() calls alone; screens already built stay as they are.
 */
#include "ZorvKillApp/Views/StudioShell/StudioScreenFactory.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/AutopsyAndWatchdogView.hpp"
#include "ZorvKillApp/Views/KillHistoryView/KillHistoryView.hpp"
#include "ZorvKillApp/Views/KillSettingsView/KillSettingsView.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksView.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsView.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerView.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioProcessWorkspace.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/UI/ZorvVersionAndLogsView.hpp"
#include "ZorvKit/Utilities/ZorvAppLogger.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

namespace zorv::app {

namespace {

std::size_t indexOf(KillSidebarTab tab) {
    return static_cast<std::size_t>(tab);
}

// The maker of a screen built from the view model and its parent, as every tab's screen is.
template <class Screen> StudioScreenFactory::Maker screenMaker() {
    return [](KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* { return new Screen(viewModel, parent); };
}

} // namespace

StudioScreenFactory::StudioScreenFactory(std::shared_ptr<ZorvAppLogger> logger) {
    const Maker processes = [](KillStudioViewModel& viewModel, QWidget* parent) -> QWidget* {
        return new StudioProcessWorkspace(viewModel, parent);
    };
    // Sharing the maker does not share a widget: each make() call for a process tab builds a
    // workspace of its own.
    for (KillSidebarTab tab : allKillSidebarTabs) {
        if (isProcessTab(tab)) {
            makers_[indexOf(tab)] = processes;
        }
    }
    makers_[indexOf(KillSidebarTab::analytics24h)] = screenMaker<ResourceAnalyticsView>();
    makers_[indexOf(KillSidebarTab::automationAndAutopsy)] = screenMaker<AutopsyAndWatchdogView>();
    makers_[indexOf(KillSidebarTab::startup)] = screenMaker<StartupManagerView>();
    makers_[indexOf(KillSidebarTab::portsAndLocks)] = screenMaker<PortsAndLocksView>();
    makers_[indexOf(KillSidebarTab::history)] = screenMaker<KillHistoryView>();
    makers_[indexOf(KillSidebarTab::settings)] = screenMaker<KillSettingsView>();
    // The maker keeps its own share of the logger: the factory is copied and moved around.
    auto shownLogger = logger ? std::move(logger) : std::make_shared<ZorvAppLogger>("ZorvKill");
    // The logger is settled once, here: with a null argument one logger is created, and every
    // screen this maker builds shows that same one. The language, by contrast, is read when the
    // screen is built.
    makers_[indexOf(KillSidebarTab::versionAndLogs)] = [shownLogger](KillStudioViewModel& viewModel,
                                                                     QWidget* parent) -> QWidget* {
        auto* view = new ZorvVersionAndLogsView("ZorvKill", ZorvAppVersion::current(), shownLogger,
                                                ZorvProductPalette::deepCrimson, viewModel.language(), {}, nullptr);
        // The view is constructed with a null parent, so this call is what hands it to the
        // parent's ownership.
        view->setParent(parent);
        return view;
    };
}

// The entry is called without a test, so a new KillSidebarTab value needs a maker assigned in the
// constructor. The parent owns the returned widget; with a null parent the caller does.
QWidget* StudioScreenFactory::make(KillSidebarTab tab, KillStudioViewModel& viewModel, QWidget* parent) const {
    return makers_[indexOf(tab)](viewModel, parent);
}

// Setting a maker for apps, for example, also replaces those of frozenAndIssues and allProcesses,
// whichever of the three is named.
void StudioScreenFactory::setMaker(KillSidebarTab tab, Maker maker) {
    if (isProcessTab(tab)) {
        for (KillSidebarTab processTab :
             {KillSidebarTab::frozenAndIssues, KillSidebarTab::apps, KillSidebarTab::allProcesses}) {
            // Copied, not moved: a move in the first round would leave nothing for the other two
            // tabs.
            makers_[indexOf(processTab)] = maker;
        }
        return;
    }
    makers_[indexOf(tab)] = std::move(maker);
}

bool StudioScreenFactory::isProcessTab(KillSidebarTab tab) {
    return tab == KillSidebarTab::frozenAndIssues || tab == KillSidebarTab::apps || tab == KillSidebarTab::allProcesses;
}

} // namespace zorv::app
