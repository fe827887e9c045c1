/*
 * Reads, prints, raises, compares and stores three-part version numbers, and decides whether a
 * step from one version to another is permitted. Text goes through `parsing`, which splits it at
 * the dots and hands each part to `readPart`; `parse` turns its empty result into an exception.
 * `validateTransition` rests on `bumped`: it computes the one acceptable successor and, on a
 * mismatch, picks the reason to throw. That reason travels as a variant, from which `describe`
 * builds the exception's message. Nothing here keeps state between calls.
 */
#include "ZorvKit/Utilities/ZorvSemVer.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

namespace zorv {
namespace {

constexpr auto largest = std::numeric_limits<std::int64_t>::max();

// `std::visit` picks the overload for the alternative held. There is no catch-all, so a new
// alternative in `Reason` won't compile until it gets a message here.
std::string describe(const ZorvSemVerError::Reason& reason) {
    struct Describer {
        std::string operator()(const ZorvSemVerError::InvalidFormat& error) const {
            return "Invalid SemVer 2.0.0 string: '" + error.text + "' (expected MAJOR.MINOR.PATCH).";
        }
        std::string operator()(const ZorvSemVerError::DowngradeNotAllowed& error) const {
            return "Version downgrade blocked: " + error.from + " -> " + error.to + ".";
        }
        std::string operator()(const ZorvSemVerError::MultiStepJumpBlocked& error) const {
            return "Multi-step version jump blocked by Vantorel policy: " + error.from + " -> " + error.to +
                   ". Only +1 increments are permitted.";
        }
        std::string operator()(const ZorvSemVerError::UnexpectedBumpKind& error) const {
            return "Transition " + error.from + " -> " + error.to + " does not match requested '" +
                   std::string(rawValue(error.expected)) + "' bump.";
        }
    };
    return std::visit(Describer{}, reason);
}

// A whole part: one optional sign, then decimal digits only, fitting 64 bits, and not below 0
// ("-0" is 0). Leading zeros are fine.
std::optional<std::int64_t> readPart(std::string_view part) {
    bool negative = false;
    if (!part.empty() && (part.front() == '+' || part.front() == '-')) {
        negative = part.front() == '-';
        part.remove_prefix(1);
    }
    // The digit check must come before `std::from_chars`, which accepts a minus sign itself:
    // without it "--5", with one sign already removed, would be read as -5.
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    auto result = std::from_chars(part.data(), part.data() + part.size(), value);
    // Digits alone can still be too many: 9223372036854775808 is one above the largest value and
    // comes back as an out-of-range error.
    if (result.ec != std::errc() || result.ptr != part.data() + part.size()) {
        return std::nullopt;
    }
    if (negative && value != 0) {
        return std::nullopt;
    }
    return value;
}

// Signed overflow is undefined behaviour, so the limit is tested before adding.
std::int64_t raised(std::int64_t part) {
    if (part == largest) {
        throw std::overflow_error("version part is already at its largest value");
    }
    return part + 1;
}

// Whether `to` is at least two above `from`, without overflowing on far-apart values.
bool risesByTwoOrMore(std::int64_t from, std::int64_t to) {
    // Decoded parts may be negative, so a signed difference could overflow. Once `to` is known to
    // be greater, the unsigned difference is exact: from -1 to 1 it is 2.
    return to > from && static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from) >= 2;
}

} // namespace

std::string_view rawValue(ZorvVersionBumpKind kind) {
    switch (kind) {
    case ZorvVersionBumpKind::build:
        return "build";
    case ZorvVersionBumpKind::patch:
        return "patch";
    case ZorvVersionBumpKind::minor:
        return "minor";
    case ZorvVersionBumpKind::major:
        return "major";
    }
    return "build";
}

// Matches the exact lower-case name; on no match `kind` keeps the value the caller gave it.
bool fromRawValue(std::string_view text, ZorvVersionBumpKind& kind) {
    for (auto candidate : allVersionBumpKinds) {
        if (rawValue(candidate) == text) {
            kind = candidate;
            return true;
        }
    }
    return false;
}

// The base class is initialized before `reason_`, so the message is built before `reason` is moved
// from.
ZorvSemVerError::ZorvSemVerError(Reason reason) : std::runtime_error(describe(reason)), reason_(std::move(reason)) {}

// Assigned in the body: some system headers define function-like `major` and `minor` macros.
ZorvSemVer::ZorvSemVer(std::int64_t major, std::int64_t minor, std::int64_t patch) {
    this->major = std::max<std::int64_t>(major, 0);
    this->minor = std::max<std::int64_t>(minor, 0);
    this->patch = std::max<std::int64_t>(patch, 0);
}

std::optional<ZorvSemVer> ZorvSemVer::parsing(std::string_view text) {
    // `rest` and the views in `parts` point into this string, so it has to outlive them.
    std::string trimmed = text::trimmed(text);
    std::string_view rest = trimmed;
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) {
        rest.remove_prefix(1);
    }
    std::vector<std::string_view> parts;
    while (true) {
        auto dot = rest.find('.');
        parts.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    if (parts.size() != 3) {
        return std::nullopt;
    }
    auto major = readPart(parts[0]);
    auto minor = readPart(parts[1]);
    auto patch = readPart(parts[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return ZorvSemVer(*major, *minor, *patch);
}

ZorvSemVer ZorvSemVer::parse(std::string_view text) {
    auto version = parsing(text);
    if (!version) {
        throw ZorvSemVerError(ZorvSemVerError::InvalidFormat{std::string(text)});
    }
    return *version;
}

std::string ZorvSemVer::description() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

// Parts below the raised one restart at 0: 1.4.7 becomes 1.5.0 for minor and 2.0.0 for major. The
// constructor also lifts negative decoded parts to 0, except for `build`, which copies the version
// unchanged.
ZorvSemVer ZorvSemVer::bumped(ZorvVersionBumpKind kind) const {
    switch (kind) {
    case ZorvVersionBumpKind::build:
        return *this;
    case ZorvVersionBumpKind::patch:
        return ZorvSemVer(major, minor, raised(patch));
    case ZorvVersionBumpKind::minor:
        return ZorvSemVer(major, raised(minor), 0);
    case ZorvVersionBumpKind::major:
        return ZorvSemVer(raised(major), 0, 0);
    }
    return *this;
}

void ZorvSemVer::validateTransition(const ZorvSemVer& from, const ZorvSemVer& to, ZorvVersionBumpKind kind) {
    if (to < from) {
        throw ZorvSemVerError(ZorvSemVerError::DowngradeNotAllowed{from.description(), to.description()});
    }
    try {
        if (to == from.bumped(kind)) {
            return;
        }
    } catch (const std::overflow_error&) {
        // No next version of this kind exists, so no `to` can be it.
    }
    // A lower part counts only while all higher ones are equal. From 1.4.7, 1.6.0 is a jump, but
    // 1.5.3 is not, since minor rises by one; it ends as an unexpected kind.
    const bool multiStep = risesByTwoOrMore(from.major, to.major) ||
                           (to.major == from.major && risesByTwoOrMore(from.minor, to.minor)) ||
                           (to.major == from.major && to.minor == from.minor && risesByTwoOrMore(from.patch, to.patch));
    if (multiStep) {
        throw ZorvSemVerError(ZorvSemVerError::MultiStepJumpBlocked{from.description(), to.description()});
    }
    throw ZorvSemVerError(ZorvSemVerError::UnexpectedBumpKind{kind, from.description(), to.description()});
}

void to_json(nlohmann::json& json, const ZorvSemVer& version) {
    json = nlohmann::json{{"major", version.major}, {"minor", version.minor}, {"patch", version.patch}};
}

void from_json(const nlohmann::json& json, ZorvSemVer& version) {
    // Taken as stored: no clamping of negative parts.
    version.major = json::required<std::int64_t>(json, "major");
    // Parts are stored one at a time, so an exception at a later key leaves the earlier ones
    // already replaced.
    version.minor = json::required<std::int64_t>(json, "minor");
    version.patch = json::required<std::int64_t>(json, "patch");
}

} // namespace zorv

// Each part is mixed with the seed so far, which makes the order of the parts matter. It covers
// the same three fields as `==`, so equal versions hash alike; a field added to one must be
// considered for the other.
std::size_t std::hash<zorv::ZorvSemVer>::operator()(const zorv::ZorvSemVer& version) const noexcept {
    std::size_t seed = 0;
    for (std::int64_t part : {version.major, version.minor, version.patch}) {
        seed ^= std::hash<std::int64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
