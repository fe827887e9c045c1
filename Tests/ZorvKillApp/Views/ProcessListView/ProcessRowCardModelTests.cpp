/*
 * Checks how makeProcessRowCardModel turns a process entry and a set of row inputs into the
 * colours, texts and flags of one process card. The tests start from the entry built by sample(),
 * change the fields that matter, call the function and compare the returned model with expected
 * values. Colour and load rules run through case tables, while badges, identity texts and path
 * buttons are checked step by step on entries and inputs that are adjusted between calls.
 */
#include "ZorvKillApp/Views/ProcessListView/ProcessRowCardModel.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"

#include <gtest/gtest.h>

using zorv::ProcessEntry;
using zorv::ProcessHealthState;
using zorv::ZorvColor;
using zorv::ZorvGlassTokens;
using zorv::ZorvLanguage;
using zorv::app::KillSidebarTab;
using zorv::app::makeProcessRowCardModel;
using zorv::app::ProcessRowCardInputs;
using zorv::app::ProcessRowCardModel;

namespace {

// Gives a fresh entry by value, so changes in one test cannot reach another. It sets an executable
// path but leaves the bundle path, child count and load figures at their defaults; tests that
// depend on those must set them.
ProcessEntry sample(ProcessHealthState health = ProcessHealthState::healthy) {
    ProcessEntry process;
    process.pid = 812;
    process.name = "Player";
    process.userName = "ada";
    process.isOwnedByCurrentUser = true;
    process.executablePath = "/opt/player/player";
    process.healthState = health;
    return process;
}

} // namespace

TEST(ProcessRowCardModel, BackgroundBorderAndKillColourByState) {
    // The rows fix the precedence: selection replaces the health colours, so a selected zombie
    // gets surface3 and the accent border, yet its kill opacity stays 1.0. Without selection, a
    // healthy row at rest has 0.42 and a hovered stopped row 0.85.
    struct Case {
        ProcessHealthState state;
        bool selected;
        bool hovering;
        ZorvColor background;
        ZorvColor border;
        double width;
        double killOpacity;
    };
    // The inputs below set no accent, so the selected row expects the default one to match
    // deepCrimson at 0.75 opacity.
    const ZorvColor accent = zorv::ZorvProductPalette::deepCrimson.accentColor().withOpacity(0.75);
    const Case cases[] = {
        {ProcessHealthState::notResponding, false, false, ZorvGlassTokens::danger.withOpacity(0.16),
         ZorvGlassTokens::danger.withOpacity(0.55), 1.3, 1.0},
        {ProcessHealthState::zombie, false, false, ZorvGlassTokens::danger.withOpacity(0.16),
         ZorvGlassTokens::danger.withOpacity(0.55), 1.0, 1.0},
        {ProcessHealthState::highLoad, false, true, ZorvGlassTokens::warning.withOpacity(0.10),
         ZorvGlassTokens::borderSubtle, 1.0, 1.0},
        {ProcessHealthState::stopped, false, true, ZorvGlassTokens::surface2, ZorvGlassTokens::borderSubtle, 1.0, 0.85},
        {ProcessHealthState::healthy, false, false, ZorvGlassTokens::surface1, ZorvGlassTokens::borderSubtle, 1.0,
         0.42},
        {ProcessHealthState::zombie, true, false, ZorvGlassTokens::surface3, accent, 1.3, 1.0},
    };
    for (const Case& test : cases) {
        ProcessRowCardInputs inputs;
        inputs.isSelected = test.selected;
        inputs.isHovering = test.hovering;
        const ProcessRowCardModel card = makeProcessRowCardModel(sample(test.state), inputs);
        // Adds the state's number to failures reported in this pass of the loop.
        SCOPED_TRACE(static_cast<int>(test.state));
        EXPECT_EQ(card.background, test.background);
        EXPECT_EQ(card.border, test.border);
        EXPECT_DOUBLE_EQ(card.borderWidth, test.width);
        EXPECT_DOUBLE_EQ(card.killColour.opacity, test.killOpacity);
    }
}

TEST(ProcessRowCardModel, NameLineBadges) {
    ProcessEntry process = sample(ProcessHealthState::notResponding);
    ProcessRowCardInputs inputs;
    // Being frozen outranks the not-responding state for the badge only; the background still
    // follows health, as the last check of this card shows.
    inputs.isFrozenByZorvRAM = true;
    inputs.leakGrowthBytes = 400'000'000;
    ProcessRowCardModel card = makeProcessRowCardModel(process, inputs);
    EXPECT_EQ(card.statusBadge, ProcessRowCardModel::StatusBadge::frozenByZorvRAM);
    EXPECT_EQ(card.frozenText, "ZorvRAM Frozen");
    // ASSERT leaves the test here if the text is absent, because the next line dereferences the
    // optional.
    ASSERT_TRUE(card.leakText.has_value());
    EXPECT_TRUE(card.leakText->starts_with("Leak +")) << *card.leakText;
    EXPECT_EQ(card.background, ZorvGlassTokens::danger.withOpacity(0.16));

    card = makeProcessRowCardModel(sample(), {});
    EXPECT_EQ(card.statusBadge, ProcessRowCardModel::StatusBadge::none);
    // leakText counts as true when it holds a value, so this checks that it is absent, not that
    // its text is empty.
    EXPECT_FALSE(card.leakText || card.showsAutoFreezeMark || card.showsGuardMark || card.showsSystemBadge);

    card = makeProcessRowCardModel(sample(ProcessHealthState::stopped), {});
    EXPECT_EQ(card.statusBadge, ProcessRowCardModel::StatusBadge::health);
}

TEST(ProcessRowCardModel, IdentityLineAndOwnProcess) {
    ProcessEntry process = sample();
    process.childCount = 3;
    process.healthReason = "no answer for 6 s";
    process.bundleIdentifier = "org.example.player";
    process.isOwnedByCurrentUser = false;
    process.isOwnProcess = true;
    ProcessRowCardInputs inputs;
    // The language changes the child suffix and the kill title, while the PID label and the health
    // reason come through as they are.
    inputs.language = ZorvLanguage::tr;
    const ProcessRowCardModel card = makeProcessRowCardModel(process, inputs);
    EXPECT_EQ(card.pidText, "PID 812");
    EXPECT_EQ(card.childText, "+3 alt");
    // With both a health reason and a bundle identifier set, the reason takes the detail text.
    EXPECT_EQ(card.detailText, "• no answer for 6 s");
    EXPECT_EQ(card.userColour, ZorvGlassTokens::warning);
    EXPECT_FALSE(card.checkEnabled);
    EXPECT_FALSE(card.showsKillButton);
    // The title is filled in even though the button is hidden for this entry.
    EXPECT_EQ(card.killTitle, "Öldür");
}

TEST(ProcessRowCardModel, FiguresAndTreeTotals) {
    // Tree totals need both the apps tab and a real gap to the process's own figures: 37.5 against
    // 12.5 switches to the sum, but 12.6 against 12.5 with equal memory does not. The load limits
    // are inclusive: 50.0 turns bold and 80.0 adds the danger colour, while 79.9 is only bold.
    struct Case {
        KillSidebarTab tab;
        double cpu;
        double treeCPU;
        std::int64_t memory;
        std::int64_t treeMemory;
        bool tree;
        const char* cpuText;
        bool bold;
        bool danger;
    };
    const Case cases[] = {
        {KillSidebarTab::apps, 12.5, 37.5, 100, 300, true, "Σ 37.5% CPU", false, false},
        {KillSidebarTab::allProcesses, 12.5, 37.5, 100, 300, false, "12.5% CPU", false, false},
        {KillSidebarTab::apps, 12.5, 12.6, 300, 300, false, "12.5% CPU", false, false},
        {KillSidebarTab::apps, 50.0, 0, 0, 0, false, "50.0% CPU", true, false},
        {KillSidebarTab::apps, 80.0, 0, 0, 0, false, "80.0% CPU", true, true},
        {KillSidebarTab::apps, 79.9, 0, 0, 0, false, "79.9% CPU", true, false},
    };
    for (const Case& test : cases) {
        ProcessEntry process = sample();
        // Held at 3 for every row, so having children is not enough by itself to show tree totals.
        process.childCount = 3;
        process.cpuPercent = test.cpu;
        process.treeCPUPercent = test.treeCPU;
        process.memoryBytes = test.memory;
        process.treeMemoryBytes = test.treeMemory;
        ProcessRowCardInputs inputs;
        inputs.tab = test.tab;
        const ProcessRowCardModel card = makeProcessRowCardModel(process, inputs);
        SCOPED_TRACE(test.cpuText);
        EXPECT_EQ(card.usesTreeFigures, test.tree);
        EXPECT_EQ(card.cpuText, test.cpuText);
        EXPECT_EQ(card.cpuBold, test.bold);
        EXPECT_EQ(card.cpuColour == ZorvGlassTokens::danger, test.danger);
        // The tooltip and the memory prefix must switch together with the tree flag, so the card
        // never mixes own and summed figures.
        EXPECT_EQ(card.figuresTooltip.has_value(), test.tree);
        EXPECT_EQ(card.memoryText.starts_with("Σ "), test.tree);
    }
}

TEST(ProcessRowCardModel, PathLineButtonsFollowHoverAndSelection) {
    ProcessEntry process = sample();
    ProcessRowCardInputs inputs;
    EXPECT_FALSE(makeProcessRowCardModel(process, inputs).showsPathButtons);
    // Hovering stays on for the rest of the test, so the later checks build on it.
    inputs.isHovering = true;
    EXPECT_TRUE(makeProcessRowCardModel(process, inputs).showsPathButtons);
    EXPECT_EQ(makeProcessRowCardModel(process, inputs).pathSymbol, "doc.plaintext");
    process.bundlePath = "";
    EXPECT_EQ(makeProcessRowCardModel(process, inputs).pathSymbol, "app.dashed");
    EXPECT_EQ(makeProcessRowCardModel(process, inputs).fullPath, "/opt/player/player");
    // With the executable path cleared, the buttons stay hidden although the row is now both
    // hovered and selected.
    process.executablePath.clear();
    inputs.isSelected = true;
    EXPECT_FALSE(makeProcessRowCardModel(process, inputs).showsPathButtons);
}
