#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Small helpers for reading text from outside: tool output, kernel files, configuration files.
namespace zorv::inputtext {

// The line rule for all text read from outside: a line ends at "\n" or "\r\n", and the ending is
// never part of the line. A lone "\r" stays in its line: the kernel writes file and mount names with
// their carriage returns unescaped, so it cannot end a line there. Text that ends with a line ending
// has no empty line after it; empty lines inside the text are kept. Calls `visit(line)` for every
// line in order.
template <class Visit> void forEachLine(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > pos && end < text.size() && text[end - 1] == '\r') {
            --end;
        }
        visit(text.substr(pos, end - pos));
        pos = next;
    }
}

// The lines of `text` by the rule of `forEachLine`, as views into it.
inline std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    forEachLine(text, [&](std::string_view line) { result.push_back(line); });
    return result;
}

// Removes blanks and tabs (not line ends) from both ends.
inline std::string_view trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Removes white space and line ends from both ends.
inline std::string_view trimSpace(std::string_view text) {
    std::size_t first = 0;
    while (first < text.size() && isSpace(text[first])) {
        ++first;
    }
    std::size_t last = text.size();
    while (last > first && isSpace(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// The pieces between runs of white space; no empty pieces.
inline std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t index = 0;
    while (index < text.size()) {
        while (index < text.size() && isSpace(text[index])) {
            ++index;
        }
        const std::size_t start = index;
        while (index < text.size() && !isSpace(text[index])) {
            ++index;
        }
        if (index > start) {
            result.emplace_back(text.substr(start, index - start));
        }
    }
    return result;
}

// The pieces from `first` on, joined by single blanks.
inline std::string joinFrom(const std::vector<std::string_view>& pieces, std::size_t first) {
    std::string joined;
    for (std::size_t index = first; index < pieces.size(); ++index) {
        if (index > first) {
            joined += ' ';
        }
        joined += pieces[index];
    }
    return joined;
}

// A whole decimal integer with an optional "+" or "-" sign; none for anything else or a value that
// does not fit the type.
template <class Integer> std::optional<Integer> parseDecimal(std::string_view text) {
    static_assert(std::is_integral_v<Integer> && std::is_signed_v<Integer>);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::nullopt;
    }
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Bytes for a count of kibibytes (as the kernel and ps give sizes), held at the int64 limits instead of
// overflowing.
constexpr std::int64_t kibibytesToBytes(std::int64_t kibibytes) {
    constexpr std::int64_t perKibibyte = 1024;
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    if (kibibytes > largest / perKibibyte) {
        return largest;
    }
    if (kibibytes < smallest / perKibibyte) {
        return smallest;
    }
    return kibibytes * perKibibyte;
}

// The number spelled by exactly `count` ASCII digits ('0' to '9') at `offset`, as in dates and
// timestamps; none when the text is shorter or any of them is not a digit (a sign included). Asking
// for more than nine gives none, so the value always fits.
constexpr std::optional<int> fixedDigits(std::string_view text, std::size_t offset, std::size_t count) {
    constexpr std::size_t mostDigits = std::numeric_limits<int>::digits10;
    if (count > mostDigits || offset > text.size() || count > text.size() - offset) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text.substr(offset, count)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace zorv::inputtext
