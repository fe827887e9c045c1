#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"

#include <array>
#include <string>

namespace zorv {

// What the RAM-offload banner draws for one progress record.
struct ZorvOffloadProgressModel {
    enum class Button { none, cancel, dismiss };
    struct StepPill {
        std::string title;
        bool done = false;
        bool active = false;
        std::string symbol;
        ZorvColor colour;
        double capsuleOpacity = 0;
        bool semibold = false;
        bool operator==(const StepPill&) const = default;
    };

    ZorvColor accentColour;
    bool showSpinner = false;
    std::string stepLabel;
    std::string phaseTitle;
    std::string byteText; // empty: no byte figures
    std::string percentText;
    std::string detail; // empty: no detail line
    Button button = Button::none;
    std::array<StepPill, 4> pills;

    static constexpr double pillColumnMinimum = 135;
    static constexpr double pillColumnSpacing = 6;

    static ZorvOffloadProgressModel make(const ZorvRAMOffloadLiveProgress& progress, ZorvLanguage language,
                                         bool hasCancel, bool hasDismiss);
    // The fill of the progress track: the fraction of the track, at least 6 whenever the fraction is
    // above 0, not capped; nothing for 0, below or not a number.
    static double fillWidth(double fraction, double trackWidth);
};

} // namespace zorv
