/*
 * Builds the inspector's action grid as plain data, without touching a widget, so the view can
 * compare two grids and redraw only when they differ. The first four rows hold two buttons each
 * for every process; what stands in some of those places depends on whether the process can be
 * relaunched, is stopped or is guarded. A fifth row is added only when a sibling app has an action
 * to offer.
 */
#include "ZorvKillApp/Views/ProcessDetailInspectorView/InspectorActionGridModel.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv::app {

namespace {

using Command = ProcessMenuCommand;
using Style = InspectorActionButton::Style;

// Leaves the tooltip empty; the sibling-app buttons get theirs after this returns.
InspectorActionButton button(Command command, std::string title, std::string icon, Style style, bool enabled) {
    InspectorActionButton result;
    result.entry.command = command;
    result.entry.title = std::move(title);
    result.entry.icon = std::move(icon);
    result.entry.enabled = enabled;
    result.style = style;
    return result;
}

} // namespace

InspectorActionGrid buildInspectorActionGrid(const ProcessEntry& process, const ProcessMenuContext& context) {
    // Holds the context by reference, so it must not outlive this call.
    auto text = [&context](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, context.language); };
    // The app's own process keeps the same grid with the acting buttons greyed out, so the layout
    // does not change with the selection.
    const bool enabled = !process.isOwnProcess;
    const bool hasBundle = process.canRelaunch();
    InspectorActionGrid grid;
    grid.title = text("Kill & Control Actions", "Öldürme ve Kontrol İşlemleri");
    grid.rows.push_back(
        {button(Command::forceKill, text("Force Kill", "Zorla Öldür"), "xmark.octagon.fill", Style::primary, enabled),
         button(Command::killTree, text("Kill Tree", "Ağacı Öldür"), "flame.fill", Style::glassActive, enabled)});
    // One place, three cases, tested in this order: a process that can be relaunched offers
    // Restart even while it is stopped; otherwise a stopped one offers Resume and a running one
    // Pause.
    InspectorActionButton second =
        hasBundle ? button(Command::killAndRelaunch, text("Restart", "Yeniden Başlat"), "arrow.clockwise", Style::glass,
                           enabled)
        : process.isStopped()
            ? button(Command::resume, text("Resume", "Devam Et"), "play.fill", Style::glass, enabled)
            : button(Command::suspend, text("Pause", "Duraklat"), "pause.fill", Style::glass, enabled);
    grid.rows.push_back(
        {button(Command::gracefulQuit, text("Quit", "Nazik Kapat"), "power", Style::glass, enabled), second});
    InspectorActionButton third = hasBundle ? button(Command::repairAndRelaunch, text("Repair & Open", "Onar & Aç"),
                                                     "wrench.and.screwdriver.fill", Style::glass, enabled)
                                            : button(Command::restoreNormalPriority, text("Normal CPU", "Normal CPU"),
                                                     "hare.fill", Style::glass, enabled);
    grid.rows.push_back(
        {button(Command::throttleLowPriority, text("CPU Brake", "CPU Frenle"), "tortoise.fill", Style::glass, enabled),
         third});
    // The guard button is enabled whatever the process, the app's own included, and changes title
    // and symbol with the guard's state.
    grid.rows.push_back({button(Command::adminForceKill, text("Admin Kill", "Yönetici Öldür"), "lock.shield.fill",
                                Style::glass, enabled),
                         context.isGuarded ? button(Command::toggleGuard, text("Unguard", "Korumayı Kaldır"),
                                                    "shield.slash", Style::glass, true)
                                           : button(Command::toggleGuard, text("Guard App", "Korumaya Al"),
                                                    "shield.lefthalf.filled", Style::glass, true)});
    std::vector<InspectorActionButton> suite;
    // These buttons are left out rather than disabled for the app's own process or an absent
    // sibling app, so this row holds zero, one or two buttons.
    if (!process.isOwnProcess && context.isZorvRAMAvailable) {
        InspectorActionButton ram = context.isFrozenByZorvRAM
                                        ? button(Command::thawAllInZorvRAM, text("ZorvRAM: Resume", "ZorvRAM: Uyandır"),
                                                 "sun.max.fill", Style::glassActive, true)
                                        : button(Command::freezeInZorvRAM, text("ZorvRAM: Freeze", "ZorvRAM: Dondur"),
                                                 "memorychip.fill", Style::glass, true);
        ram.tooltip =
            text("Headless ZorvRAM CLI action (no GUI pop-up)", "Arka planda ZorvRAM CLI işlemi (pencere açmadan)");
        suite.push_back(ram);
    }
    if (!process.isOwnProcess && context.isZorvWallAvailable) {
        InspectorActionButton wall = button(Command::blockInZorvWall, text("ZorvWall: Block Net", "ZorvWall: Ağı Kes"),
                                            "flame.circle.fill", Style::glass, true);
        wall.tooltip = text("Block this process's network access headlessly via ZorvWall CLI",
                            "Bu sürecin ağ erişimini ZorvWall CLI ile arka planda engelle");
        suite.push_back(wall);
    }
    // Read before the move below, which takes the buttons out of suite.
    grid.hasSuiteRow = !suite.empty();
    if (grid.hasSuiteRow) {
        grid.rows.push_back(std::move(suite));
    }
    return grid;
}

} // namespace zorv::app
