#pragma once

#include "ZorvKillApp/ViewModels/KillStudioInstruments.hpp"

#include <memory>

namespace zorv::testing {

// Instruments that only count: how often the crosshair came up and the quick-kill panel was shown,
// and whether the panel is up now. The shell's controls are tested against these.
struct CountingInstruments final : app::KillStudioInstruments {
    struct Crosshair final : app::KillStudioCrosshair {
        CountingInstruments& owner;
        explicit Crosshair(CountingInstruments& counting) : owner(counting) {}
        void present() override { ++owner.crosshairs; }
        void dismiss() override {
            auto cancel = owner.onCancel; // the view model drops this crosshair from inside the callback
            cancel();
        }
    };
    struct Panel final : app::KillStudioQuickKillPanel {
        CountingInstruments& owner;
        explicit Panel(CountingInstruments& counting) : owner(counting) {}
        bool isVisible() const override { return owner.panelVisible; }
        void show() override {
            ++owner.panelShows;
            owner.panelVisible = true;
        }
        void hide() override { owner.panelVisible = false; }
    };

    std::unique_ptr<app::KillStudioCrosshair> makeCrosshair(ZorvLanguage, CrosshairChosen,
                                                            CrosshairCancelled cancelled) override {
        onCancel = std::move(cancelled);
        return std::make_unique<Crosshair>(*this);
    }
    std::unique_ptr<app::KillStudioQuickKillPanel> makeQuickKillPanel() override {
        return std::make_unique<Panel>(*this);
    }

    CrosshairCancelled onCancel;
    int crosshairs = 0;
    int panelShows = 0;
    bool panelVisible = false;
};

} // namespace zorv::testing
