#pragma once

#include "ZorvKillCore/Models/WatchdogRecords.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <string>
#include <string_view>

namespace zorv::app {

// The sentence under a watchdog rule's name that says when it fires. The English form puts the
// threshold before the duration, the Turkish one after it; a present filter (even an empty one)
// closes it in brackets.
std::string describeRule(const WatchdogRule& rule, ZorvLanguage language);

// The composer's threshold: commas read as decimal points and the whole text must be one finite
// decimal number (optional sign, digits, fraction, exponent); anything else gives 100.
double parseWatchdogThreshold(std::string_view text);

// The texts of the composer's condition picker and of a rule's response picker.
std::string conditionTitle(WatchdogConditionKind condition, ZorvLanguage language);
std::string responseTitle(WatchdogResponseAction action, ZorvLanguage language);

} // namespace zorv::app
