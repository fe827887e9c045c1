/*
 * Builds a one-off snapshot of the texts, icon colour and process rows the popover shows. Each
 * call starts from a fresh struct and reads the view model through a const reference, so a result
 * does not follow later changes of processes or language and has to be made again.
 */
#include "ZorvKillApp/Views/MenuBar/MenuBarPopoverModel.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/StudioShell/StudioShellPresenter.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

namespace zorv::app {

namespace {

std::vector<ProcessEntry> firstOf(std::vector<ProcessEntry> list, std::size_t limit) {
    if (list.size() > limit) {
        list.resize(limit);
    }
    return list;
}

} // namespace

MenuBarPopoverModel MenuBarPopoverModel::make(const KillStudioViewModel& viewModel) {
    MenuBarPopoverModel model;
    const ZorvVirtualMemorySummary& summary = viewModel.virtualMemorySummary();
    model.virtualMemoryActive = summary.isAnyVirtualMemoryActive();
    model.virtualMemoryText = model.virtualMemoryActive
                                  ? viewModel.t("VM: ", "Sanal Bellek: ") + summary.compactBadgeText()
                                  : viewModel.t("Virtual Memory: Standby", "Sanal Bellek: Boşta");
    model.virtualMemoryIconColour =
        model.virtualMemoryActive ? ZorvGlassTokens::accentViolet : ZorvGlassTokens::textMuted;
    // The text stays unset unless all three steps give a value: a pulse status, a headline
    // temperature in it and a rounded figure.
    if (const auto& pulse = viewModel.suitePulseStatus()) {
        if (const auto celsius = pulse->headlineTempCelsius()) {
            if (const auto rounded = studioShell::roundedFigure(*celsius)) {
                model.temperatureText = std::to_string(*rounded) + "°C";
            }
        }
    }
    // The snapshot may be a while old when the popover opens: only processes still running are offered.
    const auto troubled = viewModel.stillRunning(viewModel.problematicProcesses());
    // Counted before the cut: with 7 troubled processes still running, count and label say 7 while
    // firstOf leaves 5 rows.
    model.troubledCount = troubled.size();
    model.troubledLabel =
        viewModel.t("Frozen / Troubled (", "Donmuş / Sorunlu (") + std::to_string(troubled.size()) + ")";
    model.troubledRows = firstOf(troubled, troubledRowLimit);
    model.appsHeading =
        viewModel.t("Running Apps (Right-click for Kill Menu)", "Çalışan Uygulamalar (Öldür Menüsü için Sağ Tıkla)");
    // Filtering comes before the cut, so ended processes use up none of the 16 places.
    model.appRows = firstOf(viewModel.stillRunning(viewModel.runningAppsForQuickAccess()), appRowLimit);
    return model;
}

} // namespace zorv::app
