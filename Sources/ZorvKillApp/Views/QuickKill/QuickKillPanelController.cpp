/*
 * Opens and closes the quick-kill panel each time the view model asks for a toggle. The floating
 * panel controller is created on the first accepted toggle, so until then isVisible is false and
 * panel and content return null. The view closes itself through the same controller's hide.
 */
#include "ZorvKillApp/Views/QuickKill/QuickKillPanelController.hpp"

#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/QuickKill/FloatingQuickKillHUDView.hpp"
#include "ZorvKit/UI/ZorvFloatingPanel.hpp"
#include "ZorvKit/UI/ZorvFloatingPanelController.hpp"

namespace zorv::app {

// The clock can be passed in so that the debounce runs on a given time; without one the steady
// clock is used, which does not jump with the system time.
QuickKillPanelController::QuickKillPanelController(KillStudioViewModel& viewModel, Clock clock, QObject* parent)
    : QObject(parent), viewModel_(viewModel),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })) {
    connect(&viewModel_, &KillStudioViewModel::quickKillHUDToggleRequested, this, [this] { toggle(); });
}

QuickKillPanelController::~QuickKillPanelController() = default;

bool QuickKillPanelController::isVisible() const {
    return controller_ != nullptr && controller_->isVisible();
}

ZorvFloatingPanel* QuickKillPanelController::panel() const {
    return controller_ ? controller_->panel() : nullptr;
}

FloatingQuickKillHUDView* QuickKillPanelController::content() const {
    ZorvFloatingPanel* floating = panel();
    return floating ? qobject_cast<FloatingQuickKillHUDView*>(floating->content()) : nullptr;
}

void QuickKillPanelController::toggle() {
    const auto now = clock_();
    // An ignored toggle does not restart the wait: after one at 0 ms, another at 200 is dropped,
    // and one at 260 is accepted because it is measured from 0.
    if (lastToggle_ && now - *lastToggle_ < toggleDebounce) {
        return;
    }
    lastToggle_ = now;
    if (!controller_) {
        controller_ = std::make_unique<ZorvFloatingPanelController>(
            QSize(640, 480), true, [this] { viewModel_.setQuickKillPanelVisible(false); });
    }
    // Clearing the query before the visibility check covers both directions, so no old search is
    // left for the next opening.
    viewModel_.hudSearchQuery.set({});
    viewModel_.refreshNow();
    if (controller_->isVisible()) {
        controller_->hide();
        return;
    }
    viewModel_.setQuickKillPanelVisible(true);
    controller_->show(true, std::nullopt,
                      [this] { return new FloatingQuickKillHUDView(viewModel_, [this] { controller_->hide(); }); });
}

} // namespace zorv::app
