#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace zorv {

// The kind of step a release takes. Raw values are the case names.
enum class ZorvVersionBumpKind { build, patch, minor, major };

inline constexpr std::array<ZorvVersionBumpKind, 4> allVersionBumpKinds{
    ZorvVersionBumpKind::build, ZorvVersionBumpKind::patch, ZorvVersionBumpKind::minor, ZorvVersionBumpKind::major};

std::string_view rawValue(ZorvVersionBumpKind kind);
bool fromRawValue(std::string_view text, ZorvVersionBumpKind& kind);

// Why a version text or a version transition was refused. The descriptions are English only.
class ZorvSemVerError : public std::runtime_error {
public:
    struct InvalidFormat {
        std::string text;
        bool operator==(const InvalidFormat&) const = default;
    };
    struct DowngradeNotAllowed {
        std::string from;
        std::string to;
        bool operator==(const DowngradeNotAllowed&) const = default;
    };
    struct MultiStepJumpBlocked {
        std::string from;
        std::string to;
        bool operator==(const MultiStepJumpBlocked&) const = default;
    };
    struct UnexpectedBumpKind {
        ZorvVersionBumpKind expected;
        std::string from;
        std::string to;
        bool operator==(const UnexpectedBumpKind&) const = default;
    };
    using Reason = std::variant<InvalidFormat, DowngradeNotAllowed, MultiStepJumpBlocked, UnexpectedBumpKind>;

    explicit ZorvSemVerError(Reason reason);

    const Reason& reason() const { return reason_; }
    std::string errorDescription() const { return what(); }

    bool operator==(const ZorvSemVerError& other) const { return reason_ == other.reason_; }

private:
    Reason reason_;
};

// A MAJOR.MINOR.PATCH version. The constructor holds negative parts at 0; decoded JSON is taken
// as it is, so a decoded version may carry negative parts.
struct ZorvSemVer {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    ZorvSemVer() = default;
    ZorvSemVer(std::int64_t major, std::int64_t minor, std::int64_t patch);

    // Reads "1.2.3", with white space around it and one leading "v" or "V" allowed; none when the
    // text is not such a version (two or four parts, an empty or negative part, a suffix).
    static std::optional<ZorvSemVer> parsing(std::string_view text);

    // As `parsing`, throwing `InvalidFormat` with the text as passed.
    static ZorvSemVer parse(std::string_view text);

    // "2.10.0".
    std::string description() const;

    // The next version for `kind`; `build` gives the same version. Throws `std::overflow_error` when
    // the part to raise already holds the largest 64-bit value.
    ZorvSemVer bumped(ZorvVersionBumpKind kind) const;

    // Allows `to` only when it is `from` bumped by `kind`; otherwise throws, checking in order: a
    // downgrade, a jump of two or more in the first part that changes, and else the wrong kind.
    // A version whose bump would overflow cannot move by that kind.
    static void validateTransition(const ZorvSemVer& from, const ZorvSemVer& to, ZorvVersionBumpKind kind);

    bool operator==(const ZorvSemVer&) const = default;
    std::strong_ordering operator<=>(const ZorvSemVer&) const = default;
};

// JSON form: {"major": 1, "minor": 2, "patch": 3}, all three required integers.
void to_json(nlohmann::json& json, const ZorvSemVer& version);
void from_json(const nlohmann::json& json, ZorvSemVer& version);

} // namespace zorv

template <> struct std::hash<zorv::ZorvSemVer> {
    std::size_t operator()(const zorv::ZorvSemVer& version) const noexcept;
};
