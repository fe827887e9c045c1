#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zorv {

// The machine's thermal state, in rising severity; the built-in ordering follows it.
enum class ThermalLevel { nominal, fair, serious, critical };

inline constexpr std::array<ThermalLevel, 4> allThermalLevels{ThermalLevel::nominal, ThermalLevel::fair,
                                                              ThermalLevel::serious, ThermalLevel::critical};
std::string_view rawValue(ThermalLevel level);
bool fromRawValue(std::string_view text, ThermalLevel& out);

inline constexpr int severity(ThermalLevel level) {
    return static_cast<int>(level);
}

// One reading of thermal state, battery and total CPU load. Without a battery the reading says 100 %,
// charging, not on battery power.
struct ThermalBatterySnapshot {
    ThermalLevel thermalLevel = ThermalLevel::nominal;
    bool hasBattery = false;
    std::int64_t batteryPercent = 0;
    bool isCharging = false;
    bool isOnBatteryPower = false;
    double cpuTotalPercent = 0; // busy share of all cores since the previous reading, 0 to 100

    bool operator==(const ThermalBatterySnapshot&) const = default;
};

} // namespace zorv
