#include "ZorvKillApp/Views/AppDelegate/ZorvKillAppDelegate.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"

#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace zorv::app {

ZorvKillAppDelegate::ZorvKillAppDelegate(Host& host, QObject* parent) : QObject(parent), host_(host) {}

ZorvKillAppDelegate::~ZorvKillAppDelegate() {
    removeWindowVisibilityObservers();
}

void ZorvKillAppDelegate::setViewModel(KillStudioViewModel* viewModel) {
    disconnect(snapshotWatch_);
    viewModel_ = viewModel;
    if (viewModel == nullptr) {
        return;
    }
    // Whether other windows cover the studio window is looked at again with each pass's result, in the
    // same wakeup, rather than on a timer of its own.
    snapshotWatch_ =
        connect(viewModel, &KillStudioViewModel::propertyChanged, this, [this](KillStudioProperty property) {
            if (property == KillStudioProperty::snapshot && watching_) {
                syncStudioWindowVisibility();
            }
        });
}

// MARK: launch

void ZorvKillAppDelegate::applicationDidFinishLaunching() {
    registerWindowVisibilityObservers();
    watching_ = true;
    // A peek leaves the command for the view model's listener, which serves it.
    const auto pending = host_.peekPendingCommand(pendingCommandMaxAgeSeconds);
    const bool overlayLaunch =
        pending && executionStyle(pending->kind) == ZorvSuiteCommandExecutionStyle::overlayOrMiniUI;
    QPointer<ZorvKillAppDelegate> self(this);
    host_.after(launchDecisionDelay, [self, overlayLaunch] {
        if (self) {
            self->launchDecision(overlayLaunch);
        }
    });
}

void ZorvKillAppDelegate::launchDecision(bool overlayLaunch) {
    if (overlayLaunch) {
        // The sibling asked for the crosshair or the panel: the studio window stays out of the way.
        if (QWidget* studio = host_.studioWindow()) {
            studio->hide();
        }
        // Set directly, not through `setStudioWindowVisible`: no refresh is started for it.
        if (viewModel_ && viewModel_->isStudioWindowVisible()) {
            viewModel_->isStudioWindowVisible.set(false);
        }
        return;
    }
    host_.activateApplication();
    host_.bringStudioWindowToFront();
    syncStudioWindowVisibility();
}

// MARK: studio window visibility

void ZorvKillAppDelegate::registerWindowVisibilityObservers() {
    removeWindowVisibilityObservers();
    QWidget* studio = host_.studioWindow();
    if (studio == nullptr) {
        return;
    }
    studio->installEventFilter(this);
    windowObservers_.emplace_back(studio);
    // Being covered or uncovered reaches the native window only, as an expose.
    studio->winId();
    if (QWindow* window = studio->windowHandle()) {
        window->installEventFilter(this);
        windowObservers_.emplace_back(window);
    }
}

void ZorvKillAppDelegate::removeWindowVisibilityObservers() {
    for (const auto& observed : windowObservers_) {
        if (observed) {
            observed->removeEventFilter(this);
        }
    }
    windowObservers_.clear();
}

bool ZorvKillAppDelegate::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::Expose: {
        // Checked once the change has finished, not inside it.
        QPointer<ZorvKillAppDelegate> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) {
                self->syncStudioWindowVisibility();
            }
        });
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ZorvKillAppDelegate::syncStudioWindowVisibility() {
    if (!viewModel_) {
        return;
    }
    QWidget* studio = host_.studioWindow();
    const bool onScreen = studio != nullptr && studio->isVisible() && !studio->isMinimized() &&
                          studio->windowHandle() != nullptr && studio->windowHandle()->isExposed();
    viewModel_->setStudioWindowVisible(onScreen);
    // A covered window keeps its screens (it may be uncovered any moment) but refreshes like a hidden one.
    const bool covered = onScreen && host_.isStudioWindowCovered();
    viewModel_->setStudioWindowCovered(covered);
    if (covered) {
        scheduleCoverRecheck();
    }
}

void ZorvKillAppDelegate::scheduleCoverRecheck() {
    if (coverRecheckPending_ || !watching_) {
        return;
    }
    coverRecheckPending_ = true;
    QPointer<ZorvKillAppDelegate> self(this);
    host_.after(coverCheckInterval, [self] {
        if (!self) {
            return;
        }
        self->coverRecheckPending_ = false;
        if (self->watching_) {
            self->syncStudioWindowVisibility();
        }
    });
}

// MARK: reopen and quit

bool ZorvKillAppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    host_.activateApplication();
    if (hasVisibleWindows) {
        host_.bringStudioWindowToFront();
    } else {
        host_.postReopenStudioWindow();
    }
    if (viewModel_) {
        viewModel_->setStudioWindowVisible(true);
    }
    return true;
}

void ZorvKillAppDelegate::applicationWillTerminate() {
    removeWindowVisibilityObservers();
    watching_ = false;
    // Each step looks the view model up again: a step may outlive it.
    if (viewModel_) {
        host_.resumeAllFrozenProcesses(*viewModel_);
    }
    if (viewModel_) {
        host_.restoreActiveFocusSession(*viewModel_);
    }
    if (viewModel_) {
        host_.flushUsageHistory(*viewModel_);
    }
    host_.clearLiveStatus();
}

// MARK: tray menu

std::optional<ZorvKillDockMenuModel> ZorvKillAppDelegate::dockMenuModel() const {
    if (!viewModel_) {
        return std::nullopt;
    }
    // The snapshot may be a while old while the window is hidden: only processes still running as
    // listed are offered.
    return makeDockMenuModel(viewModel_->stillRunning(viewModel_->problematicProcesses()),
                             viewModel_->stillRunning(viewModel_->runningAppsForQuickAccess()), viewModel_->language());
}

bool ZorvKillAppDelegate::fillDockMenu(QMenu& menu) {
    menu.clear();
    const auto model = dockMenuModel();
    if (!model) {
        return false;
    }
    menu.setTitle(QString::fromStdString(model->title));
    QPointer<ZorvKillAppDelegate> self(this);
    std::function<void(QMenu&, const std::vector<ZorvKillDockMenuItem>&)> add =
        [&](QMenu& into, const std::vector<ZorvKillDockMenuItem>& items) {
            using Kind = ZorvKillDockMenuItem::Kind;
            using Command = ZorvKillDockMenuItem::Command;
            for (const auto& item : items) {
                // A menu reads "&" as the mark of a shortcut letter; process names and titles mean it as text.
                const QString title = QString::fromStdString(item.title).replace('&', QStringLiteral("&&"));
                switch (item.kind) {
                case Kind::separator:
                    into.addSeparator();
                    break;
                case Kind::header:
                    into.addAction(title)->setEnabled(false);
                    break;
                case Kind::submenu:
                    add(*into.addMenu(title), item.children);
                    break;
                case Kind::action: {
                    QAction* action = into.addAction(title);
                    action->setData(QVariant::fromValue<qlonglong>(item.tag));
                    const Command command = item.command;
                    const std::uint64_t startTime = item.startTime;
                    const std::string name = item.processName;
                    connect(action, &QAction::triggered, this, [self, command, action, startTime, name] {
                        if (!self) {
                            return;
                        }
                        if (command == Command::quickKillPanel) {
                            self->handleDockQuickHUD();
                        } else if (command == Command::crosshair) {
                            self->handleDockCrosshair();
                        } else if (command == Command::killProcess) {
                            self->handleDockKillProcess(action->data().toLongLong(), startTime, name);
                        }
                    });
                    break;
                }
                }
            }
        };
    add(menu, model->items);
    return true;
}

void ZorvKillAppDelegate::handleDockQuickHUD() {
    if (viewModel_) {
        viewModel_->toggleQuickKillHUD();
    }
}

void ZorvKillAppDelegate::handleDockCrosshair() {
    if (viewModel_) {
        viewModel_->toggleCrosshairTargeting();
    }
}

void ZorvKillAppDelegate::handleDockKillProcess(std::int64_t tag, std::uint64_t startTime, const std::string& name) {
    if (tag < 2 || tag > INT32_MAX || !viewModel_) {
        return;
    }
    // The tree, as the menu says; protection, the kill log and the toast are those of any kill by id.
    viewModel_->killByPID({static_cast<std::int32_t>(tag), startTime, name}, KillAction::killTree);
}

// MARK: file-manager services

std::vector<std::filesystem::path> ZorvKillAppDelegate::extractFileURLs(const std::vector<std::string>& uris) {
    std::vector<std::filesystem::path> paths;
    for (const auto& uri : uris) {
        const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) {
            return {};
        }
        paths.emplace_back(url.toLocalFile().toStdString());
    }
    return paths;
}

void ZorvKillAppDelegate::forceKillSelectedApps(const std::vector<std::string>& uris) {
    const auto paths = extractFileURLs(uris);
    if (paths.empty() || !viewModel_) {
        return;
    }
    // A request from the bus is a kill like any other: with confirmation on, the user says so first.
    if (viewModel_->settings().confirmBeforeKill) {
        // The question waits for the user while the app goes on: this delegate or its view model may be
        // gone by the answer.
        const QPointer<ZorvKillAppDelegate> self(this);
        const bool confirmed = host_.confirmForceKill(paths, viewModel_->language());
        if (!self || !viewModel_ || !confirmed) {
            return;
        }
    }
    viewModel_->handleFinderForceKillService(paths);
}

void ZorvKillAppDelegate::killProcessesLockingFiles(const std::vector<std::string>& uris,
                                                    const std::vector<platform::SeenProcess>& requester) {
    const auto paths = extractFileURLs(uris);
    if (paths.empty() || !viewModel_) {
        return;
    }
    viewModel_->handleFinderUnlockFileService(paths, requester);
}

bool ZorvKillAppDelegate::namesAnApp(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return false;
    }
    if (path.extension() == ".desktop") {
        return true;
    }
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

void ZorvKillAppDelegate::openFilesInUnlockPanel(const std::vector<std::string>& uris) {
    auto paths = extractFileURLs(uris);
    if (paths.empty() || !viewModel_) {
        return;
    }
    // "Open With" on an app's desktop entry or a program is the force-kill service for that app; any
    // other file or folder goes to the lock scanner.
    std::vector<std::filesystem::path> apps;
    std::erase_if(paths, [&apps](const std::filesystem::path& path) {
        if (!namesAnApp(path)) {
            return false;
        }
        apps.push_back(path);
        return true;
    });
    // Offered, not done at once: opening a file should never end an app without the user saying so.
    if (!apps.empty()) {
        const QPointer<ZorvKillAppDelegate> self(this);
        const bool confirmed = host_.confirmForceKill(apps, viewModel_->language());
        if (!self || !viewModel_) {
            return;
        }
        if (confirmed) {
            viewModel_->handleFinderForceKillService(apps);
        }
    }
    if (paths.empty()) {
        return;
    }
    viewModel_->selectedTab.set(KillSidebarTab::portsAndLocks);
    viewModel_->scanLocks(paths.front().string());
    QWidget* studio = host_.studioWindow();
    if (studio != nullptr && studio->isVisible()) {
        host_.bringStudioWindowToFront();
    } else {
        host_.postReopenStudioWindow();
    }
}

void ZorvKillAppDelegate::handleFileRequest(const std::string& method, const std::vector<std::string>& uris,
                                            const std::vector<platform::SeenProcess>& requester) {
    if (method == "ForceKillApps") {
        forceKillSelectedApps(uris);
    } else if (method == "KillProcessesLockingFiles") {
        killProcessesLockingFiles(uris, requester);
    } else if (method == "OpenFiles") {
        openFilesInUnlockPanel(uris);
    }
}

} // namespace zorv::app
