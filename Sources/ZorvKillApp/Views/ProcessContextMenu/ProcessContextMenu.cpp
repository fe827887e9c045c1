#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"

#include <QAction>
#include <QMenu>
#include <algorithm>

namespace zorv::app {

namespace {

bool isAutoFreezeRuleFor(const KillStudioViewModel& viewModel, const ProcessEntry& process) {
    const auto& rules = viewModel.autoFreezeRules.get();
    return std::any_of(rules.begin(), rules.end(), [&process](const AutoFreezeAppRule& rule) {
        return rule.isEnabled && rule.matches(process.bundleIdentifier, process.name);
    });
}

bool isFrozenByRAMApp(const KillStudioViewModel& viewModel, const ProcessEntry& process) {
    const auto& frozen = viewModel.virtualMemorySummary.get().frozenPIDs;
    return std::find(frozen.begin(), frozen.end(), process.pid) != frozen.end();
}

bool isAvailable(const ZorvSuiteAppEnvironment& suite, ZorvSuiteApp app) {
    return suite.isCLIAvailable(app) || suite.isInstalled(app);
}

std::optional<KillAction> requestedKill(ProcessMenuCommand command) {
    switch (command) {
    case ProcessMenuCommand::forceKill:
        return KillAction::forceKill;
    case ProcessMenuCommand::killTree:
        return KillAction::killTree;
    case ProcessMenuCommand::killAndRelaunch:
        return KillAction::killAndRelaunch;
    case ProcessMenuCommand::repairAndRelaunch:
        return KillAction::repairResetStateAndRelaunch;
    case ProcessMenuCommand::gracefulQuit:
        return KillAction::gracefulQuit;
    case ProcessMenuCommand::adminForceKill:
        return KillAction::adminForceKill;
    default:
        return std::nullopt;
    }
}

std::optional<KillAction> performedControl(ProcessMenuCommand command) {
    switch (command) {
    case ProcessMenuCommand::resume:
        return KillAction::resume;
    case ProcessMenuCommand::suspend:
        return KillAction::suspend;
    case ProcessMenuCommand::throttleLowPriority:
        return KillAction::throttleLowPriority;
    case ProcessMenuCommand::restoreNormalPriority:
        return KillAction::restoreNormalPriority;
    default:
        return std::nullopt;
    }
}

// The reveal, copy and navigation commands; false for a command that is not one of them.
bool runPlainCommand(KillStudioViewModel& viewModel, const ProcessEntry& process, const ProcessMenuEntry& entry) {
    switch (entry.command) {
    case ProcessMenuCommand::revealInFinder:
        viewModel.revealInFinder(process);
        return true;
    case ProcessMenuCommand::copyPath:
        viewModel.copyPath(entry.path);
        return true;
    case ProcessMenuCommand::openFolderInTerminal:
        viewModel.openFolderInTerminal(entry.path);
        return true;
    case ProcessMenuCommand::copyCommandLine:
        viewModel.copyCommandLine(process);
        return true;
    case ProcessMenuCommand::copyPID:
        viewModel.copyPID(process);
        return true;
    case ProcessMenuCommand::jumpToParent:
        viewModel.jumpToProcess(process.ppid);
        return true;
    case ProcessMenuCommand::toggleGuard:
        viewModel.toggleGuard(process);
        return true;
    default:
        return false;
    }
}

} // namespace

ProcessMenuContext processMenuContext(const KillStudioViewModel& viewModel, const ProcessEntry& process,
                                      const ZorvSuiteAppEnvironment& suite) {
    ProcessMenuContext context;
    context.language = viewModel.language.get();
    context.isGuarded = viewModel.isGuarded(process);
    context.isAutoFreezeEnabled = isAutoFreezeRuleFor(viewModel, process);
    context.isFrozenByZorvRAM = isFrozenByRAMApp(viewModel, process);
    context.isZorvRAMAvailable = isAvailable(suite, ZorvSuiteApp::zorvRAM);
    context.isZorvWallAvailable = isAvailable(suite, ZorvSuiteApp::zorvWall);
    context.isZorvFinderInstalled = suite.isInstalled(ZorvSuiteApp::zorvFinder);
    return context;
}

bool isProcessMenuCommandRoutable(ProcessMenuCommand command) {
    switch (command) {
    // The view model has no operation for these hand-offs yet.
    case ProcessMenuCommand::toggleAutoFreeze:
    case ProcessMenuCommand::freezeInZorvRAM:
    case ProcessMenuCommand::thawAllInZorvRAM:
    case ProcessMenuCommand::blockInZorvWall:
    case ProcessMenuCommand::revealInZorvFinder:
        return false;
    default:
        return true;
    }
}

void runProcessMenuEntry(KillStudioViewModel& viewModel, const ProcessEntry& process, const ProcessMenuEntry& entry,
                         const std::function<void()>& onActionCompleted) {
    if (entry.isDivider || !entry.enabled || !isProcessMenuCommandRoutable(entry.command)) {
        return;
    }
    if (const auto kill = requestedKill(entry.command)) {
        viewModel.requestAction(*kill, process, false);
    } else if (const auto control = performedControl(entry.command)) {
        viewModel.performAction(*control, process, false);
    } else if (!runPlainCommand(viewModel, process, entry)) {
        return;
    }
    if (entry.callsCompletion && onActionCompleted) {
        onActionCompleted();
    }
}

QMenu* makeProcessContextMenu(KillStudioViewModel& viewModel, const ProcessEntry& process, QWidget* parent,
                              std::function<void()> onActionCompleted) {
    auto* menu = new QMenu(parent);
    const ProcessMenuContext context = processMenuContext(viewModel, process, *ZorvSuiteAppEnvironment::standard());
    for (const ProcessMenuEntry& entry : buildProcessMenu(process, context)) {
        if (entry.isDivider) {
            menu->addSeparator();
            continue;
        }
        if (!isProcessMenuCommandRoutable(entry.command)) {
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(entry.title));
        action->setEnabled(entry.enabled);
        action->setObjectName(QString::fromStdString(entry.icon));
        QObject::connect(action, &QAction::triggered, menu, [&viewModel, process, entry, onActionCompleted]() {
            runProcessMenuEntry(viewModel, process, entry, onActionCompleted);
        });
    }
    return menu;
}

} // namespace zorv::app
