/*
 * Translates English texts, first by exact lookup and then by patterns with numbered placeholders.
 * `build` compiles each pattern into the literal pieces around its placeholders and files it under
 * a few characters of its first or last piece, so that `lookup` tries only the patterns whose
 * bucket fits the text. A pattern that matches yields captures, which `fill` puts into the
 * translated template. Bucket lengths are counted in characters, not bytes, and `build` and
 * `lookup` must agree on them, or patterns are never found.
 */
#include "ZorvKit/Localization/LoadedLanguageCatalog.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>

namespace zorv {
namespace {

std::string placeholder(std::size_t number) {
    return "{" + std::to_string(number) + "}";
}

// The placeholder number written at `text[open]` ("{12}" gives 12 and its length), or none.
std::optional<std::pair<std::size_t, std::size_t>> placeholderAt(std::string_view text, std::size_t open) {
    auto close = text.find('}', open + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    auto digits = text.substr(open + 1, close - open - 1);
    // "{01}" is not placeholder 1, and no catalog has a billion placeholders.
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits.front() == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // At most nine digits get here, so the value fits even a 32-bit `unsigned long`. The length
    // counts both braces: 4 for "{12}".
    return std::make_pair(static_cast<std::size_t>(std::stoul(std::string(digits))), close - open + 1);
}

// `text` with every placeholder j below the capture count replaced by capture j, in one pass, so
// a capture that happens to contain "{1}" is never substituted in turn.
std::string fill(std::string_view target, const std::vector<std::string_view>& captures) {
    std::string out;
    out.reserve(target.size() + 32);
    std::size_t position = 0;
    while (position < target.size()) {
        auto open = target.find('{', position);
        if (open == std::string_view::npos) {
            break;
        }
        out.append(target.substr(position, open - position));
        auto found = placeholderAt(target, open);
        if (found && found->first < captures.size()) {
            out.append(captures[found->first]);
            position = open + found->second;
        } else {
            // Only the brace is copied and the scan resumes right after it, so "{9}" with two
            // captures stays as written, while in "{{0}" the inner placeholder is still filled.
            out.push_back('{');
            position = open + 1;
        }
    }
    out.append(target.substr(std::min(position, target.size())));
    return out;
}

// The first or last `count` characters of a text that has at least that many.
std::string_view leading(std::string_view text, const std::vector<std::size_t>& boundaries, std::size_t count) {
    return text.substr(0, boundaries[count]);
}

// The last boundary is the end of the text, so for "abcd" with boundaries 0 to 4 and a count of 2
// the cut is at entry 5 - 1 - 2 = 2, giving "cd".
std::string_view trailing(std::string_view text, const std::vector<std::size_t>& boundaries, std::size_t count) {
    return text.substr(boundaries[boundaries.size() - 1 - count]);
}

// The first match wins; `build` has sorted each bucket so that patterns with more literal text are
// tried first.
std::optional<std::string> applyFirst(const LoadedLanguageCatalog::TemplateIndex& index, std::string_view bucket,
                                      std::string_view text) {
    auto found = index.find(std::string(bucket));
    if (found == index.end()) {
        return std::nullopt;
    }
    for (const auto& compiled : found->second) {
        if (auto translated = compiled.apply(text)) {
            return translated;
        }
    }
    return std::nullopt;
}

} // namespace

// Splits "Move {0} to {1}" into "Move ", " to " and an empty last piece, with weight 9.
// Placeholders must appear in rising order from {0}: in "{1} of {0}" only {0} is recognised, and
// "{1} of " becomes literal text.
std::optional<CompiledTemplate> CompiledTemplate::compile(std::string_view source, std::string_view target) {
    if (target.empty()) {
        return std::nullopt;
    }
    CompiledTemplate compiled;
    compiled.targetTemplate = std::string(target);
    std::size_t position = 0;
    // Each placeholder is looked for after the one before it; the first number missing ends the scan.
    for (;;) {
        auto marker = placeholder(compiled.placeholderCount);
        auto found = source.find(marker, position);
        if (found == std::string_view::npos) {
            break;
        }
        compiled.sourceLiterals.emplace_back(source.substr(position, found - position));
        position = found + marker.size();
        ++compiled.placeholderCount;
    }
    if (compiled.placeholderCount == 0) {
        return std::nullopt;
    }
    compiled.sourceLiterals.emplace_back(source.substr(position));
    for (const auto& literal : compiled.sourceLiterals) {
        compiled.literalWeight += text::characterCount(literal);
    }
    // A pattern such as "{0}%" has a single literal character and would match nearly anything that
    // ends with it.
    if (compiled.literalWeight < 2) {
        return std::nullopt;
    }
    return compiled;
}

std::optional<std::string> CompiledTemplate::apply(std::string_view text) const {
    if (placeholderCount == 0 || sourceLiterals.size() != placeholderCount + 1) {
        return std::nullopt;
    }
    if (text::characterBoundaries(text).size() - 1 < literalWeight) {
        return std::nullopt;
    }
    const std::string& first = sourceLiterals.front();
    const std::string& last = sourceLiterals.back();
    // The size check keeps the two ends from sharing bytes, and the unsigned subtraction below
    // from wrapping.
    if (!text.starts_with(first) || !text.ends_with(last) || first.size() + last.size() > text.size()) {
        return std::nullopt;
    }
    std::string_view middle = text.substr(first.size(), text.size() - first.size() - last.size());

    std::vector<std::string_view> captures;
    captures.reserve(placeholderCount);
    std::size_t position = 0;
    // Each inner literal is taken at its leftmost place, so "Move a to b to c" gives "a" and "b to
    // c". The captures are views into `text`, used up by `fill` before the return.
    for (std::size_t index = 1; index < placeholderCount; ++index) {
        const std::string& literal = sourceLiterals[index];
        // Two placeholders side by side leave no literal to show where one capture ends, so such a
        // pattern never matches.
        if (literal.empty()) {
            return std::nullopt;
        }
        auto found = middle.find(literal, position);
        // A literal found right at `position` would make the capture empty, which counts as no
        // match.
        if (found == std::string_view::npos || found == position) {
            return std::nullopt;
        }
        captures.push_back(middle.substr(position, found - position));
        position = found + literal.size();
    }
    if (position >= middle.size()) {
        return std::nullopt;
    }
    captures.push_back(middle.substr(position));
    return fill(targetTemplate, captures);
}

const std::shared_ptr<const LoadedLanguageCatalog>& LoadedLanguageCatalog::empty() {
    static const std::shared_ptr<const LoadedLanguageCatalog> catalog = std::make_shared<LoadedLanguageCatalog>();
    return catalog;
}

std::shared_ptr<const LoadedLanguageCatalog>
LoadedLanguageCatalog::build(const std::map<std::string, std::string>& strings,
                             const std::map<std::string, std::string>& templates) {
    auto catalog = std::make_shared<LoadedLanguageCatalog>();
    for (const auto& [source, translated] : strings) {
        if (!translated.empty()) {
            catalog->strings.emplace(source, translated);
        }
    }
    for (const auto& [source, translated] : templates) {
        auto compiled = CompiledTemplate::compile(source, translated);
        if (!compiled) {
            continue;
        }
        const std::string& first = compiled->sourceLiterals.front();
        const std::string& last = compiled->sourceLiterals.back();
        auto firstBoundaries = text::characterBoundaries(first);
        auto lastBoundaries = text::characterBoundaries(last);
        const std::size_t firstCount = firstBoundaries.size() - 1;
        const std::size_t lastCount = lastBoundaries.size() - 1;
        // Each pattern goes into one index only, the prefix one if it qualifies. "Move " is filed
        // under "Mov"; "{0} files" has an empty first piece and goes under "les". A two-character
        // bucket arises only from a piece of exactly two characters.
        if (firstCount >= 2) {
            auto bucket = leading(first, firstBoundaries, std::min<std::size_t>(firstCount, 3));
            // `bucket` is a view into `compiled`, so the key string must be made before the
            // pattern is moved away, as it is here.
            catalog->byPrefix[std::string(bucket)].push_back(std::move(*compiled));
        } else if (lastCount >= 2) {
            auto bucket = trailing(last, lastBoundaries, std::min<std::size_t>(lastCount, 3));
            catalog->bySuffix[std::string(bucket)].push_back(std::move(*compiled));
        }
        // A pattern with hardly any literal text at either end would match too much: dropped.
    }
    // Heaviest first, since `applyFirst` stops at the first match. Equal weights keep the source
    // order of the map, which makes the choice repeatable.
    for (auto* index : {&catalog->byPrefix, &catalog->bySuffix}) {
        for (auto& [bucket, list] : *index) {
            std::stable_sort(list.begin(), list.end(), [](const CompiledTemplate& a, const CompiledTemplate& b) {
                return a.literalWeight > b.literalWeight;
            });
        }
    }
    return catalog;
}

std::optional<std::string> LoadedLanguageCatalog::lookup(std::string_view key, std::string_view en) const {
    // A translation under the key wins over one under the English text.
    if (!key.empty()) {
        if (auto found = strings.find(std::string(key)); found != strings.end() && !found->second.empty()) {
            return found->second;
        }
    }
    if (auto found = strings.find(std::string(en)); found != strings.end() && !found->second.empty()) {
        return found->second;
    }
    if (byPrefix.empty() && bySuffix.empty()) {
        return std::nullopt;
    }
    // Texts of two characters or fewer never reach the templates.
    auto boundaries = text::characterBoundaries(en);
    const std::size_t count = boundaries.size() - 1;
    // This also guarantees that the three-character cuts below stay within `boundaries`.
    if (count <= 2) {
        return std::nullopt;
    }
    if (!byPrefix.empty()) {
        // "Move a to b" is looked up under "Mov", then "Mo". A match in the longer bucket wins
        // even if the shorter one holds a heavier pattern.
        for (std::size_t length : {3, 2}) {
            if (auto translated = applyFirst(byPrefix, leading(en, boundaries, length), en)) {
                return translated;
            }
        }
    }
    // Reached only when no prefix pattern matched; weights are not compared between the two
    // indexes.
    if (!bySuffix.empty()) {
        for (std::size_t length : {3, 2}) {
            if (auto translated = applyFirst(bySuffix, trailing(en, boundaries, length), en)) {
                return translated;
            }
        }
    }
    return std::nullopt;
}

} // namespace zorv
