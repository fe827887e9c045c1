/*
 * Converts the sensor status to and from JSON and answers two questions about it: whether it is
 * still fresh, and which temperature to show first. encoded goes through to_json and decode is the
 * way back through from_json, so the two functions must agree on each key and on which fields are
 * optional.
 */
#include "ZorvKit/System/ZorvPulseLiveStatus.hpp"

#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

void to_json(nlohmann::json& json, const ZorvPulseLiveStatus& status) {
    json = nlohmann::json::object();
    // The parameter named json does not hide the json namespace here: before a :: the compiler
    // looks only for namespaces and types.
    json["timestamp"] = json::write(status.timestamp);
    json["senderPID"] = status.senderPID;
    json["cpuTotalPercent"] = status.cpuTotalPercent;
    json["gpuTotalPercent"] = status.gpuTotalPercent;
    json["memoryUsedPercent"] = status.memoryUsedPercent;
    json["swapUsedBytes"] = status.swapUsedBytes;
    json::writeOptional(json, "cpuTempCelsius", status.cpuTempCelsius);
    json::writeOptional(json, "gpuTempCelsius", status.gpuTempCelsius);
    json::writeOptional(json, "socTempCelsius", status.socTempCelsius);
    json::writeOptional(json, "fanMaxRPM", status.fanMaxRPM);
    json::writeOptional(json, "systemWatts", status.systemWatts);
    json["healthScore"] = status.healthScore;
    json["thermalState"] = status.thermalState;
    json::writeOptional(json, "nvmeHealthPercent", status.nvmeHealthPercent);
}

void from_json(const nlohmann::json& json, ZorvPulseLiveStatus& status) {
    using json::required;
    // The keys repeat those in to_json. Rename one on one side only and a status encoded here no
    // longer reads back.
    status.timestamp = required<Date>(json, "timestamp");
    status.senderPID = required<std::int32_t>(json, "senderPID");
    status.cpuTotalPercent = required<double>(json, "cpuTotalPercent");
    status.gpuTotalPercent = required<double>(json, "gpuTotalPercent");
    status.memoryUsedPercent = required<double>(json, "memoryUsedPercent");
    status.swapUsedBytes = required<std::int64_t>(json, "swapUsedBytes");
    status.cpuTempCelsius = json::optional<double>(json, "cpuTempCelsius");
    status.gpuTempCelsius = json::optional<double>(json, "gpuTempCelsius");
    status.socTempCelsius = json::optional<double>(json, "socTempCelsius");
    status.fanMaxRPM = json::optional<std::int64_t>(json, "fanMaxRPM");
    status.systemWatts = json::optional<double>(json, "systemWatts");
    status.healthScore = required<std::int64_t>(json, "healthScore");
    status.thermalState = required<std::string>(json, "thermalState");
    status.nvmeHealthPercent = json::optional<std::int64_t>(json, "nvmeHealthPercent");
}

// Age alone does not decide: the sender's process ID goes into the shared check together with the
// timestamp.
bool ZorvPulseLiveStatus::isFresh(Date now, double maxAgeSeconds) const {
    return isLiveStatusFresh(timestamp, senderPID, now, maxAgeSeconds);
}

std::optional<double> ZorvPulseLiveStatus::headlineTempCelsius() const {
    // Tests whether a reading is present, not its value, so a CPU reading of 0 still wins. With no
    // CPU reading, 48 for the system-on-chip and 61 for the GPU, the answer is 48.
    if (cpuTempCelsius) {
        return cpuTempCelsius;
    }
    if (socTempCelsius) {
        return socTempCelsius;
    }
    // Empty when all three readings are missing, so callers must handle having no temperature.
    return gpuTempCelsius;
}

std::optional<std::string> ZorvPulseLiveStatus::encoded() const {
    // The conversion finds to_json by argument-dependent lookup, which is why that function lives
    // in the same namespace as the struct.
    return json::encode(nlohmann::json(*this));
}

std::optional<ZorvPulseLiveStatus> ZorvPulseLiveStatus::decode(std::string_view text) {
    return json::decode<ZorvPulseLiveStatus>(text);
}

} // namespace zorv
