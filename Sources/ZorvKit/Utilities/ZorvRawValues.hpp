#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zorv {

// Raw values of an enumeration whose cases are declared in the order of `names`.
template <class E, std::size_t N> std::string_view rawValueIn(const std::array<std::string_view, N>& names, E value) {
    return names[static_cast<std::size_t>(value)];
}

// The case whose raw value is exactly `text` (case-sensitive); false when there is none.
template <class E, std::size_t N>
bool fromRawValueIn(const std::array<std::string_view, N>& names, std::string_view text, E& out) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text) {
            out = static_cast<E>(i);
            return true;
        }
    }
    return false;
}

} // namespace zorv
