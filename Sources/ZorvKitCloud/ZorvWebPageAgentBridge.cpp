/*
 * Turns a web page's JSON snapshot into compact lines of text, and judges from the wording of a
 * page action whether it is risky. Formatting reads each member leniently, so a missing or
 * mistyped one falls back to a default and does not fail the snapshot. The risk check searches the
 * joined texts of the action for fixed markers and words. The two share no state, and each result
 * depends only on the arguments.
 */
#include "ZorvKitCloud/ZorvWebPageAgentBridge.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace zorv {

namespace {

using Json = nlohmann::json;

// Matched as separate words by matchesPattern(). Turkish words appear with and without their
// special letters ("gönder", "gonder"), because case folding does not turn one spelling into the
// other.
constexpr std::array<std::string_view, 27> riskyButtonPatterns = {
    "send",    "gönder",   "gonder",  "reply",    "yanıtla",         "pay",          "öde",
    "ode",     "checkout", "buy",     "satın al", "satin al",        "purchase",     "order",
    "sipariş", "delete",   "sil",     "remove",   "kaldır",          "kaldir",       "block",
    "engelle", "report",   "şikayet", "transfer", "confirm payment", "onayla ve öde"};

// Searched for anywhere in the text, without word boundaries, so they also match inside a longer
// piece of element markup.
constexpr std::array<std::string_view, 6> sendMarkers = {R"(data-testid="send")", R"(data-icon="send")",
                                                         R"(aria-label="send")",  R"(aria-label="gönder")",
                                                         "send-button",           "message-send"};

// Absent and mistyped members both give the empty text, which the callers treat as nothing to
// show.
std::string stringOr(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::vector<std::string> stringList(const Json& object, const char* key) {
    std::vector<std::string> items;
    auto found = object.find(key);
    if (found == object.end() || !found->is_array()) {
        return items;
    }
    for (const auto& item : *found) {
        if (!item.is_string()) {
            return {}; // a list that is not all texts counts as absent
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

// The type test keeps texts and booleans out, and a number that json::read refuses counts as
// absent, so the callers' fallbacks apply.
std::optional<std::int64_t> integerOf(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        return std::nullopt;
    }
    try {
        return json::read<std::int64_t>(*found);
    } catch (const json::JsonReadError&) {
        return std::nullopt;
    }
}

bool isTrue(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        joined += (index == 0 ? "" : "\n") + lines[index];
    }
    return joined;
}

// The unchanged flag is tested first and hides any lists sent with it. Otherwise the header counts
// come before the sections: with a nodeCount of 40, two added elements and a removedCount of 1 it
// ends in "[total refs: 40, +2/-1]".
std::string diffText(const Json& object, const std::string& title, const std::string& url) {
    if (isTrue(object, "unchanged")) {
        return "PAGE (DIFF · UNCHANGED): " + title + " | " + url + "\nNo changes since previous snapshot.";
    }
    auto added = stringList(object, "addedElements");
    auto removed = integerOf(object, "removedCount").value_or(0);
    auto addedText = stringOr(object, "addedText");
    // Without a usable nodeCount the total is the number of added elements.
    auto total = integerOf(object, "nodeCount").value_or(static_cast<std::int64_t>(added.size()));
    std::vector<std::string> lines{"PAGE (DIFF): " + title + " | " + url + " [total refs: " + std::to_string(total) +
                                   ", +" + std::to_string(added.size()) + "/-" + std::to_string(removed) + "]"};
    if (!added.empty()) {
        lines.push_back("NEW REFS (" + std::to_string(added.size()) + "):");
        lines.insert(lines.end(), added.begin(), added.end());
    }
    if (!addedText.empty()) {
        lines.push_back("NEW CONTENT:");
        lines.push_back(addedText);
    }
    return joinedLines(lines);
}

std::string fullText(const Json& object, const std::string& title, const std::string& url) {
    auto elements = stringList(object, "elements");
    auto content = stringOr(object, "text");
    std::vector<std::string> lines{"PAGE: " + title + " | " + url};
    // An empty section is left out with its heading, so a page without elements or text gives the
    // header line alone.
    if (!elements.empty()) {
        lines.push_back("REFS (" + std::to_string(elements.size()) + "):");
        lines.insert(lines.end(), elements.begin(), elements.end());
    }
    if (!content.empty()) {
        lines.push_back("CONTENT:");
        lines.push_back(content);
    }
    return joinedLines(lines);
}

// The pattern must stand between spaces or at an end of the text, follow "=", or be in double
// quotes. So "pay now" matches "pay" while "payment" does not. After "=" the end of the word is
// not checked, so "type=payment" does match.
bool matchesPattern(const std::string& text, std::string_view pattern) {
    auto p = std::string(pattern);
    return text == p || text.find(" " + p + " ") != std::string::npos || text.starts_with(p + " ") ||
           text.ends_with(" " + p) || text.find("=" + p) != std::string::npos ||
           text.find("\"" + p + "\"") != std::string::npos;
}

} // namespace

std::string ZorvWebPageAgentBridge::formatCompactSnapshot(std::string_view text) {
    auto parsed = cloudJSON::parse(text);
    // Anything that is not a JSON object is passed through unchanged, so the caller still gets the
    // original text.
    if (!parsed || !parsed->is_object()) {
        return std::string(text);
    }
    auto title = stringOr(*parsed, "title");
    if (title.empty()) {
        title = "(untitled)";
    }
    auto url = stringOr(*parsed, "url");
    return isTrue(*parsed, "isDiff") ? diffText(*parsed, title, url) : fullText(*parsed, title, url);
}

bool ZorvWebPageAgentBridge::isRiskyAction(std::string_view target, const std::optional<std::string>& label,
                                           const std::optional<std::string>& resolvedElementText) {
    // The spaces keep the three pieces apart as words: target "#b1" and label "Buy" become "#b1
    // buy" after folding and trimming, which ends in " buy" and matches. A phrase such as "confirm
    // payment" can also match across two pieces.
    auto joined = std::string(target) + " " + label.value_or("") + " " + resolvedElementText.value_or("");
    // Folded twice: by Unicode's default rules ("CONFIRM" gives "confirm") and by the Turkic ones ("SİL"
    // gives "sil", "YANITLA" "yanıtla"), so capitals of either language match.
    for (auto rules : {text::CaseFolding::standard, text::CaseFolding::turkic}) {
        // Trimming removes the spaces left by absent pieces, which would otherwise defeat the
        // tests for the whole text and for its end.
        auto text = text::trimmed(text::caseFolded(joined, rules));
        if (text.empty()) {
            return false;
        }
        for (auto marker : sendMarkers) {
            if (text.find(text::caseFolded(marker, rules)) != std::string::npos) {
                return true;
            }
        }
        for (auto pattern : riskyButtonPatterns) {
            // The pattern is folded by the same rules as the text, so both sides stay comparable
            // in each pass.
            if (matchesPattern(text, text::caseFolded(pattern, rules))) {
                return true;
            }
        }
    }
    // Reached only when neither pass found a marker or a word.
    return false;
}

} // namespace zorv
