/*
 * Checks the model behind the quick action strip: which chips a host app gets, how they are titled
 * and emphasized, and which text answers a click. The model is made from the host, optional memory
 * and kill figures, a language, a layout and a predicate telling which apps are present, so the
 * tests need neither widgets nor installed apps. The last test ties the shortcut that compares two
 * memory summaries to the chips really made from them.
 */
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvSuiteQuickActionsPresentation.hpp"

#include <gtest/gtest.h>
#include <set>

using namespace zorv;
using Model = ZorvSuiteQuickActionsModel;

namespace {

// The set is captured by value, so the returned predicate stays valid after the argument is gone.
Model::Presence presentOnly(std::set<ZorvSuiteApp> apps) {
    return [apps](ZorvSuiteApp app) { return apps.contains(app); };
}

std::vector<std::string> titles(const Model& model) {
    std::vector<std::string> out;
    for (const auto& chip : model.chips) {
        out.push_back(chip.title);
    }
    return out;
}

} // namespace

TEST(ZorvSuiteQuickActionsStrip, ChipsFollowPresenceHostAndLayout) {
    ZorvVirtualMemorySummary frozen;
    frozen.frozenAppCount = 12;
    ZorvKillLiveStatus troubled;
    troubled.problematicCount = 3;
    const auto all = presentOnly({ZorvSuiteApp::zorvRAM, ZorvSuiteApp::zorvKill, ZorvSuiteApp::zorvPulse});
    // The first row shows that the host's own presence earns no chip. For the zorvKill host, the
    // compact row drops "Virtual Disk Lab" and "Thermals & Fan", while 12 frozen apps add "Thaw
    // Apps (12)". The zorvRAM host is given the same frozen count but shows no thaw chip; its 3
    // comes from the kill status.
    const struct {
        ZorvSuiteApp host;
        std::optional<ZorvVirtualMemorySummary> vm;
        std::optional<ZorvKillLiveStatus> kill;
        bool compact;
        Model::Presence present;
        std::vector<std::string> titles;
    } cases[] = {
        {ZorvSuiteApp::zorvKill, std::nullopt, std::nullopt, false, presentOnly({ZorvSuiteApp::zorvKill}), {}},
        {ZorvSuiteApp::zorvKill,
         std::nullopt,
         std::nullopt,
         false,
         all,
         {"Smart RAM Offload", "Virtual Disk Lab", "Devoz HUD", "Thermals & Fan"}},
        {ZorvSuiteApp::zorvKill, frozen, std::nullopt, true, all, {"Smart RAM Offload", "Thaw Apps (12)", "Devoz HUD"}},
        {ZorvSuiteApp::zorvRAM,
         frozen,
         troubled,
         true,
         all,
         {"Kill Frozen (3)", "Target Window", "Quick Kill HUD", "Devoz HUD"}},
        {ZorvSuiteApp::zorvPulse,
         std::nullopt,
         ZorvKillLiveStatus{},
         false,
         presentOnly({ZorvSuiteApp::zorvKill}),
         {"Kill Frozen", "Target Window", "Quick Kill HUD", "24h Usage"}},
    };
    for (const auto& c : cases) {
        // Whole lists are compared, so the order of the chips matters as much as their presence.
        EXPECT_EQ(titles(Model::make(c.host, c.vm, c.kill, ZorvLanguage::en, c.compact, c.present)), c.titles);
    }
}

TEST(ZorvSuiteQuickActionsStrip, OnlyATroubledKillChipIsEmphasized) {
    ZorvKillLiveStatus troubled;
    troubled.problematicCount = 3;
    const auto present = presentOnly({ZorvSuiteApp::zorvKill});
    // The Turkish title shows that the count in brackets is added to the translated text too.
    auto model = Model::make(ZorvSuiteApp::zorvRAM, std::nullopt, troubled, ZorvLanguage::tr, false, present);
    ASSERT_FALSE(model.chips.empty());
    EXPECT_EQ(model.chips[0].title, "Donmuşları Öldür (3)");
    EXPECT_TRUE(model.chips[0].emphasized);
    EXPECT_EQ(model.chips[0].tint, ZorvGlassTokens::danger);
    for (std::size_t i = 1; i < model.chips.size(); ++i) {
        EXPECT_FALSE(model.chips[i].emphasized);
    }
    // A status with a count of 0 is still a status, but it loses both the bracketed number and the
    // emphasis.
    troubled.problematicCount = 0;
    model = Model::make(ZorvSuiteApp::zorvRAM, std::nullopt, troubled, ZorvLanguage::en, false, present);
    EXPECT_EQ(model.chips[0].title, "Kill Frozen");
    EXPECT_FALSE(model.chips[0].emphasized);
    EXPECT_EQ(model.title, "Suite Actions");
}

TEST(ZorvSuiteQuickActionsStrip, FeedbackTexts) {
    // Chips are picked by position below: with this host in the full layout, the offload comes
    // first and the HUD third.
    const auto model = Model::make(ZorvSuiteApp::zorvKill, std::nullopt, std::nullopt, ZorvLanguage::en, false,
                                   presentOnly({ZorvSuiteApp::zorvRAM, ZorvSuiteApp::zorvPulse}));
    const auto& offload = model.chips[0];
    ASSERT_EQ(offload.delivery, ZorvQuickActionChip::Delivery::awaited);
    ZorvSuiteCommandResult result;
    // The untouched result has no success and no summary, which reads as a command line tool that
    // could not be reached.
    EXPECT_EQ(Model::awaitedFeedback(offload, result, ZorvLanguage::en), "ZorvRAM CLI is unavailable");
    EXPECT_EQ(Model::awaitedFeedback(offload, result, ZorvLanguage::tr), "ZorvRAM CLI bulunamadı");
    result.succeeded = true;
    // Success without a summary falls back to a sentence built from the chip's title and its
    // target app.
    EXPECT_EQ(Model::awaitedFeedback(offload, result, ZorvLanguage::en), "Sent Smart RAM Offload to ZorvRAM");
    result.summary = "Offload started";
    // A summary from the tool itself replaces the built sentence.
    EXPECT_EQ(Model::awaitedFeedback(offload, result, ZorvLanguage::en), "Offload started");

    const auto& hud = model.chips[2];
    ASSERT_EQ(hud.kind, ZorvSuiteCommandKind::pulseToggleHUD);
    // This chip is answered from a plain flag instead of a command result: true confirms the
    // toggle, false says the app is not installed.
    EXPECT_EQ(Model::immediateFeedback(hud, true, ZorvLanguage::en), "Toggled ZorvPulse Floating HUD");
    EXPECT_EQ(Model::immediateFeedback(hud, false, ZorvLanguage::tr), "ZorvPulse kurulu değil");
}

TEST(ZorvSuiteQuickActionsStrip, SummariesThatGiveTheSameChipsAreToldApart) {
    ZorvVirtualMemorySummary idle;
    // The memory figures differ between `idle` and `busier`, yet no chip shows them, so the two
    // must count as the same.
    idle.physicalUsedBytes = 4'000'000'000;
    ZorvVirtualMemorySummary busier = idle;
    busier.physicalUsedBytes = 5'000'000'000;
    busier.swapUsedBytes = 1'000'000;
    ZorvVirtualMemorySummary twoFrozen = idle;
    twoFrozen.frozenAppCount = 2;
    ZorvVirtualMemorySummary threeFrozen = idle;
    threeFrozen.frozenAppCount = 3;
    // A negative count gives the same chips as a count of 0 or no summary at all.
    ZorvVirtualMemorySummary negative = idle;
    negative.frozenAppCount = -1;
    const auto all = presentOnly({ZorvSuiteApp::zorvRAM, ZorvSuiteApp::zorvPulse});
    const struct {
        std::optional<ZorvVirtualMemorySummary> a;
        std::optional<ZorvVirtualMemorySummary> b;
        bool same;
    } cases[] = {
        {idle, busier, true},
        {std::nullopt, idle, true},
        {negative, idle, true},
        {twoFrozen, threeFrozen, false},
        {std::nullopt, twoFrozen, false},
        {twoFrozen, twoFrozen, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Model::sameChipsFor(c.a, c.b), c.same);
        // Asked both ways round, since the answer must not depend on which summary is the older
        // one.
        EXPECT_EQ(Model::sameChipsFor(c.b, c.a), c.same);
        // The answer holds for the chips themselves, in either layout.
        for (const bool compact : {false, true}) {
            // The host is zorvKill because its strip carries the thaw chip with the frozen count.
            // If a chip began to show used memory, the row of `idle` and `busier` would differ
            // here although the shortcut calls them the same.
            const auto left = Model::make(ZorvSuiteApp::zorvKill, c.a, std::nullopt, ZorvLanguage::en, compact, all);
            const auto right = Model::make(ZorvSuiteApp::zorvKill, c.b, std::nullopt, ZorvLanguage::en, compact, all);
            EXPECT_EQ(left.chips == right.chips, c.same);
        }
    }
}
