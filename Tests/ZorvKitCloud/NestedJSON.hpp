#pragma once

#include <cstddef>
#include <string>

namespace zorv::testing {

enum class Nesting { array, object, mixed };

inline const char* name(Nesting nesting) {
    switch (nesting) {
    case Nesting::array:
        return "array";
    case Nesting::object:
        return "object";
    case Nesting::mixed:
        break;
    }
    return "mixed";
}

// JSON text of `depth` lists or objects nested around the number 1: [[1]], {"a":{"a":1}}, or by turns
// a list and an object, [{"a":[1]}].
inline std::string nestedJSON(std::size_t depth, Nesting nesting) {
    std::string opening;
    std::string closing;
    opening.reserve(depth * 5);
    closing.reserve(depth);
    for (std::size_t level = 0; level < depth; ++level) {
        const bool list = nesting == Nesting::array || (nesting == Nesting::mixed && level % 2 == 0);
        opening += list ? "[" : "{\"a\":";
        closing += list ? ']' : '}';
    }
    return opening + "1" + std::string(closing.rbegin(), closing.rend());
}

// The stored form of the value that `nestedJSON` gives.
inline std::string nestedStored(std::size_t depth, Nesting nesting) {
    std::string opening;
    std::string closing;
    for (std::size_t level = 0; level < depth; ++level) {
        const bool list = nesting == Nesting::array || (nesting == Nesting::mixed && level % 2 == 0);
        opening += list ? R"({"array":{"_0":[)" : R"({"object":{"_0":{"a":)";
        closing += list ? "}}]" : "}}}";
    }
    return opening + R"({"number":{"_0":1}})" + std::string(closing.rbegin(), closing.rend());
}

} // namespace zorv::testing
