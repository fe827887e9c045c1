/*
 * Holds the conversions that the credits views share, so that an amount or a health state looks
 * the same wherever they show it. Amounts arrive in micros: creditsNumber divides them by the
 * account's credit unit and leaves the formatting to ZorvCreditsUIFormatter, while dollarText
 * divides by a fixed million.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsUIFormatter.hpp"
#include "ZorvKitCloud/ZorvCreditsAddresses.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zorv {

ZorvColor ZorvCreditsViewCommon::healthColour(ZorvCreditsHealthStatus status) {
    switch (status) {
    case ZorvCreditsHealthStatus::healthy:
        return ZorvGlassTokens::success;
    case ZorvCreditsHealthStatus::warning:
        return ZorvGlassTokens::warning;
    case ZorvCreditsHealthStatus::critical:
        return ZorvGlassTokens::danger;
    // Disconnected leaves the switch and shares the muted colour with values outside the enum.
    case ZorvCreditsHealthStatus::disconnected:
        break;
    }
    return ZorvGlassTokens::textMuted;
}

std::string ZorvCreditsViewCommon::creditsNumber(std::int64_t micros, std::int64_t unitMicros, ZorvLanguage language) {
    // The lower bound of 1 prevents a division by zero. 2,500,000 micros at a unit of 10,000 give
    // 250; a negative amount becomes 0 in formatCredits.
    const double unit = static_cast<double>(std::max<std::int64_t>(unitMicros, 1));
    return ZorvCreditsUIFormatter::formatCredits(static_cast<double>(micros) / unit, language);
}

std::string ZorvCreditsViewCommon::creditsText(std::int64_t micros, std::int64_t unitMicros, ZorvLanguage language) {
    return creditsNumber(micros, unitMicros, language) + " " + zorvText("cr", "kr", {}, language);
}

std::string ZorvCreditsViewCommon::dollarText(std::int64_t micros) {
    // 1,234,567 micros come out as 1.23.
    double dollars = static_cast<double>(micros) / 1'000'000.0;
    if (!std::isfinite(dollars) || dollars < 0) {
        dollars = 0;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.2f", dollars);
    // The C locale may use a comma; the dollar figure always shows a point.
    std::string figure = buffer;
    std::replace(figure.begin(), figure.end(), ',', '.');
    return "≈ $" + figure;
}

std::string_view ZorvCreditsViewCommon::portalHostName() {
    return ZorvCreditsAddresses::portalHostName;
}

std::string ZorvCreditsViewCommon::text(std::string_view en, std::string_view tr, ZorvLanguage language) {
    return zorvText(en, tr, {}, language);
}

} // namespace zorv
