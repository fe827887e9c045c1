#include "ZorvKit/Localization/LoadedLanguageCatalog.hpp"

#include <gtest/gtest.h>

using zorv::CompiledTemplate;
using zorv::LoadedLanguageCatalog;

TEST(CompiledTemplate, CompilesOnlyPatternsWithEnoughLiteralText) {
    auto killed = CompiledTemplate::compile("Killed {0} processes", "{0} Prozesse beendet");
    ASSERT_TRUE(killed);
    EXPECT_EQ(killed->sourceLiterals, (std::vector<std::string>{"Killed ", " processes"}));
    EXPECT_EQ(killed->placeholderCount, 1u);
    EXPECT_EQ(killed->literalWeight, 17u);

    // {1} before {0} is not a placeholder: the scan looks for {1} only after {0}.
    auto reversed = CompiledTemplate::compile("{1} and {0}", "{0} und {1}");
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->sourceLiterals, (std::vector<std::string>{"{1} and ", ""}));
    EXPECT_EQ(reversed->placeholderCount, 1u);

    // Literal weight counts characters, not bytes: "«»" is two characters in four bytes.
    EXPECT_EQ(CompiledTemplate::compile("«{0}»", "„{0}“")->literalWeight, 2u);
    EXPECT_FALSE(CompiledTemplate::compile("No placeholder", "Kein Platzhalter"));
    EXPECT_FALSE(CompiledTemplate::compile("{0}:{1}", "{1}:{0}"));
    EXPECT_FALSE(CompiledTemplate::compile("«{0}", "{0}"));
    EXPECT_FALSE(CompiledTemplate::compile("Killed {0}", ""));
}

TEST(LoadedLanguageCatalog, MatchesTemplatesByPrefixOrSuffix) {
    auto catalog = LoadedLanguageCatalog::build({{"Kill", "Beenden"}, {"Empty", ""}},
                                                {
                                                    {"Killed {0} processes", "{0} Prozesse beendet"},
                                                    {"Killed {0}", "{0} beendet"},
                                                    {"{0} of {1} done", "{1}: {0} erledigt"},
                                                    {"Move {0} from {1} to {2}", "{2} ← {1}: {0} ({0})"},
                                                    {"Open {0} in {1}", "{1}: {0}"},
                                                    {"Size {0}{1} total", "{0} {1}"},
                                                    {"{1} and {0}", "{0} und {1}"},
                                                    {"«{0}»", "„{0}“"},
                                                    {"{0}:{1}", "{1}:{0}"},
                                                    {"x{0}y", "{0}"},
                                                    {"→ {0}", "⇒ {0}"},
                                                });
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"Kill", "Beenden"},
        {"Empty", std::nullopt},
        // The heaviest template in a bucket is tried first.
        {"Killed 12 processes", "12 Prozesse beendet"},
        {"Killed Safari", "Safari beendet"},
        {"Killed  processes", " processes beendet"},
        {"Killed ", std::nullopt},
        // Indexed under its suffix because the pattern begins with a placeholder.
        {"3 of 10 done", "10: 3 erledigt"},
        {" of 10 done", std::nullopt},
        // Reordered and repeated placeholders.
        {"Move a.txt from ~/Desktop to /tmp", "/tmp ← ~/Desktop: a.txt (a.txt)"},
        {"Move a.txt from  to /tmp", std::nullopt},
        // A capture that looks like a placeholder is text, not a placeholder.
        {"Open {1} in Finder", "Finder: {1}"},
        // Adjacent placeholders cannot be told apart, so such a pattern never matches.
        {"Size 12MB total", std::nullopt},
        {"{1} and Safari", "Safari und {1}"},
        // Too little literal text at both ends: never indexed, whatever the text.
        {"«Safari»", std::nullopt},
        {"x12y", std::nullopt},
        {"12:30", std::nullopt},
        // The prefix is counted in characters: "→ " is two of them.
        {"→ Dock", "⇒ Dock"},
        {"→", std::nullopt},
        {"Ki", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(catalog->lookup({}, text), expected) << '"' << text << '"';
    }
    EXPECT_EQ(catalog->lookup("greeting", "Kill"), "Beenden");
}

TEST(LoadedLanguageCatalog, KeyWinsOverTheEnglishText) {
    auto catalog = LoadedLanguageCatalog::build({{"action.kill", "Abschießen"}, {"Kill", "Beenden"}}, {});
    EXPECT_EQ(catalog->lookup("action.kill", "Kill"), "Abschießen");
    EXPECT_EQ(catalog->lookup("action.other", "Kill"), "Beenden");
    EXPECT_EQ(catalog->lookup({}, "Pause"), std::nullopt);
}
