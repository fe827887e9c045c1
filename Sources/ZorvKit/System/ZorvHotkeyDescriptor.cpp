/*
 * Stores a hot key as a JSON object of two unsigned 32-bit numbers and reads it back; if the
 * second read throws, the key code has already been replaced.
 */
#include "ZorvKit/System/ZorvHotkeyDescriptor.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv {

void to_json(nlohmann::json& json, const ZorvHotkeyDescriptor& descriptor) {
    json = nlohmann::json{{"keyCode", descriptor.keyCode}, {"carbonModifiers", descriptor.carbonModifiers}};
}

void from_json(const nlohmann::json& json, ZorvHotkeyDescriptor& descriptor) {
    descriptor.keyCode = json::required<std::uint32_t>(json, "keyCode");
    descriptor.carbonModifiers = json::required<std::uint32_t>(json, "carbonModifiers");
}

} // namespace zorv
