/*
 * Converts thermal levels to and from their raw names through one table, whose order must stay
 * that of the ThermalLevel enumerators.
 */
#include "ZorvKillCore/Models/ThermalBatterySnapshot.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

constexpr std::array<std::string_view, 4> thermalLevelNames{"nominal", "fair", "serious", "critical"};

} // namespace

std::string_view rawValue(ThermalLevel level) {
    return rawValueIn(thermalLevelNames, level);
}

bool fromRawValue(std::string_view text, ThermalLevel& out) {
    return fromRawValueIn(thermalLevelNames, text, out);
}

} // namespace zorv
