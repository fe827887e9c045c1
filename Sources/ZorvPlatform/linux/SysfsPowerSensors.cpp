/*
 * Reads heat, power supplies and processor time from the kernel's text files, below roots the
 * caller can choose. Each question to the sensor object reads the attributes afresh, while the
 * class folders and the stat file go through kept objects that live as long as it does. An
 * attribute that is missing or malformed becomes an empty optional, and the callers skip it or
 * fall back instead of failing. Parsing the stat text is a function of its own that touches no
 * file.
 */
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/KeptKernelFile.hpp"
#include "ZorvPlatform/Power.hpp"

#include <algorithm>
#include <charconv>

namespace zorv::platform {
namespace {

namespace fs = std::filesystem;

// One sysfs attribute without its line end; none when it cannot be read.
std::optional<std::string> attribute(const fs::path& file) {
    auto text = files::read(file);
    if (!text) {
        return std::nullopt;
    }
    // A file of line ends and blanks alone gives an empty string, which is not the same as none.
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) {
        text->pop_back();
    }
    return text;
}

std::optional<std::int64_t> integerAttribute(const fs::path& file) {
    auto text = attribute(file);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The number must fill the whole text: "42" passes, while "42 C", "+42" and a value too large
    // for 64 bits give none.
    if (error != std::errc() || end != text->data() + text->size()) {
        return std::nullopt;
    }
    return value;
}

// The entries of a sysfs class folder, sorted by name; empty when it cannot be read.
std::vector<fs::path> entries(KeptKernelFolder& folder) {
    auto found = folder.entryPaths();
    // Folder order is arbitrary; sorting keeps the batteries in the same order between passes. It
    // goes by text, so BAT10 comes before BAT2.
    std::sort(found.begin(), found.end());
    return found;
}

// The level of the most serious trip point reached, 0 when there is none or the zone gives no
// temperature. At 85000, with a passive point at 80000 and a critical one at 100000, the level is
// 2.
int zoneLevel(const fs::path& zone) {
    const auto temperature = integerAttribute(zone / "temp");
    if (!temperature) {
        return 0;
    }
    int level = 0;
    for (int index = 0;; ++index) {
        const std::string prefix = "trip_point_" + std::to_string(index);
        const auto type = attribute(zone / (prefix + "_type"));
        // Points are numbered from 0 without gaps, so the first one without a type ends the
        // search; the loop has no other end.
        if (!type) {
            break;
        }
        const auto trip = integerAttribute(zone / (prefix + "_temp"));
        // A trip of 0 or below is passed over, since nearly every temperature would reach it. A
        // temperature equal to the trip counts as reached.
        if (!trip || *trip <= 0 || *temperature < *trip) {
            continue;
        }
        if (*type == "critical" || *type == "hot") {
            level = std::max(level, 3);
        } else if (*type == "passive") {
            level = std::max(level, 2);
        } else if (*type == "active") {
            level = std::max(level, 1);
        }
    }
    return level;
}

class SysfsPowerSensors final : public PowerSensors {
public:
    explicit SysfsPowerSensors(PowerSensorRoots roots)
        : roots_(std::move(roots)), thermalZones_(roots_.thermal), powerSupplies_(roots_.powerSupply),
          procStat_(roots_.procStat) {}

    int thermalState() override {
        int level = 0;
        for (const auto& zone : entries(thermalZones_)) {
            // The same folder also lists cooling devices, which have no temperature.
            if (zone.filename().string().starts_with("thermal_zone")) {
                level = std::max(level, zoneLevel(zone));
            }
        }
        return level;
    }

    std::vector<PowerSourceDescription> powerSources() override {
        // Mains, USB and other external supplies say whether the machine is plugged in.
        bool hasExternalSupply = false;
        bool externalOnline = false;
        std::vector<fs::path> batteries;
        for (const auto& supply : entries(powerSupplies_)) {
            const auto type = attribute(supply / "type");
            if (!type) {
                continue;
            }
            if (*type == "Battery") {
                // A battery of a device (a wireless mouse) says nothing about this machine's power.
                if (attribute(supply / "scope") == "Device" || integerAttribute(supply / "present") == 0) {
                    continue;
                }
                // Batteries wait until every supply has been seen: BAT0 sorts before USB, whose
                // `online` still decides its power state.
                batteries.push_back(supply);
            } else if (auto online = integerAttribute(supply / "online")) {
                hasExternalSupply = true;
                // One connected supply is enough, and any value other than 0 means connected.
                externalOnline = externalOnline || *online != 0;
            }
        }

        std::vector<PowerSourceDescription> sources;
        for (const auto& battery : batteries) {
            PowerSourceDescription source;
            // Energy (µWh) when the battery reports it, else charge (µAh), else the kernel's percentage.
            for (const auto& [now, full] : {std::pair{"energy_now", "energy_full"},
                                            std::pair{"charge_now", "charge_full"}, std::pair{"capacity", ""}}) {
                auto current = integerAttribute(battery / now);
                auto maximum = *full != '\0' ? integerAttribute(battery / full) : std::optional<std::int64_t>(100);
                // Both numbers must come from the same pair, or the units would mix: `energy_now`
                // without `energy_full` moves on to charge. If no pair is complete, both
                // capacities stay unset.
                if (current && maximum) {
                    source.currentCapacity = current;
                    source.maxCapacity = maximum;
                    break;
                }
            }
            const auto status = attribute(battery / "status");
            if (status) {
                // "Full" and "Not charging" both give false here.
                source.isCharging = *status == "Charging";
            }
            if (hasExternalSupply) {
                // The external supplies outrank the battery's status: one that discharges while
                // plugged in still reads "AC Power".
                source.powerSourceState = externalOnline ? "AC Power" : "Battery Power";
            } else if (status) {
                // Without an external supply to ask, only a discharging battery means battery power.
                source.powerSourceState = *status == "Discharging" ? "Battery Power" : "AC Power";
            }
            sources.push_back(std::move(source));
        }
        return sources;
    }

    std::optional<CPUTicks> cpuTicks() override {
        const auto text = procStat_.read();
        return text ? parseCPUTicks(*text) : std::nullopt;
    }

private:
    // Declared first because members are initialised in declaration order and the ones below are
    // built from it.
    const PowerSensorRoots roots_;
    // Listed and read at every pass.
    KeptKernelFolder thermalZones_;
    KeptKernelFolder powerSupplies_;
    KeptKernelFile procStat_;
};

} // namespace

PowerSensorRoots defaultPowerSensorRoots() {
    return {"/sys/class/thermal", "/sys/class/power_supply", "/proc/stat"};
}

std::shared_ptr<PowerSensors> makePowerSensors(PowerSensorRoots roots) {
    return std::make_shared<SysfsPowerSensors>(std::move(roots));
}

std::optional<CPUTicks> parseCPUTicks(std::string_view procStat) {
    // "cpu  user nice system idle iowait irq softirq steal guest guest_nice"; older kernels stop early.
    for (std::string_view line : inputtext::lines(procStat)) {
        // The blank after "cpu" picks the line of totals and passes over "cpu0", "cpu1" and the
        // rest.
        if (!line.starts_with("cpu ")) {
            continue;
        }
        line.remove_prefix(4);
        std::vector<std::uint64_t> values;
        while (!line.empty()) {
            const auto first = line.find_first_not_of(' ');
            if (first == std::string_view::npos) {
                break;
            }
            line.remove_prefix(first);
            std::uint64_t value = 0;
            const auto [next, error] = std::from_chars(line.data(), line.data() + line.size(), value);
            // One field that is not a number rejects the whole line, as skipping it would shift
            // the later fields.
            if (error != std::errc()) {
                return std::nullopt;
            }
            values.push_back(value);
            line.remove_prefix(static_cast<std::size_t>(next - line.data()));
        }
        // Idle time is the fourth field, so a shorter line cannot be used.
        if (values.size() < 4) {
            return std::nullopt;
        }
        const auto at = [&](std::size_t index) { return index < values.size() ? values[index] : 0; };
        // Interrupt and stolen time count with system, and waiting for I/O with idle. Guest time
        // is left out because the kernel already includes it in user and nice. "cpu  10 2 5 80 3 1
        // 1 0" gives 10, 7, 83 and 2.
        return CPUTicks{at(0), at(2) + at(5) + at(6) + at(7), at(3) + at(4), at(1)};
    }
    return std::nullopt;
}

} // namespace zorv::platform
