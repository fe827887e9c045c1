#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

// What the credits views show alike: the health colour of the account, the balance in credits with
// its unit, the balance in US dollars, and the account portal's host name.
struct ZorvCreditsViewCommon {
    ZorvCreditsViewCommon() = delete;

    // disconnected: textMuted, healthy: success, warning: warning, critical: danger.
    static ZorvColor healthColour(ZorvCreditsHealthStatus status);
    // `micros` over the credit unit (a unit below 1 counts as 1), formatted, then " cr" / " kr".
    static std::string creditsText(std::int64_t micros, std::int64_t unitMicros, ZorvLanguage language);
    // The same amount without the unit.
    static std::string creditsNumber(std::int64_t micros, std::int64_t unitMicros, ZorvLanguage language);
    // "≈ $" and the micros as dollars with two decimals and a point; negative reads as 0.
    static std::string dollarText(std::int64_t micros);
    static std::string_view portalHostName();
    // The first text in the language of the block, through the kit's text function.
    static std::string text(std::string_view en, std::string_view tr, ZorvLanguage language);
};

} // namespace zorv
