#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ScreenWindowTarget.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace zorv::app {

// The two transient instruments the view model opens and closes: the crosshair over every screen and
// the floating quick-kill panel. Both are windows, which this layer does not draw, so the view model
// holds them through these ports; the app gives the real ones, tests give fakes. GUI thread only.
class KillStudioCrosshair {
public:
    virtual ~KillStudioCrosshair() = default;
    virtual void present() = 0;
    // Ends the crosshair as cancelled (its cancel callback runs).
    virtual void dismiss() = 0;
};

class KillStudioQuickKillPanel {
public:
    virtual ~KillStudioQuickKillPanel() = default;
    virtual bool isVisible() const = 0;
    // Shows the panel centred on the screen under the pointer, with the view model's quick-kill content.
    virtual void show() = 0;
    virtual void hide() = 0;
};

class KillStudioInstruments {
public:
    // The user chose `action` for the owner of `window`; `ownerStartTime` is when that owner started
    // as read when the window was found (0 when unknown), so a reused id is never acted on.
    using CrosshairChosen =
        std::function<void(const ScreenWindowTarget& window, KillAction action, std::uint64_t ownerStartTime)>;
    using CrosshairCancelled = std::function<void()>;

    virtual ~KillStudioInstruments() = default;

    // A fresh crosshair in `language`; it reports exactly one ending, after its windows are gone. The
    // view model may drop it from inside either callback.
    virtual std::unique_ptr<KillStudioCrosshair> makeCrosshair(ZorvLanguage language, CrosshairChosen onChosen,
                                                               CrosshairCancelled onCancel) = 0;
    // The quick-kill panel, 640 by 480, closing itself when it loses the keyboard.
    virtual std::unique_ptr<KillStudioQuickKillPanel> makeQuickKillPanel() = 0;
};

} // namespace zorv::app
