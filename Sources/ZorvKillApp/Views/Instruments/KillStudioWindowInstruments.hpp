#pragma once

#include "ZorvKillApp/ViewModels/KillStudioInstruments.hpp"
#include "ZorvKillApp/Views/Crosshair/CrosshairWindowFinder.hpp"

#include <QSize>
#include <QWidget>
#include <functional>

namespace zorv::app {

class KillStudioViewModel;

// The instruments as windows: the crosshair overlay controller and the quick-kill panel in the kit's
// floating panel. The panel's content is the quick-kill view, made by `quickKillContent` with a closure
// that closes the panel; without one there is no panel and the toggle only refreshes. The panel tells
// the view model when it shows and hides, which sets the polling cadence.
class KillStudioWindowInstruments final : public KillStudioInstruments {
public:
    static constexpr QSize quickKillPanelSize{640, 480};
    using QuickKillContent = std::function<QWidget*(KillStudioViewModel& viewModel, std::function<void()> onDismiss)>;

    explicit KillStudioWindowInstruments(KillStudioViewModel& viewModel, QuickKillContent quickKillContent = {},
                                         CrosshairWindowFinder finder = systemCrosshairWindowFinder());

    std::unique_ptr<KillStudioCrosshair> makeCrosshair(ZorvLanguage language, CrosshairChosen onChosen,
                                                       CrosshairCancelled onCancel) override;
    std::unique_ptr<KillStudioQuickKillPanel> makeQuickKillPanel() override;

private:
    KillStudioViewModel& viewModel_;
    QuickKillContent quickKillContent_;
    CrosshairWindowFinder finder_;
};

} // namespace zorv::app
