#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The texts the credits and AI views share: credit amounts in the interface language, sizes of local
// models, and the spending-limit texts the user types. Pure functions; none depends on the process
// locale (a decimal-comma C locale or QLocale default changes nothing here).
struct ZorvCreditsUIFormatter {
    struct LimitInput {
        bool valid = false;
        std::optional<double> value; // none: no limit

        bool operator==(const LimitInput&) const = default;
    };

    ZorvCreditsUIFormatter() = delete;

    // Separators of the language's own locale; no fraction digits from 100 up, at most one (so none)
    // for a nearly whole amount, else one or two; ties round to even. Negative and non-finite read 0.
    static std::string formatCredits(double amount, ZorvLanguage language);
    // "%.1f GB" from 2^30 bytes up, else "%.0f MB", always with a point; empty for 0 or less.
    static std::string formatBytes(std::int64_t bytes);
    // Blank or zero means no limit; spaces are dropped and commas read as points; anything that is not
    // one finite number of at least 0 is invalid.
    static LimitInput parseLimitInput(std::string_view text);
    // The text that pre-fills an editor: empty for none, 0 or less and non-finite; a whole number when
    // within 0.005 of one; else two decimals with a point.
    static std::string editableNumberText(std::optional<double> value);
};

} // namespace zorv
