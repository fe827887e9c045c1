/*
 * Checks the bridge's static functions without a browser, through the strings and booleans they
 * return. Each test walks a table of inputs and expected results, and the failing row is named by
 * streaming its input into the message. The formatter and the risk check are judged by their
 * outputs. The page scripts are judged as text, by the constant declarations they must contain,
 * and the last test pins the literal encoding of text put into a script.
 */
#include "ZorvKitCloud/ZorvWebPageAgentBridge.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

// Input that does not parse, or parses to something other than an object, comes back unchanged, as
// "[1,2]" does. Sections without data are left out together with their headings.
TEST(CompactSnapshotText, Formats) {
    struct Case {
        const char* json;
        std::string expected;
    };
    // Types count as well as keys: removedCount "2" is a string and reads as 0, and isDiff "true"
    // is a string and gives a full page. The unchanged flag wins over added entries. Without
    // nodeCount the total falls back to the number of added elements, so one added and three
    // removed give "total refs: 1, +1/-3". Outside a diff, nodeCount is not printed at all.
    const std::vector<Case> cases = {
        {"not json", "not json"},
        {"[1,2]", "[1,2]"},
        {"", ""},
        {R"({"url":"https://a.test","elements":["[e1] button Send","[e2] link Home"],"text":"Hello"})",
         "PAGE: (untitled) | https://a.test\nREFS (2):\n[e1] button Send\n[e2] link Home\nCONTENT:\nHello"},
        {R"({"title":"T","url":"u","nodeCount":99})", "PAGE: T | u"},
        {R"({"title":"T","url":"u","isDiff":true,"unchanged":true,"addedElements":["x"],"addedText":"y"})",
         "PAGE (DIFF · UNCHANGED): T | u\nNo changes since previous snapshot."},
        {R"({"title":"T","url":"u","isDiff":true,"addedElements":["[e9] input q"],"removedCount":3,"addedText":"New"})",
         "PAGE (DIFF): T | u [total refs: 1, +1/-3]\nNEW REFS (1):\n[e9] input q\nNEW CONTENT:\nNew"},
        {R"({"title":"T","url":"u","isDiff":true,"nodeCount":40,"removedCount":"2"})",
         "PAGE (DIFF): T | u [total refs: 40, +0/-0]"},
        {R"({"title":"T","url":"u","isDiff":"true","text":"full"})", "PAGE: T | u\nCONTENT:\nfull"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvWebPageAgentBridge::formatCompactSnapshot(c.json), c.expected) << c.json;
    }
}

// One risky text among target, label and resolved label is enough, so "e3" with the resolved
// "Confirm payment" counts. Words must match whole: "Sil" is risky but "silence" is not, and
// "#send-button" is while "#sender-info" is not. Blank texts are not risky.
TEST(RiskyActionCheck, WholeWordsValuesAndMarkers) {
    struct Case {
        std::string target;
        std::optional<std::string> label;
        std::optional<std::string> resolved;
        bool risky;
    };
    const std::vector<Case> cases = {
        {"button[type=submit]", "Send message now", std::nullopt, true},
        {"#sender-info", std::nullopt, std::nullopt, false},
        {"e12", "SATIN AL", std::nullopt, true},
        {"e12", "Sil", std::nullopt, true},
        {"e12", "silence", std::nullopt, false},
        {"e12", "ordered items", std::nullopt, false},
        {"e4", "remove item", std::nullopt, true},
        {R"(div[data-action="delete"])", std::nullopt, std::nullopt, true},
        {R"(div[data-testid="send"])", std::nullopt, std::nullopt, true},
        {"#send-button", std::nullopt, std::nullopt, true},
        {"button[name=checkout]", std::nullopt, std::nullopt, true},
        {"  ", std::nullopt, " \n", false},
        {"e3", std::nullopt, "Confirm payment", true},
        {"e3", "Yanıtla", std::nullopt, true},
        {"e3", "Open settings", "Next", false},
        // Turkish capitals: dotted İ and dotless I fold by the Turkic rules as well as by the default ones.
        {"e5", "SİL", std::nullopt, true},
        {"e5", "SİPARİŞ VER", std::nullopt, true},
        {"e5", std::nullopt, "ŞİKAYET ET", true},
        {"e5", "YANITLA", std::nullopt, true},
        {"e5", "KALDIR", std::nullopt, true},
        {"e5", "ÖDE", std::nullopt, true},
        {"e5", "CONFIRM PAYMENT", std::nullopt, true},
        {"e5", "SİLİNDİ", std::nullopt, false},
        {"e5", "İLERİ", "DEVAM ET", false},
    };
    for (const auto& c : cases) {
        // The missing labels print as "-", so a failure shows which of the three texts took part.
        EXPECT_EQ(ZorvWebPageAgentBridge::isRiskyAction(c.target, c.label, c.resolved), c.risky)
            << c.target << " / " << c.label.value_or("-") << " / " << c.resolved.value_or("-");
    }
}

} // namespace

namespace {

bool holds(const std::string& script, const std::string& part) {
    return script.find(part) != std::string::npos;
}

} // namespace

// Numbers are pulled to the nearest bound, not rejected: 5 nodes become 10 and 500 become 200,
// while 700 characters lie inside the range and stay. Directions are lowered in case. A fill
// without a label gets the badge "Draft", a click without one gets an empty badge.
TEST(PageScripts, NumbersAreClampedAndTextsEmbeddedAsLiterals) {
    using Bridge = ZorvWebPageAgentBridge;
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {Bridge::snapshotScript(5, 100, "forms", true),
         {"const MAX_NODES = 10;", "const MAX_TEXT = 400;", R"(const MODE = "forms";)", "const DIFF = true;"}},
        {Bridge::snapshotScript(500, 20000, "a\"b", false),
         {"const MAX_NODES = 200;", "const MAX_TEXT = 16000;", R"(const MODE = "a\"b";)", "const DIFF = false;"}},
        {Bridge::snapshotScript(-7, 700, "all", false), {"const MAX_NODES = 10;", "const MAX_TEXT = 700;"}},
        {Bridge::extractTextScript(0), {"const MAX = 500;"}},
        {Bridge::extractTextScript(99999), {"const MAX = 20000;"}},
        {Bridge::scrollScript("UP", 10), {R"(const DIR = "up";)", "const PX = 80;"}},
        {Bridge::scrollScript("Bottom", 9999), {R"(const DIR = "bottom";)", "const PX = 3000;"}},
        {Bridge::fillScript("#a", "v", std::nullopt), {R"(const BADGE = "Draft";)", R"(const VALUE = "v";)"}},
        {Bridge::clickScript("#a", std::nullopt), {R"(const BADGE = "";)", R"(const TARGET = "#a";)"}},
        {Bridge::clickScript("x", "Pay now"), {R"(const BADGE = "Pay now";)"}},
        {Bridge::pressKeyScript("Enter"), {R"(const KEY = "Enter";)"}},
        {Bridge::inspectTargetScript("line\nbreak"), {R"(const TARGET = "line\nbreak";)"}},
    };
    for (const auto& [script, parts] : cases) {
        // The function wrapper keeps constants such as TARGET local to one call. At the top level
        // a second script declaring the same const in the same page would fail.
        EXPECT_TRUE(script.starts_with("(function() {")) << script.substr(0, 40);
        EXPECT_TRUE(script.ends_with("})();"));
        for (const auto& part : parts) {
            EXPECT_TRUE(holds(script, part)) << part;
        }
    }
}

TEST(PageScripts, StringLiteralsEscapeWhatCouldEndTheStringOrTheScriptElement) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", R"("")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"one\ntwo\r\n", R"("one\ntwo\r\n")"},
        {"</script><script>", R"("\u003c\/script>\u003cscript>")"},
        {"<!--<script>", R"("\u003c!--\u003cscript>")"},
        {"x\u2028y\u2029z", R"("x\u2028y\u2029z")"},
        {"ğüşİ ✓", "\"ğüşİ ✓\""},
        {"\xff\xfe", R"("")"}, // not UTF-8
    };
    for (const auto& [text, literal] : cases) {
        EXPECT_EQ(ZorvWebPageAgentBridge::jsonStringLiteral(text), literal) << text;
    }
}
