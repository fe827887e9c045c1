#pragma once

#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::cloudJSON {

// How deeply JSON that the network kit reads from outside may nest: arrays and objects open at once.
// Replies, tool-call arguments, catalogs and account files nest a few levels; the JSON library
// copies, compares and writes values by recursion, so a value nested thousands deep would overflow
// the stack wherever it went next.
inline constexpr std::size_t maximumDepth = 128;

// The most arrays and objects open at once in `text`, counting brackets outside strings; counting
// stops once it passes `stopAbove`. Text that is not JSON gives a number all the same.
std::size_t nestingDepth(std::string_view text, std::size_t stopAbove = maximumDepth);

// What `read` says of text nested deeper than `maximumDepth`.
std::string tooDeepMessage();

// Parses text from outside: throws json::JsonReadError when it nests deeper than `maximumDepth`;
// none when it is not JSON.
std::optional<nlohmann::json> read(std::string_view text);

// The same, with text nested too deeply counting as not JSON.
std::optional<nlohmann::json> parse(std::string_view text);

// A whole record from text from outside; none on any fault, nesting included.
template <class T> std::optional<T> decode(std::string_view text) {
    auto value = parse(text);
    if (!value) {
        return std::nullopt;
    }
    return json::decode<T>(*value);
}

} // namespace zorv::cloudJSON
