#pragma once

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Small helpers for reading text from outside: tool output, kernel files, configuration files.
namespace zorv::inputtext {

// The lines of a tool's output, split at "\n" (a "\r" before it stays with the line).
inline std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

// Calls `visit(line)` for every line; a line feed, a carriage return or both end a line.
template <class Visit> void forEachLine(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            visit(text.substr(pos));
            return;
        }
        visit(text.substr(pos, end - pos));
        pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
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

} // namespace zorv::inputtext
