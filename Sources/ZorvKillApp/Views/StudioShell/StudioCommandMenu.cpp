/*
 * Builds a menu whose entries hold closures over the view model, so titles, enabled states and
 * actions read its state when called, not when the menu is built. The closures keep a plain
 * reference, so the view model must outlive the menu. The refresh callback is the exception: it
 * checks that the view model still exists before using it.
 */
#include "ZorvKillApp/Views/StudioShell/StudioCommandMenu.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellOperations.hpp"

#include <QObject>
#include <QPointer>

namespace zorv::app {

namespace {

// Keeps en and tr as bare pointers, so pass string literals or other text that outlives the menu.
ZorvTextProvider title(KillStudioViewModel& viewModel, const char* en, const char* tr) {
    return [&viewModel, en, tr] { return viewModel.t(en, tr); };
}

// Both kill items share one key, so only their modifiers tell them apart: command for the process,
// command with shift for its tree.
ZorvMenuElement killItem(KillStudioViewModel& viewModel, KillAction action, const char* en, const char* tr,
                         std::uint32_t modifiers) {
    return ZorvMenuElement::item(
        title(viewModel, en, tr), "\x7f", modifiers, [&viewModel] { return viewModel.selectedProcess().has_value(); },
        {}, true,
        [&viewModel, action] {
            // The selection is read again here because it may have gone since the item was
            // enabled; with none, nothing happens.
            if (const auto process = viewModel.selectedProcess()) {
                viewModel.requestAction(action, *process, false);
            }
        });
}

} // namespace

void runStudioRefreshCommand(KillStudioViewModel& viewModel) {
    // Becomes null when the view model is destroyed, so a late callback returns before touching
    // the captured reference.
    QPointer<QObject> alive(&viewModel);
    viewModel.refreshNow([alive, &viewModel] {
        if (!alive) {
            return;
        }
        // The tab is read once the refresh calls back: after a switch from analytics to startup
        // meanwhile, the startup items are refreshed.
        switch (viewModel.selectedTab()) {
        case KillSidebarTab::startup:
            viewModel.refreshStartupItems(false);
            break;
        case KillSidebarTab::portsAndLocks:
            viewModel.refreshListeningPorts();
            break;
        case KillSidebarTab::analytics24h:
            viewModel.rebuildAnalyticsReport();
            break;
        default:
            break;
        }
    });
}

ZorvCustomMenu studioCommandMenu(KillStudioViewModel& viewModel) {
    const auto always = [] { return true; };
    return ZorvCustomMenu(
        std::string("ZorvKill"),
        {
            killItem(viewModel, KillAction::forceKill, "Force Kill Selected Process", "Seçili Süreci Zorla Öldür",
                     zorvKeyModifiers::command),
            killItem(viewModel, KillAction::killTree, "Kill Selected Process Tree", "Seçili Süreç Ağacını Öldür",
                     zorvKeyModifiers::command | zorvKeyModifiers::shift),
            ZorvMenuElement::divider(),
            ZorvMenuElement::item(title(viewModel, "Refresh Processes & Startup", "Süreçleri ve Başlangıcı Yenile"),
                                  "r", zorvKeyModifiers::command, always, {}, false,
                                  [&viewModel] { runStudioRefreshCommand(viewModel); }),
            ZorvMenuElement::item(
                title(viewModel, "Target Frozen Window (Alt+Super+X)", "Donmuş Pencereyi Hedefle (Alt+Super+X)"), "", 0,
                always, {}, false, [&viewModel] { studioOperations::toggleCrosshairTargeting(viewModel); }),
            ZorvMenuElement::item(
                title(viewModel, "Quick Kill Floating HUD (Alt+Super+K)", "Hızlı Öldürme Paneli HUD (Alt+Super+K)"), "",
                0, always, {}, false, [&viewModel] { studioOperations::toggleQuickKillHUD(viewModel); }),
        });
}

} // namespace zorv::app
