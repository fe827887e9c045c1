/*
 * Checks that preferredLanguages builds one ordered list of language tags from LANGUAGE, LC_ALL,
 * LC_MESSAGES and LANG. The whole list is compared, so order and repeats count as much as the tags
 * themselves.
 */
#include "Support/ScopedEnvironment.hpp"
#include "ZorvPlatform/PreferredLanguages.hpp"

#include <gtest/gtest.h>

using zorv::platform::preferredLanguages;

TEST(PreferredLanguages, ReadsTheLanguageListThenTheMessageLocales) {
    struct Case {
        const char* language;
        const char* all;
        const char* messages;
        const char* lang;
        std::vector<std::string> expected;
    };
    // In the third row the empty parts of "::de_AT::" are skipped and de_AT becomes de-AT; POSIX
    // and the empty LC_MESSAGES add nothing, and LANG loses its character set and repeats de-AT,
    // which leaves one entry.
    const std::vector<Case> cases = {
        {"pt_BR:de", nullptr, nullptr, "fr_FR.UTF-8", {"pt-BR", "de", "fr-FR"}},
        // Character sets and modifiers go, C and POSIX name no language, repeats are dropped.
        {nullptr, "C.UTF-8", "sr_RS.UTF-8@latin", "sr_RS", {"sr-RS"}},
        {"::de_AT::", "POSIX", "", "de_AT.ISO-8859-1", {"de-AT"}},
        {nullptr, nullptr, nullptr, "C", {}},
        {nullptr, nullptr, nullptr, nullptr, {}},
        {"zh_TW", "tr_TR.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", {"zh-TW", "tr-TR", "en-GB", "de-DE"}},
    };
    for (const auto& entry : cases) {
        zorv::testing::ScopedEnvironment environment;
        // A null pointer becomes nullopt, which is kept apart from an empty string. The four
        // variables are given in every row, so no value of the caller's environment decides a
        // result.
        auto value = [](const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; };
        environment.set("LANGUAGE", value(entry.language));
        environment.set("LC_ALL", value(entry.all));
        environment.set("LC_MESSAGES", value(entry.messages));
        environment.set("LANG", value(entry.lang));
        EXPECT_EQ(preferredLanguages(), entry.expected) << (entry.language ? entry.language : "(no LANGUAGE)");
    }
}
