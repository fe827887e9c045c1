/*
 * Puts a nesting limit in front of the JSON parser; read and parse differ only in how they report
 * text that is too deep.
 */
#include "ZorvKitCloud/ZorvCloudJSON.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"

namespace zorv::cloudJSON {

std::size_t nestingDepth(std::string_view text, std::size_t stopAbove) {
    return json::nestingDepth(text, stopAbove);
}

std::string tooDeepMessage() {
    return "nested deeper than " + std::to_string(maximumDepth) + " levels";
}

std::optional<nlohmann::json> read(std::string_view text) {
    // Measured on the raw text, before the recursive library sees it; 128 levels pass, 129 throw.
    if (nestingDepth(text) > maximumDepth) {
        throw json::JsonReadError(tooDeepMessage());
    }
    return json::parse(text);
}

std::optional<nlohmann::json> parse(std::string_view text) {
    if (nestingDepth(text) > maximumDepth) {
        return std::nullopt;
    }
    return json::parse(text);
}

} // namespace zorv::cloudJSON
