#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// What the sibling sensor app publishes: loads, temperatures, fan, power and its health score.
// This program only reads it.
struct ZorvPulseLiveStatus {
    Date timestamp;
    std::int32_t senderPID = 0;
    double cpuTotalPercent = 0;
    double gpuTotalPercent = 0;
    double memoryUsedPercent = 0;
    std::int64_t swapUsedBytes = 0;
    std::optional<double> cpuTempCelsius;
    std::optional<double> gpuTempCelsius;
    std::optional<double> socTempCelsius;
    std::optional<std::int64_t> fanMaxRPM;
    std::optional<double> systemWatts;
    std::int64_t healthScore = 0;
    std::string thermalState;
    std::optional<std::int64_t> nvmeHealthPercent;

    bool operator==(const ZorvPulseLiveStatus&) const = default;

    bool isFresh(Date now, double maxAgeSeconds) const;

    // The one temperature compact displays show: CPU, else system-on-chip, else GPU.
    std::optional<double> headlineTempCelsius() const;

    std::optional<std::string> encoded() const;
    static std::optional<ZorvPulseLiveStatus> decode(std::string_view text);
};

void to_json(nlohmann::json& json, const ZorvPulseLiveStatus& status);
void from_json(const nlohmann::json& json, ZorvPulseLiveStatus& status);

} // namespace zorv
