#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// A universally unique identifier. New ones are random (version 4); the text form is the standard
// 8-4-4-4-12 hexadecimal form in upper case, and parsing accepts either case.
class ZorvUUID {
public:
    ZorvUUID() = default; // all zero
    explicit ZorvUUID(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    static ZorvUUID random();
    // `count` new identifiers from one draw of the random source.
    static std::vector<ZorvUUID> random(size_t count);
    static std::optional<ZorvUUID> parse(std::string_view text);

    std::string string() const;
    const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

    auto operator<=>(const ZorvUUID&) const = default;

private:
    std::array<std::uint8_t, 16> bytes_{};
};

} // namespace zorv

template <> struct std::hash<zorv::ZorvUUID> { std::size_t operator()(const zorv::ZorvUUID& id) const noexcept; };

namespace zorv {
// JSON form: the standard text in upper case.
inline void to_json(nlohmann::json& json, const ZorvUUID& id) {
    json = id.string();
}
} // namespace zorv
