#pragma once

#include "ZorvKillApp/Views/AppDelegate/ZorvKillDockMenuModel.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvSuiteCommandEnvelope.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace zorv::app {

class KillStudioViewModel;

// What belongs to the application rather than to a window: the launch (the studio window comes
// forward unless a sibling app asked for an overlay or the quick-kill panel), the studio window's
// visibility as the view model's polling sees it, a reopen (a second start), the tray icon's menu, the
// file-manager services and the orderly quit. Closing the last window does not quit. GUI thread only.
class ZorvKillAppDelegate final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds launchDecisionDelay{100};
    static constexpr double pendingCommandMaxAgeSeconds = 25;
    // How often a covered studio window is checked for being uncovered: under a compositing window
    // manager an uncovering does not expose it. An uncovered one is checked at each refresh instead.
    static constexpr std::chrono::milliseconds coverCheckInterval{2000};

    // The application around the delegate. The app gives the real one; tests give fakes.
    class Host {
    public:
        virtual ~Host() = default;
        // The command waiting for this app, looked at and left for the command listener; none when
        // missing, unreadable, for another app or further than `maxAgeSeconds` from now.
        virtual std::optional<ZorvSuiteCommandEnvelope> peekPendingCommand(double maxAgeSeconds) = 0;
        virtual void after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
        virtual void activateApplication() = 0;
        // The studio window, found by kind; none when the app has only panels.
        virtual QWidget* studioWindow() = 0;
        // Whether other windows hide all of the shown studio window; false when that cannot be told.
        virtual bool isStudioWindowCovered() { return false; }
        virtual void bringStudioWindowToFront() = 0;
        // Asks the app entry to open the studio window again (`zorvReopenStudioWindow`).
        virtual void postReopenStudioWindow() = 0;
        // The quit's steps, in the order the delegate calls them.
        virtual void resumeAllFrozenProcesses(KillStudioViewModel& viewModel) = 0;
        virtual void restoreActiveFocusSession(KillStudioViewModel& viewModel) = 0;
        virtual void flushUsageHistory(KillStudioViewModel& viewModel) = 0;
        virtual void clearLiveStatus() = 0;
        // Asks the user (a modal question) whether to force-kill the running processes of the apps named
        // by these files; true when the user agreed.
        virtual bool confirmForceKill(const std::vector<std::filesystem::path>& apps, ZorvLanguage language) = 0;
    };

    explicit ZorvKillAppDelegate(Host& host, QObject* parent = nullptr);
    ~ZorvKillAppDelegate() override;

    // Set by the app entry once the studio's content exists; every step that needs it does nothing
    // without it.
    void setViewModel(KillStudioViewModel* viewModel);

    // Watches the studio window, then decides 0.1 s later whether it comes forward: not when the
    // pending command is one for an overlay or a mini panel.
    void applicationDidFinishLaunching();
    // A second start or a click on the app's launcher: fronts the studio window, or asks for it again
    // when none is visible; the view model hears it is visible. Always handled.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Stops watching, continues every auto-frozen app, restores the focus session, writes the usage
    // history and clears the live-status file (that last step even without a view model).
    void applicationWillTerminate();

    // The tray menu's model, none without a view model.
    std::optional<ZorvKillDockMenuModel> dockMenuModel() const;
    // Fills `menu` from the model (emptied first); false, leaving it empty, without a view model.
    bool fillDockMenu(QMenu& menu);

    void handleDockQuickHUD();
    void handleDockCrosshair();
    // Kills the tree of the process the item names; a tag below 2 does nothing. With the start time the
    // menu saw, a process that took over the id since the menu opened is left alone, and the message
    // says that `name` (the name the menu showed) has exited.
    void handleDockKillProcess(std::int64_t tag, std::uint64_t startTime, const std::string& name = {});

    // The file-manager services: the selected items arrive as URIs; only file URIs count, and one of
    // another kind makes the whole request empty.
    void forceKillSelectedApps(const std::vector<std::string>& uris);
    // `requester`: the program that asked, with what started it (see `SingleInstance::FileHandler`);
    // none of them is ended.
    void killProcessesLockingFiles(const std::vector<std::string>& uris,
                                   const std::vector<platform::SeenProcess>& requester = {});
    static std::vector<std::filesystem::path> extractFileURLs(const std::vector<std::string>& uris);
    // Files opened with the app (its desktop entry takes them): desktop entries and programs go to the
    // force-kill service; of the others the first goes to the unlock panel, which lists what holds it
    // open, and the studio window comes forward on the ports and locks tab.
    void openFilesInUnlockPanel(const std::vector<std::string>& uris);
    // Whether a file opened with the app names an app to force-kill: a desktop entry, or a regular file
    // anyone may run.
    static bool namesAnApp(const std::filesystem::path& path);
    // A request that reached the app's bus name (or its command line): "ForceKillApps",
    // "KillProcessesLockingFiles" or "OpenFiles" with file URIs; any other method does nothing.
    void handleFileRequest(const std::string& method, const std::vector<std::string>& uris,
                           const std::vector<platform::SeenProcess>& requester = {});

    // Tells the view model whether the studio window is on screen (shown and not minimised) and, while
    // it is, whether other windows cover all of it. Checked again whenever the window is shown, hidden,
    // exposed or activated and at each new snapshot (other windows move without telling it); while it is
    // covered, also every `coverCheckInterval` through the host, as nothing else wakes the app then.
    void syncStudioWindowVisibility();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerWindowVisibilityObservers();
    void removeWindowVisibilityObservers();
    void launchDecision(bool overlayLaunch);
    void scheduleCoverRecheck();

    Host& host_;
    QPointer<KillStudioViewModel> viewModel_;
    std::vector<QPointer<QObject>> windowObservers_; // the objects this delegate filters events of
    QMetaObject::Connection snapshotWatch_;          // the view model's new snapshots, while one is set
    bool watching_ = false;                          // from the launch until the quit
    bool coverRecheckPending_ = false;               // a recheck of a covered window is asked for
};

} // namespace zorv::app
