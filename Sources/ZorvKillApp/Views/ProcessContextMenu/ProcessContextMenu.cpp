/*
 * Builds the context menu of a process and carries out the chosen entry through the view model.
 * The state needed is gathered into a context, the menu model turns that into entries, and each
 * entry becomes a `QAction` that holds its own copy of the process and entry. On a click,
 * `runProcessMenuEntry` tries the groups of commands in turn: kills, process controls, hand-offs,
 * then plain commands. The view model is held by reference and must outlive the menu.
 */
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessContextMenu.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ProcessContextMenu/ProcessSymbols.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKit/Design/ZorvQtColor.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"

#include <QAction>
#include <QMenu>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace zorv::app {

namespace {

// Either the command-line tool or the installed app is enough for a hand-off.
bool isAvailable(const ZorvSuiteAppEnvironment& suite, ZorvSuiteApp app) {
    return suite.isCLIAvailable(app) || suite.isInstalled(app);
}

// Maps the commands that end a process to their action. An empty result means "not a kill" and
// lets the caller try the next group, so a new kill command has to be added here to go through
// `requestAction`.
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

// The counterpart for commands that leave the process alive. No command is in both switches; one
// that were would be taken as a kill, since that lookup runs first.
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
    case ProcessMenuCommand::revealInZorvFinder:
        viewModel.revealPathInZorvFinder(entry.path);
        return true;
    default:
        return false;
    }
}

// The auto-freeze toggle and the hand-offs to the sibling apps; false for any other command.
bool runHandOff(KillStudioViewModel& viewModel, const ProcessEntry& process, ProcessMenuCommand command) {
    switch (command) {
    case ProcessMenuCommand::toggleAutoFreeze:
        viewModel.toggleAutoFreeze(process);
        return true;
    case ProcessMenuCommand::freezeInZorvRAM:
        viewModel.freezeProcessInZorvRAM(process);
        return true;
    case ProcessMenuCommand::thawAllInZorvRAM:
        viewModel.thawAllInZorvRAM();
        return true;
    case ProcessMenuCommand::blockInZorvWall:
        viewModel.blockProcessInZorvWall(process);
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
    context.isAutoFreezeEnabled = viewModel.isAutoFreezeEnabled(process);
    context.isFrozenByZorvRAM = viewModel.isFrozenByZorvRAM(process);
    context.isZorvRAMAvailable = isAvailable(suite, ZorvSuiteApp::zorvRAM);
    context.isZorvWallAvailable = isAvailable(suite, ZorvSuiteApp::zorvWall);
    // Needs the app itself: unlike the two above, a command-line tool alone does not count here.
    context.isZorvFinderInstalled = suite.isInstalled(ZorvSuiteApp::zorvFinder);
    return context;
}

void runProcessMenuEntry(KillStudioViewModel& viewModel, const ProcessEntry& process, const ProcessMenuEntry& entry,
                         const std::function<void()>& onActionCompleted) {
    // A disabled `QAction` does not trigger, so this check serves callers that pass an entry
    // directly.
    if (entry.isDivider || !entry.enabled) {
        return;
    }
    if (const auto kill = requestedKill(entry.command)) {
        viewModel.requestAction(*kill, process, false);
    } else if (const auto control = performedControl(entry.command)) {
        // Reached when the command is not a kill. Suspending, for example, gives no value from
        // `requestedKill` and `KillAction::suspend` from `performedControl`, and so runs without
        // passing through `requestAction`.
        viewModel.performAction(*control, process, false);
    } else if (!runHandOff(viewModel, process, entry.command) && !runPlainCommand(viewModel, process, entry)) {
        // Both helpers returned false, so nothing was done and the completion must not run. When
        // the hand-off took the command, `&&` stops before the plain commands are tried.
        return;
    }
    // Runs as soon as the view model's call returns and looks at no result, so it does not show
    // that the action succeeded.
    if (entry.callsCompletion && onActionCompleted) {
        onActionCompleted();
    }
}

QMenu* makeProcessContextMenu(KillStudioViewModel& viewModel, const ProcessEntry& process, QWidget* parent,
                              std::function<void()> onActionCompleted) {
    auto* menu = new ProcessActionMenu(parent);
    // A snapshot: guard, freeze and availability are read once here, and an open menu does not
    // follow later changes. Build a new menu each time it is opened.
    const ProcessMenuContext context = processMenuContext(viewModel, process, *ZorvSuiteAppEnvironment::standard());
    for (const ProcessMenuEntry& entry : buildProcessMenu(process, context)) {
        if (entry.isDivider) {
            menu->addSeparator();
            continue;
        }
        // Symbols take the menu's own text colour, so they show on a light menu and a dark one alike.
        const QColor ink =
            entry.destructive ? toQColor(ZorvGlassTokens::danger) : menu->palette().color(QPalette::Text);
        // An ampersand in a title is shown, not taken as a keyboard mnemonic.
        QAction* action =
            menu->addAction(processSymbolIcon(entry.icon, ink), QString::fromStdString(entry.title).replace("&", "&&"));
        action->setEnabled(entry.enabled);
        // The icon's name does not change with the language, as the title does.
        action->setObjectName(QString::fromStdString(entry.icon));
        // `initStyleOption` reads this same property when the item is drawn; without it a
        // destructive item would have a red symbol but ordinary text.
        action->setProperty(ProcessActionMenu::destructiveProperty, entry.destructive);
        // Process and entry are copied because the entry list is gone once this function returns,
        // long before a click. With `menu` as the context object, the connection ends with the
        // menu.
        QObject::connect(action, &QAction::triggered, menu, [&viewModel, process, entry, onActionCompleted]() {
            runProcessMenuEntry(viewModel, process, entry, onActionCompleted);
        });
    }
    // The menu opens under the pointer: an item is chosen only once it has been there for the settle time.
    (new screen::PressGuard(*menu, [&viewModel] { return viewModel.now(); }))->watchDrawn(*menu, [menu] {
        // Built anew at each call, so the rectangles match the menu's present layout. Separators
        // are left out, as they cannot be chosen.
        std::vector<screen::DrawnControl> items;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator()) {
                items.push_back({action->text().toStdString(), menu->actionGeometry(action)});
            }
        }
        return items;
    });
    return menu;
}

ProcessActionMenu::ProcessActionMenu(QWidget* parent) : QMenu(parent) {}

void ProcessActionMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
    // The base class fills in the palette, so it must run before the colours are replaced. The
    // changes go to this item's option alone, not to the menu's palette.
    QMenu::initStyleOption(option, action);
    if (action && action->property(destructiveProperty).toBool()) {
        // The destructive role: the item's text in the danger colour, also while it is highlighted.
        const QColor danger = toQColor(ZorvGlassTokens::danger);
        // The disabled group is left out, so a destructive item that is switched off keeps the
        // usual dimmed text. The highlighted text is made 30% brighter to stand out on the
        // selection.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            option->palette.setColor(group, QPalette::Text, danger);
            option->palette.setColor(group, QPalette::WindowText, danger);
            option->palette.setColor(group, QPalette::ButtonText, danger);
            option->palette.setColor(group, QPalette::HighlightedText, danger.lighter(130));
        }
    }
}

} // namespace zorv::app
