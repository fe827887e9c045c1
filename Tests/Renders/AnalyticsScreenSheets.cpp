/*
 * Builds the resource analytics view as a standalone widget over fake services, with a fixture
 * usage report or an empty one. The services are filled first, then the view model is made on
 * them, and the view last. Queued work runs on a manual executor, drained after each of the two is
 * made, so the widget is handed back settled.
 */
#include "Renders/AnalyticsScreenSheets.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/Support/UsageHistoryFixture.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ResourceAnalyticsView/ResourceAnalyticsView.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QVBoxLayout>

namespace zorv::testing {

namespace {

// The screen with what it draws from; the screen goes first, so nothing of it outlives the view model.
class AnalyticsScreen final : public ZorvGroundBackground {
public:
    AnalyticsScreen(int width, UsageMetricFocus focus, bool withHistory)
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        // The snapshot and the usage report share the fake clock, so their times agree.
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = fixtureRunningProcesses();
        if (withHistory) {
            fake_->usageReport = buildFixtureUsageReport(folder_.path(), fake_->clock, UsageTimeRange::last24h, focus);
        } else {
            fake_->usageReport = ResourceUsageReport{};
        }
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        viewModel_->selectedTab.set(app::KillSidebarTab::analytics24h);
        viewModel_->analyticsFocus.set(focus);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        screen_ = new app::ResourceAnalyticsView(*viewModel_, this);
        layout->addWidget(screen_);
        executor_.runUntilIdle();
        resize(width, withHistory ? 1560 : 1180);
    }

    // Left to the QWidget base, the child would be deleted after the members, with its view model
    // already gone. Deleting it here also takes it off the parent's list.
    ~AnalyticsScreen() override { delete screen_; }

private:
    // The order matters: the store's path needs the folder first, and destruction runs backwards,
    // so the view model goes before the executor, services, store and folder.
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    app::ResourceAnalyticsView* screen_ = nullptr;
};

} // namespace

// The caller owns the widget, which has no parent and keeps all it draws from alive.
std::unique_ptr<QWidget> makeAnalyticsScreen(int width, UsageMetricFocus focus, bool withHistory) {
    return std::make_unique<AnalyticsScreen>(width, focus, withHistory);
}

} // namespace zorv::testing
