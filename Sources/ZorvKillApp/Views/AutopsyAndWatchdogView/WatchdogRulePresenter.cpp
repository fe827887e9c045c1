#include "ZorvKillApp/Views/AutopsyAndWatchdogView/WatchdogRulePresenter.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zorv::app {

namespace {

std::string fixed(const char* format, double value) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// Whole percent, cut toward zero; a value too large for a whole number type still prints its digits.
std::string wholeNumber(double value) {
    return fixed("%.0f", std::trunc(value));
}

} // namespace

std::string describeRule(const WatchdogRule& rule, ZorvLanguage language) {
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
        const std::string threshold = fixed("%.1f", rule.thresholdValue);
        return zorvText("Trigger when RAM \u2265 " + threshold + " GB for " + duration + "s" + suffix,
                        "RAM " + duration + " sn boyunca \u2265 " + threshold + " GB olduğunda tetiklenir" + suffix, {},
                        language);
    }
    case WatchdogConditionKind::notResponding:
        break;
    }
    return zorvText("Trigger when app is Not Responding for " + duration + "s" + suffix,
                    "Uygulama " + duration + " sn boyunca yanıt vermediğinde tetiklenir" + suffix, {}, language);
}

double parseWatchdogThreshold(std::string_view text) {
    constexpr double fallback = 100;
    std::string decimal(text);
    for (char& c : decimal) {
        if (c == ',') {
            c = '.';
        }
    }
    std::string_view digits = decimal;
    // from_chars takes a minus sign but no plus sign; one plus in front of a number is allowed.
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return fallback;
    }
    // Words such as "inf" and "nan" convert, but no threshold can be infinite or not a number.
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) {
        return fallback;
    }
    return value;
}

std::string conditionTitle(WatchdogConditionKind condition, ZorvLanguage language) {
    switch (condition) {
    case WatchdogConditionKind::sustainedHighCPU:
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
