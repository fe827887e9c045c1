/*
 * Turns one progress record of the RAM offload into values that can be drawn as they stand: texts,
 * colours, a button choice and four pills. `make` settles the accent colour first, because the
 * active pill reuses it in the loop at the end. The model keeps no link to the record, so changed
 * progress shows up only through a new call. `fillWidth` is independent of the model and turns a
 * raw fraction into a bar length.
 */
#include "ZorvKit/UI/ZorvOffloadProgressPresentation.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <cmath>

namespace zorv {

namespace {

struct StepTitle {
    std::string_view en;
    std::string_view tr;
};

constexpr std::array<StepTitle, 4> stepTitles{{
    {"1. Measure RAM", "1. Bellek Ölçümü"},
    {"2. Freeze Idle Apps", "2. Pasifleri Dondur"},
    {"3. Swap Wave", "3. Swap Dalgası"},
    {"4. Release & Verify", "4. İade & Sonuç"},
}};

// Completion is tested before pressure, so a finished run gets the success colour even while
// `livePressure` still reads "critical". The pressure words match exactly; any other text falls
// through to violet.
ZorvColor accentFor(const ZorvRAMOffloadLiveProgress& progress) {
    if (progress.isCompletedSummary) {
        return ZorvGlassTokens::success;
    }
    if (progress.livePressure == "critical") {
        return ZorvGlassTokens::danger;
    }
    if (progress.livePressure == "warning") {
        return ZorvGlassTokens::warning;
    }
    return ZorvSuiteTint::violet;
}

} // namespace

ZorvOffloadProgressModel ZorvOffloadProgressModel::make(const ZorvRAMOffloadLiveProgress& progress,
                                                        ZorvLanguage language, bool hasCancel, bool hasDismiss) {
    ZorvOffloadProgressModel model;
    model.accentColour = accentFor(progress);
    model.showSpinner = progress.isRunning;
    model.stepLabel = progress.isCompletedSummary
                          ? zorvText("DONE", "TAMAMLANDI", {}, language)
                          : zorvText("STEP ", "ADIM ", {}, language) + std::to_string(progress.stepIndex) + "/" +
                                std::to_string(progress.totalSteps);
    model.phaseTitle = zorvText(progress.phaseTitleEN, progress.phaseTitleTR, {}, language);
    // Without a target the text would read as an amount out of zero, so `byteText` stays empty
    // then, and also once the run has stopped.
    if (progress.isRunning && progress.targetBytes > 0) {
        model.byteText = ZorvByteFormatter::format(progress.allocatedBytes) + " / " +
                         ZorvByteFormatter::format(progress.targetBytes);
    }
    model.percentText = std::to_string(roundedPercent(progress.fractionCompleted * 100)) + "%";
    model.detail = zorvText(progress.detailEN, progress.detailTR, {}, language);
    // The two cases exclude each other through `isRunning`, so at most one button appears; a
    // missing action leaves `Button::none`.
    if (progress.isRunning && hasCancel) {
        model.button = Button::cancel;
    } else if (!progress.isRunning && hasDismiss) {
        model.button = Button::dismiss;
    }
    for (std::size_t i = 0; i < model.pills.size(); ++i) {
        const auto number = static_cast<std::int64_t>(i + 1);
        StepPill& pill = model.pills[i];
        pill.title = zorvText(stepTitles[i].en, stepTitles[i].tr, {}, language);
        // Steps count from 1 and the array from 0. With `stepIndex` 3 in a running record, pills 1
        // and 2 are done, 3 is active and 4 is idle; a completed summary marks all four done
        // whatever the index.
        pill.done = progress.isCompletedSummary || number < progress.stepIndex;
        pill.active = progress.isRunning && number == progress.stepIndex;
        if (pill.done) {
            pill.symbol = "checkmark.circle.fill";
            pill.colour = ZorvGlassTokens::success;
            // Done is tested before active, so a pill that is both keeps the checkmark and takes
            // only the stronger capsule of the active look.
            pill.capsuleOpacity = pill.active ? 0.22 : 0.14;
            pill.semibold = true;
        } else if (pill.active) {
            pill.symbol = "bolt.circle.fill";
            pill.colour = model.accentColour;
            pill.capsuleOpacity = 0.22;
            pill.semibold = true;
        } else {
            pill.symbol = "circle";
            pill.colour = ZorvGlassTokens::textMuted;
            pill.capsuleOpacity = 0.06;
        }
    }
    return model;
}

double ZorvOffloadProgressModel::fillWidth(double fraction, double trackWidth) {
    // The negated comparison also catches a fraction that is not a number, which `fraction <= 0`
    // would let through.
    if (!(fraction > 0)) {
        return 0;
    }
    const double width = fraction * trackWidth;
    // On a track of 200, a fraction of 0.01 gives 2 and is raised to 6, while 1.5 gives 300 and
    // stays so. An infinite product falls back to the full track.
    return std::isfinite(width) ? std::max(6.0, width) : trackWidth;
}

} // namespace zorv
