/*
 * Checks how a progress record of a memory offload becomes the texts, colours, step pills and
 * button of a banner. Each test fills in a record, passes it through Model::make with a language
 * and two flags, and compares the resulting fields. The width of the progress bar's fill is
 * checked apart from that, through a static function that needs no record.
 */
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvOffloadProgressPresentation.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using Model = ZorvOffloadProgressModel;

namespace {

// The step is taken as given, so tests can pass values outside 1 to 4, such as 0 or 5.
ZorvRAMOffloadLiveProgress running(std::int64_t step, std::string pressure = "normal") {
    ZorvRAMOffloadLiveProgress progress;
    progress.isRunning = true;
    progress.stepIndex = step;
    progress.totalSteps = 4;
    progress.fractionCompleted = 0.5;
    progress.phaseTitleEN = "Freezing";
    progress.phaseTitleTR = "Donduruluyor";
    progress.livePressure = std::move(pressure);
    return progress;
}

// One letter for each pill: D is done, A is active, B is both and - is neither, so a whole row
// compares as one string.
std::string states(const Model& model) {
    std::string out;
    for (const auto& pill : model.pills) {
        out += pill.done ? (pill.active ? 'B' : 'D') : (pill.active ? 'A' : '-');
    }
    return out;
}

} // namespace

// At step 3 the first two pills are done and the third is active, giving "DDA-"; once stopped, the
// third is no longer active. Step 5 leaves all four done, and the label still says 5/4. A
// completed summary marks every pill done, but while it is still running at step 2 that pill stays
// active too, hence "DBDD".
TEST(ZorvOffloadProgressBanner, StepPillsFollowTheStepIndex) {
    auto completedRunning = running(2);
    completedRunning.isCompletedSummary = true;
    auto stopped = running(3);
    stopped.isRunning = false;
    const struct {
        ZorvRAMOffloadLiveProgress progress;
        std::string states;
        std::string label;
    } cases[] = {
        {running(0), "----", "STEP 0/4"}, {running(1), "A---", "STEP 1/4"}, {running(3), "DDA-", "STEP 3/4"},
        {running(5), "DDDD", "STEP 5/4"}, {stopped, "DD--", "STEP 3/4"},    {completedRunning, "DBDD", "DONE"},
    };
    for (const auto& c : cases) {
        const auto model = Model::make(c.progress, ZorvLanguage::en, false, false);
        EXPECT_EQ(states(model), c.states) << c.label;
        EXPECT_EQ(model.stepLabel, c.label);
    }
    EXPECT_EQ(Model::make(running(2), ZorvLanguage::tr, false, false).stepLabel, "ADIM 2/4");
    EXPECT_EQ(Model::make(running(2), ZorvLanguage::tr, false, false).pills[3].title, "4. İade & Sonuç");
}

// The words are matched by exact case, so "Critical" gets the ordinary violet. A completed summary
// is green even when its pressure is "critical".
TEST(ZorvOffloadProgressBanner, ColourOnlyFollowsTheExactPressureWords) {
    auto done = running(4, "critical");
    done.isCompletedSummary = true;
    const struct {
        ZorvRAMOffloadLiveProgress progress;
        ZorvColor colour;
    } cases[] = {{running(1, "critical"), ZorvGlassTokens::danger},
                 {running(1, "warning"), ZorvGlassTokens::warning},
                 {running(1, "Critical"), ZorvSuiteTint::violet},
                 {running(1, "normal"), ZorvSuiteTint::violet},
                 {done, ZorvGlassTokens::success}};
    for (const auto& c : cases) {
        EXPECT_EQ(Model::make(c.progress, ZorvLanguage::en, false, false).accentColour, c.colour)
            << c.progress.livePressure;
    }
}

// The first flag allows cancelling during a run, the second dismissing after it; without the
// matching flag there is no button. Percentages round to the nearest whole, so 0.004 shows 0% and
// 0.005 shows 1%.
TEST(ZorvOffloadProgressBanner, FiguresDetailAndButtons) {
    auto progress = running(2);
    progress.targetBytes = 4'000'000'000;
    progress.allocatedBytes = 850'000'000;
    progress.fractionCompleted = 0.004;
    auto model = Model::make(progress, ZorvLanguage::en, true, true);
    // Units are decimal: 850,000,000 bytes are 850.0 MB.
    EXPECT_EQ(model.byteText, "850.0 MB / 4.00 GB");
    EXPECT_EQ(model.percentText, "0%");
    EXPECT_TRUE(model.detail.empty());
    EXPECT_EQ(model.button, Model::Button::cancel);
    progress.fractionCompleted = 0.005;
    progress.detailEN = "Releasing";
    EXPECT_EQ(Model::make(progress, ZorvLanguage::en, true, true).percentText, "1%");
    EXPECT_EQ(Model::make(progress, ZorvLanguage::en, true, true).detail, "Releasing");
    EXPECT_EQ(Model::make(progress, ZorvLanguage::en, false, true).button, Model::Button::none);

    progress.isRunning = false;
    model = Model::make(progress, ZorvLanguage::en, true, true);
    // The byte counts are still set in the record, but a stopped run does not show them.
    EXPECT_TRUE(model.byteText.empty());
    EXPECT_EQ(model.button, Model::Button::dismiss);
    EXPECT_FALSE(model.showSpinner);
    EXPECT_EQ(Model::make(progress, ZorvLanguage::en, true, false).button, Model::Button::none);
}

// On a track of 200, a fraction of 0.004 would be 0.8 wide and is raised to 6, while 1.5 gives
// 300, past the end of the track. Zero, negative and NaN fractions give no fill at all, not the
// minimum.
TEST(ZorvOffloadProgressBanner, FillIsAtLeastSixAndNotCapped) {
    const struct {
        double fraction;
        double width;
    } cases[] = {{0.004, 6}, {0, 0}, {-0.2, 0}, {std::nan(""), 0}, {0.5, 100}, {1.5, 300}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Model::fillWidth(c.fraction, 200), c.width) << c.fraction;
    }
}
