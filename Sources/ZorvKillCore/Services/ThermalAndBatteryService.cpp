/*
 * Combines one reading of the thermal state, the power sources and the CPU counters into a
 * snapshot. The thermal and battery conversions are static and keep no state. The CPU load
 * compares the counters with those of the previous call, so each sample sets the start of the next
 * one's interval.
 */
#include "ZorvKillCore/Services/ThermalAndBatteryService.hpp"

#include <algorithm>
#include <cmath>

namespace zorv {

ThermalAndBatteryService::ThermalAndBatteryService(std::shared_ptr<platform::PowerSensors> sensors)
    : sensors_(std::move(sensors)) {}

ThermalBatterySnapshot ThermalAndBatteryService::sample() {
    const ThermalLevel level = thermalLevel(sensors_->thermalState());
    const BatteryReading battery = batteryReading(sensors_->powerSources());
    const double cpu = sampleHostCPUPercent();
    return ThermalBatterySnapshot{
        level, battery.hasBattery, battery.percent, battery.isCharging, battery.hasBattery && !battery.isPluggedIn,
        cpu};
}

ThermalLevel ThermalAndBatteryService::thermalLevel(int state) {
    // The range is checked before the cast, since -1 would become a huge index.
    if (state < 0 || state >= static_cast<int>(allThermalLevels.size())) {
        return ThermalLevel::nominal;
    }
    return allThermalLevels[static_cast<std::size_t>(state)];
}

ThermalAndBatteryService::BatteryReading
ThermalAndBatteryService::batteryReading(const std::vector<platform::PowerSourceDescription>& sources) {
    for (const auto& source : sources) {
        // A maximum below 1 is skipped too, which keeps the division below from dividing by zero.
        if (!source.currentCapacity || !source.maxCapacity || *source.maxCapacity < 1) {
            continue;
        }
        // Computed in double, as integer division would give 0 for any partial charge: 45 of 60
        // gives 75. A reading of 63 of 60 gives 105 and is clamped to 100.
        const double share =
            static_cast<double>(*source.currentCapacity) / static_cast<double>(*source.maxCapacity) * 100.0;
        // std::round rounds halves away from zero.
        const auto percent = static_cast<std::int64_t>(std::clamp(std::round(share), 0.0, 100.0));
        // A charging source counts as plugged in whatever its state text says.
        if (source.isCharging.value_or(false)) {
            return {true, percent, true, true};
        }
        return {true, percent, false, source.powerSourceState.value_or("") == "AC Power"};
    }
    return {};
}

double ThermalAndBatteryService::sampleHostCPUPercent() {
    const auto ticks = sensors_->cpuTicks();
    // The earlier counters stay in place, so the next successful reading covers the longer
    // interval.
    if (!ticks) {
        return 0;
    }
    std::lock_guard lock(mutex_);
    double result = 0;
    if (prevCPUTicks_) {
        // The kernel's counters only grow; should one go down (a core taken offline takes its
        // time with it), that counter adds nothing rather than a huge wrapped-around amount.
        const auto delta = [](std::uint64_t now, std::uint64_t before) {
            return now > before ? static_cast<double>(now - before) : 0.0;
        };
        // With user up 30, system up 10, nice unchanged and idle up 60, busy is 40 of 100, or 40
        // percent.
        const double busy = delta(ticks->user, prevCPUTicks_->user) + delta(ticks->system, prevCPUTicks_->system) +
                            delta(ticks->nice, prevCPUTicks_->nice);
        const double total = busy + delta(ticks->idle, prevCPUTicks_->idle);
        // Two readings with no counter growth between them give 0 instead of dividing 0 by 0.
        if (total > 0) {
            result = std::min(busy / total * 100.0, 100.0);
        }
    }
    prevCPUTicks_ = ticks;
    return result;
}

} // namespace zorv
