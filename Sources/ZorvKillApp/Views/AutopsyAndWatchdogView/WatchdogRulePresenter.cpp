/*
 * Turns watchdog conditions, responses and whole rules into short English or Turkish texts. Each
 * function depends on its arguments alone and keeps no state, so calls may come in any order. The
 * functions share one pattern: a switch returns the text of the named cases, and the last case
 * breaks out to a return below it, which also catches a value outside the enumeration.
 */
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/WatchdogRulePresenter.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <cmath>

namespace zorv::app {

namespace {

// Whole percent, cut toward zero; a value too large for a whole number type still prints its digits.
std::string wholeNumber(double value) {
    // Truncating first leaves no fraction for the formatter to round, so 89.9 reads 89 and the
    // text does not overstate the threshold.
    return text::fixedPoint(std::trunc(value), 0);
}

} // namespace

// With a CPU threshold of 120, 60 seconds and the filter "Foo", the English text is "Trigger when
// CPU ≥ 120% for 60s [Foo]".
std::string describeRule(const WatchdogRule& rule, ZorvLanguage language) {
    // The suffix carries its own leading space, so a rule without a filter ends with no stray
    // blank.
    const std::string suffix = rule.targetAppNameFilter ? " [" + *rule.targetAppNameFilter + "]" : std::string();
    const std::string duration = std::to_string(rule.durationSeconds);
    switch (rule.condition) {
    case WatchdogConditionKind::sustainedHighCPU: {
        const std::string threshold = wholeNumber(rule.thresholdValue);
        return zorvText("Trigger when CPU \u2265 " + threshold + "% for " + duration + "s" + suffix,
                        "CPU " + duration + " sn boyunca \u2265 %" + threshold + " olduğunda tetiklenir" + suffix, {},
                        language);
    }
    case WatchdogConditionKind::memoryLimitExceeded: {
        // Memory keeps one decimal, since cutting to whole gigabytes would show 1.5 as 1.
        const std::string threshold = text::fixedPoint(rule.thresholdValue, 1);
        return zorvText("Trigger when RAM \u2265 " + threshold + " GB for " + duration + "s" + suffix,
                        "RAM " + duration + " sn boyunca \u2265 " + threshold + " GB olduğunda tetiklenir" + suffix, {},
                        language);
    }
    case WatchdogConditionKind::notResponding:
        break;
    }
    // No threshold appears here: this sentence uses only the duration and the filter.
    return zorvText("Trigger when app is Not Responding for " + duration + "s" + suffix,
                    "Uygulama " + duration + " sn boyunca yanıt vermediğinde tetiklenir" + suffix, {}, language);
}

std::string conditionTitle(WatchdogConditionKind condition, ZorvLanguage language) {
    switch (condition) {
    case WatchdogConditionKind::sustainedHighCPU:
        // The symbols read the same in both languages, so this title and the next skip the
        // translation call.
        return "CPU \u2265 %";
    case WatchdogConditionKind::memoryLimitExceeded:
        return "RAM \u2265 GB";
    case WatchdogConditionKind::notResponding:
        break;
    }
    return zorvText("Not Responding", "Yanıt Vermiyor", {}, language);
}

std::string responseTitle(WatchdogResponseAction action, ZorvLanguage language) {
    switch (action) {
    case WatchdogResponseAction::notifyOnly:
        return zorvText("Notify Only", "Sadece Bildir", {}, language);
    case WatchdogResponseAction::throttleLowPriority:
        return zorvText("Brake (renice)", "Frenle (renice)", {}, language);
    case WatchdogResponseAction::suspendProcess:
        return zorvText("Pause (SIGSTOP)", "Duraklat", {}, language);
    case WatchdogResponseAction::forceKillTree:
        break;
    }
    return zorvText("Kill Tree", "Ağacı Öldür", {}, language);
}

} // namespace zorv::app
