#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Thermal state, power sources and the machine's CPU time counters.
namespace zorv::platform {

// One power source in the terms the battery reading uses: capacities (any unit, the same for both),
// whether it charges, and whether the machine runs on "AC Power" or "Battery Power". A value that
// cannot be read is none.
struct PowerSourceDescription {
    std::optional<std::int64_t> currentCapacity;
    std::optional<std::int64_t> maxCapacity;
    std::optional<bool> isCharging;
    std::optional<std::string> powerSourceState;

    bool operator==(const PowerSourceDescription&) const = default;
};

// CPU time of all cores since boot, in clock ticks. Kernel time includes interrupt handling and time
// stolen by a hypervisor; idle time includes waiting for I/O.
struct CPUTicks {
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    std::uint64_t idle = 0;
    std::uint64_t nice = 0;

    bool operator==(const CPUTicks&) const = default;
};

// Where the readings come from; tests point them at fixture trees.
struct PowerSensorRoots {
    std::filesystem::path thermal;     // the thermal zones' class folder
    std::filesystem::path powerSupply; // the power sources' class folder
    std::filesystem::path procStat;    // the kernel's CPU time counters
};

// The machine's own folders and counter file.
PowerSensorRoots defaultPowerSensorRoots();

class PowerSensors {
public:
    virtual ~PowerSensors() = default;

    // 0 nominal, 1 fair, 2 serious, 3 critical: the hottest thermal zone against its trip points.
    // A zone at or above an "active" trip (fans speed up) is fair, at or above a "passive" trip (the
    // kernel slows the processor down) serious, at or above a "hot" or "critical" trip critical.
    // Trip points at 0 °C or below count as switched off. No readable zone reads as nominal.
    virtual int thermalState() = 0;

    // The machine's batteries in the order of their names; peripheral batteries (a mouse, a
    // keyboard) and absent ones are left out. Empty when there is none.
    virtual std::vector<PowerSourceDescription> powerSources() = 0;

    // None when the counters cannot be read.
    virtual std::optional<CPUTicks> cpuTicks() = 0;
};

// Reads the kernel's files afresh on every call; keeps no state, safe from any thread.
std::shared_ptr<PowerSensors> makePowerSensors(PowerSensorRoots roots = defaultPowerSensorRoots());

// The aggregate "cpu" line of the kernel's CPU time counters; none when it is missing or short.
std::optional<CPUTicks> parseCPUTicks(std::string_view procStat);

} // namespace zorv::platform
