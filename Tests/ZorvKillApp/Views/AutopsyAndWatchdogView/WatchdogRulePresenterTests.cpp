/*
 * Checks the wording of watchdog rules and the reading of a typed threshold. Rules built by the
 * helper go through describeRule in both languages, and strings go through parseWatchdogThreshold,
 * which gives a number for any input. The titles of the condition and response pickers are
 * compared directly.
 */
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/WatchdogRulePresenter.hpp"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// Sets only what the sentence is made from; the other fields of the rule keep their defaults.
WatchdogRule rule(WatchdogConditionKind condition, double threshold, std::int64_t duration,
                  std::optional<std::string> filter) {
    WatchdogRule result;
    result.condition = condition;
    result.thresholdValue = threshold;
    result.durationSeconds = duration;
    result.targetAppNameFilter = std::move(filter);
    return result;
}

TEST(WatchdogRulePresenter, RuleSentencesInBothLanguages) {
    using enum WatchdogConditionKind;
    struct Case {
        WatchdogRule rule;
        std::string en;
        std::string tr;
    };
    // A CPU threshold loses its fraction towards zero, so 95.9 reads 95 and -3.7 reads -3, while a
    // RAM threshold keeps one decimal. The sentence for an app that does not respond leaves the
    // threshold out, so its 120 appears nowhere. A missing filter adds nothing, but an empty one
    // still adds "[]", and spaces inside a filter are kept.
    const std::vector<Case> cases = {
        {rule(sustainedHighCPU, 95.9, 60, std::nullopt), "Trigger when CPU \u2265 95% for 60s",
         "CPU 60 sn boyunca \u2265 %95 olduğunda tetiklenir"},
        {rule(sustainedHighCPU, -3.7, 5, std::string("")), "Trigger when CPU \u2265 -3% for 5s []",
         "CPU 5 sn boyunca \u2265 %-3 olduğunda tetiklenir []"},
        {rule(memoryLimitExceeded, 6, 60, std::string("Firefox")), "Trigger when RAM \u2265 6.0 GB for 60s [Firefox]",
         "RAM 60 sn boyunca \u2265 6.0 GB olduğunda tetiklenir [Firefox]"},
        {rule(memoryLimitExceeded, 120, 60, std::nullopt), "Trigger when RAM \u2265 120.0 GB for 60s",
         "RAM 60 sn boyunca \u2265 120.0 GB olduğunda tetiklenir"},
        {rule(notResponding, 120, 30, std::string("  code  ")), "Trigger when app is Not Responding for 30s [  code  ]",
         "Uygulama 30 sn boyunca yanıt vermediğinde tetiklenir [  code  ]"},
        // Larger than any whole-number type: still a sentence, with every digit.
        {rule(sustainedHighCPU, 1e20, 60, std::nullopt), "Trigger when CPU \u2265 100000000000000000000% for 60s",
         "CPU 60 sn boyunca \u2265 %100000000000000000000 olduğunda tetiklenir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.en);
        EXPECT_EQ(app::describeRule(c.rule, ZorvLanguage::en), c.en);
        EXPECT_EQ(app::describeRule(c.rule, ZorvLanguage::tr), c.tr);
    }
}

// The whole string must be one finite decimal number, otherwise the result is 100. A single comma
// works as the decimal point, so "1,5e1" gives 15, but "1,5,0" falls back. One leading sign is
// accepted and two are not. Spaces are not trimmed, and "1e999" falls back because it is too large
// for a double.
TEST(WatchdogRulePresenter, ThresholdParsing) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"120", 120}, {"95,5", 95.5}, {"0.25", 0.25}, {"-3", -3},     {"+7", 7},      {"1e2", 100},   {"1,5e1", 15},
        {"", 100},    {" 12", 100},   {"12 ", 100},   {"abc", 100},   {"12abc", 100}, {"++1", 100},   {"+-1", 100},
        {"+", 100},   {"inf", 100},   {"nan", 100},   {"1e999", 100}, {"0x10", 100},  {"1,5,0", 100},
    };
    for (const auto& [text, value] : cases) {
        // Names the input on failure, since many of the cases expect the same 100.
        SCOPED_TRACE(text);
        EXPECT_EQ(app::parseWatchdogThreshold(text), value);
    }
}

TEST(WatchdogRulePresenter, PickerTitles) {
    EXPECT_EQ(app::conditionTitle(WatchdogConditionKind::sustainedHighCPU, ZorvLanguage::tr), "CPU \u2265 %");
    EXPECT_EQ(app::conditionTitle(WatchdogConditionKind::memoryLimitExceeded, ZorvLanguage::tr), "RAM \u2265 GB");
    EXPECT_EQ(app::conditionTitle(WatchdogConditionKind::notResponding, ZorvLanguage::tr), "Yanıt Vermiyor");
    const std::vector<std::pair<WatchdogResponseAction, std::string>> responses = {
        {WatchdogResponseAction::notifyOnly, "Sadece Bildir"},
        {WatchdogResponseAction::throttleLowPriority, "Frenle (renice)"},
        {WatchdogResponseAction::suspendProcess, "Duraklat"},
        {WatchdogResponseAction::forceKillTree, "Ağacı Öldür"},
    };
    for (const auto& [action, text] : responses) {
        EXPECT_EQ(app::responseTitle(action, ZorvLanguage::tr), text);
    }
    // The English title names the signal, which the Turkish one leaves out.
    EXPECT_EQ(app::responseTitle(WatchdogResponseAction::suspendProcess, ZorvLanguage::en), "Pause (SIGSTOP)");
}

} // namespace
} // namespace zorv
