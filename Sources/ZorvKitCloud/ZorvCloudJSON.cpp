#include "ZorvKitCloud/ZorvCloudJSON.hpp"

namespace zorv::cloudJSON {

std::size_t nestingDepth(std::string_view text, std::size_t stopAbove) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stopAbove) {
                    return deepest;
                }
            }
            break;
        case ']':
        case '}':
            if (depth > 0) {
                --depth;
            }
            break;
        default:
            break;
        }
    }
    return deepest;
}

std::string tooDeepMessage() {
    return "nested deeper than " + std::to_string(maximumDepth) + " levels";
}

std::optional<nlohmann::json> read(std::string_view text) {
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
