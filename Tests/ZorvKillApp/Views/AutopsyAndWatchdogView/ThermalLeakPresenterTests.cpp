/*
 * Checks the display values of the thermal, focus mode, memory leak and auto-freeze cards. Each
 * test hands plain readings, profiles, alerts or rules to a make function and compares the texts,
 * colours and optional parts it returns. An optional part left empty means the card does not show
 * it, as with the idle text or the wake-all button. The numbers are picked at the edges of
 * rounding, sorting and clamping, so changing one usually means working out the expected text
 * again.
 */
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/LeakFreezePresenter.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/ThermalFocusPresenter.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(ThermalRadarPresenter, PowerStateFollowsTheFlags) {
    struct Case {
        ThermalBatterySnapshot reading;
        ZorvLanguage language;
        std::string symbol;
        ZorvColor colour;
        std::string text;
    };
    // Symbol and colour change with the fourth and fifth fields, which are opposites in every case
    // here. The text depends on the second: when it is false the desktop wording appears and the
    // percentage does not, even beside the battery.75 symbol.
    const std::vector<Case> cases = {
        {{ThermalLevel::nominal, false, 100, true, false, 0},
         ZorvLanguage::en,
         "battery.100.bolt",
         ZorvGlassTokens::success,
         "Desktop / AC Power"},
        {{ThermalLevel::nominal, false, 100, false, true, 0},
         ZorvLanguage::tr,
         "battery.75",
         ZorvGlassTokens::warning,
         "Masaüstü / Prizde"},
        {{ThermalLevel::nominal, true, 42, false, true, 0},
         ZorvLanguage::en,
         "battery.75",
         ZorvGlassTokens::warning,
         "42% (Battery)"},
        {{ThermalLevel::nominal, true, 42, true, false, 0},
         ZorvLanguage::tr,
         "battery.100.bolt",
         ZorvGlassTokens::success,
         "42% (Şarjda)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto power = app::powerState(c.reading, c.language);
        EXPECT_EQ(power.symbol, c.symbol);
        EXPECT_EQ(power.colour, c.colour);
        EXPECT_EQ(power.text, c.text);
    }
}

TEST(ThermalRadarPresenter, PillCPUTextAndConsumerColours) {
    EXPECT_EQ(app::thermalPill(ThermalLevel::fair, ZorvLanguage::tr).text, "Ilık / Yükte");
    EXPECT_EQ(app::thermalPill(ThermalLevel::critical, ZorvLanguage::en),
              (app::ThermalPill{"CRITICAL HEAT", ZorvGlassTokens::danger}));
    EXPECT_EQ(app::thermalPill(ThermalLevel::nominal, ZorvLanguage::en).colour, ZorvGlassTokens::success);
    // The total is rounded to a whole percent with halves going up: 37.5 gives 38 and 37.4 gives
    // 37. The case 0.5 matters most, since rounding halves to the even number would print 0.
    EXPECT_EQ(app::totalCPUText(37.5), "CPU 38%");
    EXPECT_EQ(app::totalCPUText(37.4), "CPU 37%");
    EXPECT_EQ(app::totalCPUText(0.5), "CPU 1%");

    ProcessEntry heavy;
    heavy.cpuPercent = 50.0;
    EXPECT_EQ(app::powerConsumerRow(heavy).cpuText, "50.0%");
    EXPECT_EQ(app::powerConsumerRow(heavy).cpuColour, ZorvGlassTokens::danger);
    // The colour follows the value, not the printed text: 49.96 is shown as 50.0% but is still
    // below 50, so it does not turn to the danger colour.
    heavy.cpuPercent = 49.96;
    EXPECT_EQ(app::powerConsumerRow(heavy).cpuText, "50.0%");
    EXPECT_EQ(app::powerConsumerRow(heavy).cpuColour, ZorvGlassTokens::textSecondary);

    const auto idle = app::makeThermalRadar({}, {}, ZorvLanguage::tr);
    EXPECT_EQ(idle.idleText, "Sistem serin ve sakin çalışıyor.");
    EXPECT_TRUE(idle.consumers.empty());
    // One consumer is enough to remove the idle text.
    EXPECT_FALSE(app::makeThermalRadar({}, {heavy}, ZorvLanguage::en).idleText);
}

// The same two profiles are shown first without a session and then with one, so the differences
// come from the session, the typed text and the language.
TEST(FocusModesPresenter, SessionBoxActiveProfileAndAddTexts) {
    FocusProfile coding{ZorvUUID::random(), "Coding", FocusActionMode::freeze, {"Slack", "Music"}};
    FocusProfile gaming{ZorvUUID::random(), "Gaming", FocusActionMode::quit, {}};
    const auto quiet = app::makeFocusModes({coding, gaming}, std::nullopt, {}, ZorvLanguage::en);
    EXPECT_FALSE(quiet.restoreText);
    EXPECT_FALSE(quiet.sessionTitle);
    EXPECT_FALSE(quiet.profiles[0].activateIsActive);
    EXPECT_FALSE(quiet.profiles[1].activateIsActive);
    EXPECT_EQ(quiet.profiles[0].modeBadge, "Freeze (0% CPU)");
    EXPECT_EQ(quiet.profiles[1].modeBadge, "Quit (Free RAM)");
    // A profile without an entry in the text map gets an empty string.
    EXPECT_EQ(quiet.profiles[0].addText, "");

    ActiveFocusSession session;
    // The session points at the second profile, so a result that always marked the first as active
    // would fail.
    session.profileID = gaming.id;
    session.profileName = "Gaming";
    // Sizes use units of 1000 here too: 1,500,000,000 bytes print as 1.50 GB.
    session.reclaimedMemoryBytes = 1'500'000'000;
    session.affectedAppNames = {"Browser", "Chat", "Mail"};
    // The text map is keyed by profile id, so "Fire" belongs to the first profile although the
    // second is active.
    const auto active = app::makeFocusModes({coding, gaming}, session, {{coding.id, "Fire"}}, ZorvLanguage::tr);
    EXPECT_EQ(active.restoreText, "Geri Yükle");
    // The 3 is the number of affected app names in the session.
    EXPECT_EQ(active.sessionTitle, "Aktif: Gaming (3 uygulama)");
    EXPECT_EQ(active.sessionFootprint, "Kurtarılan/dondurulan bellek: 1.50 GB");
    EXPECT_FALSE(active.profiles[0].activateIsActive);
    EXPECT_TRUE(active.profiles[1].activateIsActive);
    EXPECT_EQ(active.profiles[0].addText, "Fire");
    EXPECT_EQ(active.profiles[0].chips, (std::vector<std::string>{"Slack", "Music"}));
}

TEST(MemoryLeakPresenter, EveryAlertLargestGrowthFirst) {
    // Without alerts there is no card at all, rather than a card with no rows.
    EXPECT_FALSE(app::makeMemoryLeakCard({}, ZorvLanguage::en));
    std::map<std::int32_t, MemoryLeakAlert> alerts;
    // Growth rises with the pid, from 10 MB for pid 1 to 300 MB for pid 30. The map iterates by
    // ascending pid, so pid 30 can come first only if the card sorts the alerts.
    for (std::int32_t pid = 1; pid <= 30; ++pid) {
        alerts[pid] = MemoryLeakAlert{pid, "app" + std::to_string(pid), 0, 1'000'000'000, pid * 10'000'000, 12.34, 300};
    }
    const auto card = app::makeMemoryLeakCard(alerts, ZorvLanguage::en);
    // Reading through an empty optional is undefined, so the test stops here if there is no card.
    ASSERT_TRUE(card);
    ASSERT_EQ(card->rows.size(), 30u);
    EXPECT_EQ(card->rows.front().pid, 30);
    EXPECT_EQ(card->rows.back().pid, 1);
    EXPECT_EQ(card->title, "Memory Leak Radar \u2014 30 Growing Process(es)");
    // The rate is rounded to one decimal: 12.34 becomes 12.3.
    EXPECT_EQ(card->rows.front().growthText, "+300.0 MB (+12.3 MB/min)");
    EXPECT_EQ(card->rows.front().currentText, "\u2192 1.00 GB");
    EXPECT_EQ(card->rows.front().pidText, "PID 30");
    const auto turkish = app::makeMemoryLeakCard(alerts, ZorvLanguage::tr);
    EXPECT_EQ(turkish->title, "Bellek Sızıntısı Radarı \u2014 30 Sürekli Büyüyen Süreç");
    EXPECT_EQ(turkish->rows.front().growthText, "+300.0 MB (+12.3 MB/dk)");
}

TEST(AutoFreezePresenter, WakeAllExplanationAndRows) {
    const AutoFreezeAppRule withBundle{ZorvUUID::random(), "Chat", std::string("org.example.Chat"), "chat", false};
    const AutoFreezeAppRule bare{ZorvUUID::random(), "Player", std::nullopt, "player", true};
    const auto card = app::makeAutoFreezeCard({withBundle, bare}, {}, 8, ZorvLanguage::en);
    EXPECT_FALSE(card.wakeAllText);
    // Only the part with the delay is searched for, so the rest of the sentence may be reworded.
    EXPECT_NE(card.explanation.find("after 8s in the background"), std::string::npos);
    ASSERT_EQ(card.rules.size(), 2u) << "disabled rules are listed too";
    EXPECT_EQ(card.rules[0].bundleIdentifier, "org.example.Chat");
    EXPECT_FALSE(card.rules[1].bundleIdentifier);

    // Three frozen pids offer the wake-all button even with no rules left. The delay 7.9 is cut to
    // 7, not rounded to 8.
    const auto frozen = app::makeAutoFreezeCard({}, {11, 12, 13}, 7.9, ZorvLanguage::tr);
    EXPECT_EQ(frozen.wakeAllText, "Hepsini Uyandır (3)");
    EXPECT_NE(frozen.explanation.find("geçtikten 7 sn sonra"), std::string::npos);
    EXPECT_TRUE(frozen.rules.empty());

    // Converting NaN or a value outside the 64-bit range straight to an integer is undefined in
    // C++. NaN therefore has to give 0, and values too large or too small stop at the nearest
    // limit.
    EXPECT_EQ(app::wholeDelaySeconds(std::nan("")), 0);
    EXPECT_EQ(app::wholeDelaySeconds(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(app::wholeDelaySeconds(-1e300), std::numeric_limits<std::int64_t>::min());
    // Fractions are cut towards zero, so -7.9 gives -7, where rounding down would give -8.
    EXPECT_EQ(app::wholeDelaySeconds(-7.9), -7);
}

} // namespace
} // namespace zorv
