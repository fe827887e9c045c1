/*
 * Checks the texts, colours, counts and widths that the version badge, the memory pill and the
 * memory card show, without creating a widget. A summary and a language go into make(), and the
 * returned model is compared field by field. The layout helpers and the command feedback are plain
 * functions, tested with tables of values around their limits.
 */
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/UI/ZorvVersionBadge.hpp"
#include "ZorvKit/UI/ZorvVirtualMemoryPresentation.hpp"

#include <gtest/gtest.h>

using namespace zorv;

TEST(ZorvVersionBadge, ShowsTheBuildOnlyWhenAsked) {
    // The flag alone decides whether the build appears. Empty parts are not replaced: an empty
    // build still prints its parentheses, and an empty version leaves the bare v.
    const struct {
        ZorvAppVersion version;
        bool showBuild;
        std::string text;
    } cases[] = {
        {{"2.0", "310"}, true, "v2.0 (310)"}, {{"2.0", "310"}, false, "v2.0"}, {{"2.0", "2.0"}, false, "v2.0"},
        {{"2.0", ""}, true, "v2.0 ()"},       {{"", "7"}, false, "v"},         {{"", "7"}, true, "v (7)"},
    };
    for (const auto& c : cases) {
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro argument at the comma inside the braces.
        EXPECT_EQ((ZorvVersionBadge{c.version, c.showBuild}.text()), c.text);
    }
}

TEST(ZorvVirtualMemoryPill, TitleSymbolAndColourFollowTheSummary) {
    ZorvVirtualMemorySummary none;
    ZorvVirtualMemorySummary swapOnly;
    swapOnly.swapUsedBytes = 1'200'000'000;
    swapOnly.swapTotalBytes = 4'000'000'000;
    // Swap that exists but is unused: the title then names the total too, as in 0 B / 2.00 GB.
    ZorvVirtualMemorySummary swapIdle;
    swapIdle.swapTotalBytes = 2'000'000'000;
    // Copied from swapOnly, so the title has to join both figures: 64.00 GB of pool and 1.20 GB of
    // swap. A GB is 10^9 bytes here.
    ZorvVirtualMemorySummary pool = swapOnly;
    pool.activeDiskPoolCount = 1;
    pool.diskPoolVirtualBytes = 64'000'000'000;

    // Critical pressure gives the danger colour with or without a pool. Warning shows only without
    // a pool, since an active pool keeps its violet. The level is compared with case, so
    // "Critical" counts as no known level and stays cyan.
    const struct {
        ZorvVirtualMemorySummary summary;
        std::string pressure;
        ZorvLanguage language;
        std::string title;
        std::string symbol;
        ZorvColor colour;
    } cases[] = {
        {none, "normal", ZorvLanguage::en, "VM ON", "memorychip", ZorvSuiteTint::cyan},
        {none, "normal", ZorvLanguage::tr, "Sanal Bellek ON", "memorychip", ZorvSuiteTint::cyan},
        {none, "critical", ZorvLanguage::en, "VM ON", "memorychip", ZorvGlassTokens::danger},
        {none, "warning", ZorvLanguage::en, "VM ON", "memorychip", ZorvGlassTokens::warning},
        {none, "Critical", ZorvLanguage::en, "VM ON", "memorychip", ZorvSuiteTint::cyan},
        {swapOnly, "normal", ZorvLanguage::en, "VM: Swap 1.20 GB", "memorychip", ZorvSuiteTint::cyan},
        {swapOnly, "warning", ZorvLanguage::en, "VM: Swap 1.20 GB", "memorychip", ZorvGlassTokens::warning},
        {swapIdle, "normal", ZorvLanguage::en, "VM: Swap 0 B / 2.00 GB", "memorychip", ZorvSuiteTint::cyan},
        {pool, "warning", ZorvLanguage::en, "VM: Pool 64.00 GB + Swap 1.20 GB", "externaldrive.badge.timemachine",
         ZorvSuiteTint::violet},
        {pool, "critical", ZorvLanguage::en, "VM: Pool 64.00 GB + Swap 1.20 GB", "externaldrive.badge.timemachine",
         ZorvGlassTokens::danger},
    };
    for (const auto& c : cases) {
        // A copy, because the table is const and its rows share the same summaries under different
        // pressures.
        auto summary = c.summary;
        summary.pressureLevel = c.pressure;
        const auto model = ZorvVirtualMemoryPillModel::make(summary, c.language);
        EXPECT_EQ(model.title, c.title);
        EXPECT_EQ(model.symbol, c.symbol) << c.title;
        EXPECT_EQ(model.statusColour, c.colour) << c.title << " " << c.pressure;
        EXPECT_EQ(model.help, c.language == ZorvLanguage::en
                                  ? "Virtual Memory active — click to open ZorvRAM"
                                  : "Sanal Bellek aktif — ZorvRAM ile yönetmek için tıklayın");
    }
}

TEST(ZorvVirtualMemoryCard, ColumnsChangeAtTheGridBoundaries) {
    using Card = ZorvVirtualMemoryCardModel;
    // A further column appears only once its minimum width and the spacing before it fit in full.
    // Gauges go from 1 to 2 at exactly 514, pills from 1 to 2 at 318 and from 3 to 4 at 644; a
    // width of 513.9 is not rounded up. The last argument of the call is the upper limit, 2 for
    // gauges and 4 for pills.
    const struct {
        double width;
        int gauges;
        int pills;
    } cases[] = {{513.9, 1, 3}, {514, 2, 3}, {643.9, 2, 3}, {644, 2, 4}, {317, 1, 1}, {318, 1, 2}, {200, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(adaptiveColumnCount(c.width, Card::gaugeColumnMinimum, Card::gaugeColumnSpacing, 2), c.gauges)
            << c.width;
        EXPECT_EQ(adaptiveColumnCount(c.width, Card::pillColumnMinimum, Card::pillColumnSpacing, 4), c.pills)
            << c.width;
    }
}

TEST(ZorvVirtualMemoryCard, AQuietSummaryShowsStandby) {
    // With both flags false and a default summary, the card offers no buttons at all.
    const auto model = ZorvVirtualMemoryCardModel::make({}, ZorvLanguage::en, ZorvColor::rgb(1, 2, 3), false, false);
    EXPECT_FALSE(model.active);
    EXPECT_EQ(model.statusText, "STANDBY");
    EXPECT_EQ(model.statusColour, ZorvGlassTokens::success);
    EXPECT_FALSE(model.showLiveBadge);
    EXPECT_TRUE(model.effectiveText.empty());
    // A total of zero has to read as 0%, not as the result of a division by zero.
    EXPECT_EQ(model.gauges[0].valueText, "0 B / 0 B (0%)");
    // Without swap, the second gauge puts a word where the percentage would be.
    EXPECT_EQ(model.gauges[1].valueText, "0 B (Standby)");
    EXPECT_EQ(model.gauges[1].fraction, 0);
    EXPECT_EQ(model.pills[0].value, "0 B / 0 B");
    EXPECT_EQ(model.pills[0].detail, "");
    EXPECT_EQ(model.pills[0].tint, ZorvGlassTokens::textSecondary);
    EXPECT_EQ(model.pills[1].value, "Off");
    EXPECT_EQ(model.pills[2].value, "Off");
    EXPECT_EQ(model.pills[3].value, "0 frozen");
    EXPECT_EQ(model.pills[3].tint, ZorvGlassTokens::textMuted);
    EXPECT_TRUE(model.actions.empty());
}

TEST(ZorvVirtualMemoryCard, StatusFiguresAndButtonsFollowTheSummary) {
    ZorvVirtualMemorySummary s;
    s.physicalTotalBytes = 16'000'000'000;
    s.physicalUsedBytes = 8'000'000'000;
    s.swapTotalBytes = 4'000'000'000;
    s.swapUsedBytes = 1'000'000'000;
    s.swapFileCount = 2;
    s.swapEncrypted = true;
    s.frozenAppCount = 3;
    s.isZorvRAMRunning = true;
    s.pressureLevel = "warning";
    auto model = ZorvVirtualMemoryCardModel::make(s, ZorvLanguage::en, ZorvColor::rgb(1, 2, 3), true, false);
    EXPECT_EQ(model.statusText, "ACTIVE");
    // Warning pressure does not change the card's status colour, unlike the pill's without a pool.
    EXPECT_EQ(model.statusColour, ZorvSuiteTint::cyan);
    EXPECT_EQ(model.gauges[1].tint, ZorvSuiteTint::cyan);
    EXPECT_TRUE(model.showLiveBadge);
    // Physical memory plus swap: 16 GB + 4 GB.
    EXPECT_EQ(model.effectiveText, "Effective: 20.00 GB");
    EXPECT_EQ(model.gauges[0].valueText, "8.00 GB / 16.00 GB (50%)");
    EXPECT_EQ(model.gauges[1].valueText, "1.00 GB / 4.00 GB (25%)");
    // The label carries the number of swap files, and the detail joins the used share, 1 of 4 GB,
    // with the cipher because swapEncrypted is set.
    EXPECT_EQ(model.pills[0].label, "Swap (2)");
    EXPECT_EQ(model.pills[0].detail, "25% • AES-XTS");
    EXPECT_EQ(model.pills[3].value, "3 frozen");
    EXPECT_EQ(model.pills[3].tint, ZorvGlassTokens::warning);
    ASSERT_EQ(model.actions.size(), 2u); // the tool alone: no Disk Lab
    // The number is the summary's count of frozen apps.
    EXPECT_EQ(model.actions[1].title, "Thaw (3)");

    // The same summary is changed and used again, so the running tool and the three frozen apps
    // still apply to the second model.
    s.pressureLevel = "critical";
    s.mountedSparseDiskCount = 1;
    model = ZorvVirtualMemoryCardModel::make(s, ZorvLanguage::tr, ZorvColor::rgb(1, 2, 3), false, true);
    EXPECT_EQ(model.statusColour, ZorvGlassTokens::danger);
    EXPECT_EQ(model.statusText, "AÇIK");
    // There are three buttons although the first flag is now false; Disk Lab comes last.
    ASSERT_EQ(model.actions.size(), 3u);
    EXPECT_EQ(model.actions[2].kind, ZorvSuiteCommandKind::ramOpenDiskLab);
}

TEST(ZorvVirtualMemoryCard, GaugeFillKeepsASmallShareVisibleAndStopsAtTheTrack) {
    // On a track of 300, a share of 0.001 would be 0.3 wide and is raised to 4, so that it can be
    // seen. Zero, negative and NaN shares draw nothing, and 1.5 is cut to the full 300.
    const struct {
        double fraction;
        double width;
    } cases[] = {{0.001, 4}, {0, 0}, {-1, 0}, {std::nan(""), 0}, {0.5, 150}, {1.5, 300}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ZorvVirtualMemoryCardModel::gaugeFillWidth(c.fraction, 300), c.width) << c.fraction;
    }
}

TEST(ZorvVirtualMemoryCard, CommandFeedbackPrefersTheBusSummary) {
    using Card = ZorvVirtualMemoryCardModel;
    // While the result's summary is empty, the text is chosen by command kind and language.
    ZorvSuiteCommandResult ok;
    ok.succeeded = true;
    EXPECT_EQ(Card::commandFeedback(ZorvSuiteCommandKind::ramSmartOffload, ok, ZorvLanguage::en),
              "Completed ZorvRAM Smart RAM Offload");
    EXPECT_EQ(Card::commandFeedback(ZorvSuiteCommandKind::ramThawAll, ok, ZorvLanguage::tr),
              "ZorvRAM CLI ile donuk uygulamalar uyandırıldı");
    // A summary from the command replaces the built-in text word for word.
    ok.summary = "done by the tool";
    EXPECT_EQ(Card::commandFeedback(ZorvSuiteCommandKind::ramThawAll, ok, ZorvLanguage::en), "done by the tool");
    // A failure without a summary gives an empty text, so the success wording never stands in for
    // it.
    ZorvSuiteCommandResult failed;
    EXPECT_EQ(Card::commandFeedback(ZorvSuiteCommandKind::ramThawAll, failed, ZorvLanguage::en), "");
}
