#pragma once

#include "ZorvKillCore/Models/ThermalBatterySnapshot.hpp"
#include "ZorvPlatform/Power.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zorv {

// Takes readings of the thermal state, the battery and the total CPU load. The CPU load is the busy
// share since the previous reading of the same service, so the first reading says 0.
class ThermalAndBatteryService {
public:
    explicit ThermalAndBatteryService(std::shared_ptr<platform::PowerSensors> sensors = platform::makePowerSensors());

    ThermalBatterySnapshot sample();

    // The level of a thermal state number: 0 to 3 in order; any other number is nominal.
    static ThermalLevel thermalLevel(int state);

    struct BatteryReading {
        bool hasBattery = false;
        std::int64_t percent = 100;
        bool isCharging = true;
        bool isPluggedIn = true;

        bool operator==(const BatteryReading&) const = default;
    };

    // The first source with usable capacities decides; without one there is no battery.
    static BatteryReading batteryReading(const std::vector<platform::PowerSourceDescription>& sources);

private:
    double sampleHostCPUPercent();

    const std::shared_ptr<platform::PowerSensors> sensors_;
    std::mutex mutex_; // guards prevCPUTicks_
    std::optional<platform::CPUTicks> prevCPUTicks_;
};

} // namespace zorv
