#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Small helpers shared by the fuzz targets.
namespace zorv::fuzz {

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The input cut at every NUL byte: NUL cannot occur inside an argument or a file name.
inline std::vector<std::string> splitAtNul(std::string_view input) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= input.size()) {
        auto end = input.find('\0', start);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        parts.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The first line (without its line feed) and what follows it.
inline std::pair<std::string, std::string_view> firstLineAndRest(std::string_view input) {
    auto lineFeed = input.find('\n');
    if (lineFeed == std::string_view::npos) {
        return {std::string(input), {}};
    }
    return {std::string(input.substr(0, lineFeed)), input.substr(lineFeed + 1)};
}

// Stops the run on a broken property, so libFuzzer keeps the input that showed it.
inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "property broken: %s\n", what);
        std::abort();
    }
}

} // namespace zorv::fuzz
