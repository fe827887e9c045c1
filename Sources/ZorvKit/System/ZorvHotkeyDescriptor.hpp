#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

namespace zorv {

// A global hot key: a virtual key code of the keyboard (40 is K, 7 is X) and modifier bits
// (command 256, shift 512, option 2048).
struct ZorvHotkeyDescriptor {
    static constexpr std::uint32_t cmdShiftFlag = 768;
    static constexpr std::uint32_t cmdOptionFlag = 2304;

    std::uint32_t keyCode = 0;
    std::uint32_t carbonModifiers = 0;

    bool operator==(const ZorvHotkeyDescriptor&) const = default;
};

// {"carbonModifiers": …, "keyCode": …}, both required non-negative integers.
void to_json(nlohmann::json& json, const ZorvHotkeyDescriptor& descriptor);
void from_json(const nlohmann::json& json, ZorvHotkeyDescriptor& descriptor);

} // namespace zorv

template <> struct std::hash<zorv::ZorvHotkeyDescriptor> {
    std::size_t operator()(const zorv::ZorvHotkeyDescriptor& descriptor) const noexcept {
        std::size_t seed = std::hash<std::uint32_t>{}(descriptor.keyCode);
        seed ^=
            std::hash<std::uint32_t>{}(descriptor.carbonModifiers) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
        return seed;
    }
};
