/*
 * Fills a real tray menu from sample processes and shows still pictures of it, the main menu first
 * and its submenus to the right. The data goes from the fake services through the view model to
 * the delegate, which fills the menu. That has to happen in this order, because the pictures are
 * taken once, in the constructor, and do not follow later changes.
 */
#include "Renders/TrayMenuSheet.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Support/FakeKillStudioServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"
#include "ZorvKillApp/Views/AppDelegate/ZorvKillTrayIcon.hpp"
#include "ZorvKit/Design/ZorvGroundBackground.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace zorv::testing {
namespace {

// An application that is never asked anything while the menu is drawn.
struct QuietHost final : app::ZorvKillAppDelegate::Host {
    // Reports that no command is waiting.
    std::optional<ZorvSuiteCommandEnvelope> peekPendingCommand(double) override { return std::nullopt; }
    // Drops the callback, so work the delegate wants done later through its host never runs.
    void after(std::chrono::milliseconds, std::function<void()>) override {}
    void activateApplication() override {}
    QWidget* studioWindow() override { return nullptr; }
    void bringStudioWindowToFront() override {}
    void postReopenStudioWindow() override {}
    void resumeAllFrozenProcesses(app::KillStudioViewModel&) override {}
    void restoreActiveFocusSession(app::KillStudioViewModel&) override {}
    void flushUsageHistory(app::KillStudioViewModel&) override {}
    void clearLiveStatus() override {}
    // Answers no, so a force kill is never confirmed through this host.
    bool confirmForceKill(const std::vector<std::filesystem::path>&, ZorvLanguage) override { return false; }
};

// Shares its name with the namespace `app`, but a name before `::` is never looked up as a
// function, so `app::KillStudioViewModel` still means the namespace.
ProcessEntry app(std::int32_t pid, std::string name, ProcessHealthState health) {
    ProcessEntry process;
    process.pid = pid;
    process.ppid = 1;
    process.name = std::move(name);
    process.userName = "ada";
    process.isOwnedByCurrentUser = true;
    process.kind = ProcessKind::regularApp;
    process.healthState = health;
    // Reads `process.name`, as the parameter `name` has been moved from by now. "editor" gives
    // `/usr/bin/editor` and `/usr/share/applications/editor.desktop`.
    process.executablePath = "/usr/bin/" + process.name;
    process.bundlePath = "/usr/share/applications/" + process.name + ".desktop";
    return process;
}

class TrayMenuSheet final : public ZorvGroundBackground {
public:
    TrayMenuSheet()
        : ZorvGroundBackground(ZorvProductPalette::deepCrimson),
          store_(std::make_shared<KillHistoryAndGuardStore>(folder_ / "state.json")) {
        // Takes the fake clock's own time, so the snapshot has no age by that clock. The snapshot
        // has to be complete before the view model is made and its work runs.
        fake_->nextSnapshot.timestamp = fake_->clock;
        fake_->nextSnapshot.processes = {app(4120, "editor", ProcessHealthState::notResponding),
                                         app(5311, "build-helper", ProcessHealthState::zombie),
                                         app(2210, "browser", ProcessHealthState::healthy),
                                         app(1804, "terminal", ProcessHealthState::healthy),
                                         app(6020, "player", ProcessHealthState::stopped),
                                         app(7001, "mail", ProcessHealthState::healthy)};
        viewModel_ = std::make_unique<app::KillStudioViewModel>(store_, fake_, executor_);
        // Runs the queued work here and now, so the menu is filled from a settled state and not
        // from one still loading.
        executor_.runUntilIdle();
        viewModel_->setLanguage(ZorvLanguage::current());
        delegate_.setViewModel(viewModel_.get());
        delegate_.fillDockMenu(menu_);
        app::ZorvKillTrayIcon::appendWindowEntries(menu_, {}, {});

        auto* layout = new QHBoxLayout(this);
        layout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->setSpacing(8);
        layout->addWidget(picture(menu_), 0, Qt::AlignTop);
        for (QAction* action : menu_.actions()) {
            // Null for a plain entry, so only entries that open a submenu add a picture.
            if (QMenu* submenu = action->menu()) {
                layout->addWidget(picture(*submenu), 0, Qt::AlignTop);
            }
        }
        resize(900, 360);
    }

private:
    QLabel* picture(QMenu& menu) {
        // The menu is never shown on screen, so it has to be brought to its proper size before
        // `grab` draws it into a pixmap.
        menu.adjustSize();
        auto* label = new QLabel(this);
        label->setPixmap(menu.grab());
        return label;
    }

    // The order of these members matters. They are destroyed from the bottom up, so the delegate
    // goes before the host and the view model it uses, and the folder goes after the store whose
    // file lies in it.
    TemporaryFolder folder_;
    std::shared_ptr<KillHistoryAndGuardStore> store_;
    std::shared_ptr<FakeKillStudioServices> fake_ = std::make_shared<FakeKillStudioServices>();
    ManualAppExecutor executor_;
    std::unique_ptr<app::KillStudioViewModel> viewModel_;
    QuietHost host_;
    app::ZorvKillAppDelegate delegate_{host_};
    QMenu menu_;
};

} // namespace

std::unique_ptr<QWidget> makeTrayMenuSheet() {
    return std::make_unique<TrayMenuSheet>();
}

} // namespace zorv::testing
