#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/ThermalAndBatteryService.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

using namespace zorv;
using zorv::testing::fixture;
using zorv::testing::fixturePath;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

platform::PowerSensorRoots treeRoots(const std::string& tree, const std::filesystem::path& procStat) {
    return {fixturePath("sysfs/" + tree + "/thermal"), fixturePath("sysfs/" + tree + "/power_supply"), procStat};
}

} // namespace

TEST(ThermalAndBatteryService, ReadsThermalLevelAndBatteryFromSysfsTrees) {
    struct Case {
        std::string tree;
        ThermalLevel level;
        bool hasBattery;
        std::int64_t percent;
        bool isCharging;
        bool isOnBatteryPower;
    };
    const std::vector<Case> cases = {
        // Mains only (the mouse's battery is not the machine's); a trip point at 0 is switched off.
        {"desktop", ThermalLevel::nominal, false, 100, true, false},
        // 41 of 82 on battery; past the fan trip point; a zone without a temperature is left out.
        {"laptop-discharging", ThermalLevel::fair, true, 50, false, true},
        // 2 of 3 rounds to 67; plugged in, full, not charging; the hotter zone decides.
        {"laptop-plugged-full", ThermalLevel::serious, true, 67, false, false},
        // Charging counts as plugged in even when the only supply says it is offline; past "hot".
        {"laptop-charging-offline-supply", ThermalLevel::critical, true, 50, true, false},
        // An empty slot and a battery without capacity are skipped; the next one decides.
        {"second-battery-decides", ThermalLevel::nominal, true, 80, false, true},
        {"missing", ThermalLevel::nominal, false, 100, true, false},
    };
    for (const auto& c : cases) {
        ThermalAndBatteryService service(platform::makePowerSensors(treeRoots(c.tree, "/nonexistent/stat")));
        EXPECT_EQ(service.sample(),
                  (ThermalBatterySnapshot{c.level, c.hasBattery, c.percent, c.isCharging, c.isOnBatteryPower, 0.0}))
            << c.tree;
    }
}

TEST(ThermalAndBatteryService, BatteryRuleOverDescriptions) {
    using Source = platform::PowerSourceDescription;
    using Reading = ThermalAndBatteryService::BatteryReading;
    const std::vector<std::pair<std::vector<Source>, Reading>> cases = {
        {{}, {false, 100, true, true}},
        {{{1, 200, false, "AC Power"}}, {true, 1, false, true}},               // 0.5 % rounds up
        {{{250, 200, std::nullopt, std::nullopt}}, {true, 100, false, false}}, // held at 100
        {{{-5, 200, false, "Battery Power"}}, {true, 0, false, false}},        // held at 0
        {{{std::nullopt, 100, true, "AC Power"}, {30, 60, true, "Battery Power"}}, {true, 50, true, true}},
    };
    for (const auto& [sources, reading] : cases) {
        EXPECT_EQ(ThermalAndBatteryService::batteryReading(sources), reading);
    }
}

TEST(ThermalAndBatteryService, ThermalStateNumbersOutsideTheScaleAreNominal) {
    EXPECT_EQ(ThermalAndBatteryService::thermalLevel(2), ThermalLevel::serious);
    EXPECT_EQ(ThermalAndBatteryService::thermalLevel(3), ThermalLevel::critical);
    EXPECT_EQ(ThermalAndBatteryService::thermalLevel(4), ThermalLevel::nominal);
    EXPECT_EQ(ThermalAndBatteryService::thermalLevel(-1), ThermalLevel::nominal);

    ThermalLevel level{};
    EXPECT_TRUE(fromRawValue("serious", level));
    EXPECT_EQ(level, ThermalLevel::serious);
    EXPECT_FALSE(fromRawValue("Serious", level));
    EXPECT_LT(ThermalLevel::fair, ThermalLevel::critical);
}

TEST(ThermalAndBatteryService, CPUShareIsMeasuredBetweenReadings) {
    TemporaryFolder folder;
    const auto stat = folder / "stat";
    ThermalAndBatteryService service(platform::makePowerSensors(treeRoots("desktop", stat)));

    writeFile(stat, fixture("proc-cpu/stat-1.txt"));
    EXPECT_EQ(service.sample().cpuTotalPercent, 0.0); // nothing to measure against yet
    EXPECT_EQ(service.sample().cpuTotalPercent, 0.0); // no ticks in between

    // A failed read gives 0 and keeps the earlier counters, so the next reading measures from them.
    std::filesystem::remove(stat);
    EXPECT_EQ(service.sample().cpuTotalPercent, 0.0);
    writeFile(stat, fixture("proc-cpu/stat-2.txt"));
    // user +100, nice +50, system +40 with irq, softirq and steal +15; idle +700 with iowait +100.
    EXPECT_DOUBLE_EQ(service.sample().cpuTotalPercent, 205.0 / 1005.0 * 100.0);

    // Counters that went down add nothing.
    writeFile(stat, fixture("proc-cpu/stat-1.txt"));
    EXPECT_EQ(service.sample().cpuTotalPercent, 0.0);
}

TEST(ThermalAndBatteryService, ParsesTheAggregateCPULine) {
    EXPECT_EQ(platform::parseCPUTicks(fixture("proc-cpu/stat-1.txt")), (platform::CPUTicks{1000, 360, 5100, 200}));
    EXPECT_EQ(platform::parseCPUTicks("cpu  1 2 3 4\n"), (platform::CPUTicks{1, 3, 4, 2})); // an old kernel
    EXPECT_EQ(platform::parseCPUTicks("cpu  1 2 3\n"), std::nullopt);
    EXPECT_EQ(platform::parseCPUTicks("cpu0 1 2 3 4 5\n"), std::nullopt);
}

TEST(ThermalAndBatteryService, ThisMachinesCountersRead) {
    const auto sensors = platform::makePowerSensors();
    EXPECT_TRUE(sensors->cpuTicks().has_value());
    const int state = sensors->thermalState();
    EXPECT_GE(state, 0);
    EXPECT_LE(state, 3);
}
