#include "Renders/PortsAndStartupSheets.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DisplayedPath.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <QVBoxLayout>

namespace zorv::testing {

namespace {

std::vector<ListeningPortEntry> fixturePorts(const std::string& home) {
    return {
        {4120, "node", home + "/projects/site/node_modules/.bin/node", "TCP", 3000, "127.0.0.1", "127.0.0.1:3000",
         "LISTEN"},
        {2210, "postgres", "/usr/lib/postgresql/15/bin/postgres", "TCP", 5432, "127.0.0.1", "127.0.0.1:5432", "LISTEN"},
        {733, "avahi-daemon", "", "UDP", 5353, "*", "*:5353", "BOUND"},
        {6020, "python3", "/usr/bin/python3.11", "TCP", 8080, "*", "*:8080", "LISTEN"},
        {1804, "cupsd", "/usr/sbin/cupsd", "TCP", 631, "[::1]", "[::1]:631", "LISTEN"},
    };
}

std::vector<FileLockOwnerEntry> fixtureOwners(const std::string& held) {
    return {
        {4120, "node", "/usr/bin/node", "23r", held},
        {5311, "tail", "/usr/bin/tail", "3r", held},
        {6020, "bash", "", "cwd", held},
    };
}

// A screen with everything it draws from: the fake services, the virtual clock and the view model.
// The screen goes first, so nothing of it outlives the view model it reads.
class FixtureScreen : public ZorvGroundBackground {
public:
    FixtureScreen()
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        fake_->nextSnapshot.timestamp = fake_->clock;
    }

    ~FixtureScreen() override { delete screen_; }

protected:
    app::KillStudioViewModel& makeViewModel() {
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        return *viewModel_;
    }

    void place(QWidget* screen) {
        screen_ = screen;
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen_);
    }

    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    QWidget* screen_ = nullptr;
};

class PortsAndLocksScreen final : public FixtureScreen {
public:
    explicit PortsAndLocksScreen(bool narrow) {
        const std::string home = app::currentHomePath();
        fake_->ports = fixturePorts(home);
        const std::string held = home + "/Documents/quarterly-report.ods";
        fake_->lockOwners = fixtureOwners(held);
        auto& viewModel = makeViewModel();
        viewModel.refreshListeningPorts();
        viewModel.scanLocks(held);
        executor_.runUntilIdle();
        place(new app::PortsAndLocksView(viewModel, this));
        resize(narrow ? 660 : 1020, 700);
    }
};

} // namespace

std::unique_ptr<QWidget> makePortsAndLocksScreen(bool narrow) {
    return std::make_unique<PortsAndLocksScreen>(narrow);
}

} // namespace zorv::testing
