/*
 * Opens and closes two on-screen instruments, a crosshair for picking a window and a quick-kill
 * panel, and works out two short readings for the menu bar. Both toggles pass a time gate first
 * and then need the factory handed over through setInstruments to make anything. The crosshair's
 * controller lives for one targeting session, while the panel is kept once made and is then shown
 * or hidden. A picked window ends in killByPID, with the start time that came with the pick.
 */
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"

#include <QPointer>
#include <cmath>

namespace zorv::app {

namespace {

// Time gate shared by both toggles, each with its own stamp. A refused call leaves the stamp
// alone, so the interval runs from the last accepted toggle and repeated presses can't push it
// back. A gap of exactly the interval is still refused.
bool accepted(std::optional<Executor::Clock::time_point>& last, Executor::Clock::time_point now) {
    if (last && now - *last <= KillStudioViewModel::instrumentToggleInterval) {
        return false;
    }
    last = now;
    return true;
}

// Whole percent, halves away from zero; a value that is not a number counts as 0.
std::int64_t wholePercent(double value) {
    return std::isfinite(value) ? std::llround(value) : 0;
}

} // namespace

void KillStudioViewModel::setInstruments(std::shared_ptr<KillStudioInstruments> instruments) {
    instruments_ = std::move(instruments);
}

void KillStudioViewModel::toggleCrosshairTargeting() {
    if (!accepted(lastCrosshairToggleAt_, executor_.now())) {
        return;
    }
    if (isCrosshairActive()) {
        stopCrosshairTargeting();
        return;
    }
    if (!instruments_) {
        return;
    }
    emit instrumentOpening();
    isCrosshairActive.set(true);
    // Turns null once the view model is destroyed, so a callback that outlives it does nothing.
    QPointer<KillStudioViewModel> self(this);
    auto chosen = [self](const ScreenWindowTarget& window, KillAction action, std::uint64_t ownerStartTime) {
        if (!self) {
            return;
        }
        self->isCrosshairActive.set(false);
        self->crosshairController_.reset();
        // The start time read when the window was found: an id taken over since then is left alone.
        self->killByPID({window.ownerPID, ownerStartTime, window.ownerName}, action);
    };
    auto cancelled = [self] {
        if (self) {
            self->isCrosshairActive.set(false);
            self->crosshairController_.reset();
        }
    };
    crosshairController_ = instruments_->makeCrosshair(language(), std::move(chosen), std::move(cancelled));
    if (crosshairController_) {
        crosshairController_->present();
    } else {
        // Takes back the active state set above when the factory makes no crosshair; otherwise the
        // next toggle would try to stop one that never opened.
        isCrosshairActive.set(false);
    }
}

void KillStudioViewModel::stopCrosshairTargeting() {
    if (crosshairController_) {
        // Its cancel callback already resets the state; the lines below cover a crosshair that is gone.
        crosshairController_->dismiss();
    }
    crosshairController_.reset();
    isCrosshairActive.set(false);
}

void KillStudioViewModel::toggleQuickKillHUD() {
    if (!accepted(lastHUDToggleAt_, executor_.now())) {
        return;
    }
    if (!quickHUDController_ && instruments_) {
        quickHUDController_ = instruments_->makeQuickKillPanel();
    }
    // Cleared on hiding as well as on showing, so the panel never reopens with an old query.
    hudSearchQuery.set("");
    QPointer<KillStudioViewModel> self(this);
    // The panel shows a fresh list; the refresh may end after the panel is up, which then updates.
    executor_.onMain([self] {
        if (self) {
            self->refreshNow();
        }
    });
    if (!quickHUDController_) {
        return;
    }
    if (quickHUDController_->isVisible()) {
        quickHUDController_->hide();
    } else {
        emit instrumentOpening();
        quickHUDController_->show();
    }
}

void KillStudioViewModel::hideQuickKillHUD() {
    if (quickHUDController_) {
        quickHUDController_->hide();
    }
}

bool KillStudioViewModel::isQuickKillHUDVisible() const {
    return quickHUDController_ && quickHUDController_->isVisible();
}

// Empty only when the badge is switched off; a count of zero is still returned as 0.
std::optional<std::int64_t> KillStudioViewModel::menuBarProblemBadge() const {
    if (!settings().showMenuBarBadge) {
        return std::nullopt;
    }
    return snapshot().problematicCount;
}

// Processor first, then memory. A load of 12.5 with 6 of 16 GiB used (37.5) reads "13%·38%". The
// casts matter: whole-number division would give 0 for any use below the total.
std::string KillStudioViewModel::menuBarTelemetrySummary() const {
    if (!settings().showMenuBarTelemetry) {
        return {};
    }
    const std::int64_t cpu = wholePercent(thermalBattery().cpuTotalPercent);
    const auto& current = snapshot();
    const std::int64_t ram = current.totalMemoryBytes == 0
                                 ? 0
                                 : wholePercent(static_cast<double>(current.usedMemoryBytes) /
                                                static_cast<double>(current.totalMemoryBytes) * 100.0);
    return std::to_string(cpu) + "%·" + std::to_string(ram) + "%";
}

} // namespace zorv::app
