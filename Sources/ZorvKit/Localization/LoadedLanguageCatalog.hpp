#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The in-memory form of a language's packs, as the localization store keeps it. Not for use outside
// the store; it has its own header so the template matching can be exercised on its own.
namespace zorv {

// An English pattern with numbered placeholders ("Killed {0} processes") and its translation
// ("{0} Prozesse beendet"), ready to be matched against finished English texts.
struct CompiledTemplate {
    // The literal pieces around the placeholders; always one more than there are placeholders.
    std::vector<std::string> sourceLiterals;
    std::size_t placeholderCount = 0;
    std::string targetTemplate;
    // Characters in all literals together; the most specific template weighs most.
    std::size_t literalWeight = 0;

    // None when the pattern has no {0} or fewer than 2 literal characters.
    static std::optional<CompiledTemplate> compile(std::string_view source, std::string_view target);

    // The translation of `text` when it fits the pattern with no placeholder left empty.
    std::optional<std::string> apply(std::string_view text) const;

    bool operator==(const CompiledTemplate&) const = default;
};

// The merged strings and templates of one language.
struct LoadedLanguageCatalog {
    using TemplateIndex = std::unordered_map<std::string, std::vector<CompiledTemplate>>;

    std::unordered_map<std::string, std::string> strings;
    // Templates by the first (or, when the pattern starts with a placeholder, the last) 2 or 3
    // characters of their literal text, heaviest first.
    TemplateIndex byPrefix;
    TemplateIndex bySuffix;

    // The catalog of a language without packs.
    static const std::shared_ptr<const LoadedLanguageCatalog>& empty();

    // Compiles and indexes the templates; empty translations are left out.
    static std::shared_ptr<const LoadedLanguageCatalog> build(const std::map<std::string, std::string>& strings,
                                                              const std::map<std::string, std::string>& templates);

    // By key, then by English text, then through the templates; none when nothing translates it.
    // An empty key means none.
    std::optional<std::string> lookup(std::string_view key, std::string_view en) const;

    bool isEmpty() const { return strings.empty() && byPrefix.empty() && bySuffix.empty(); }
};

} // namespace zorv
