/*
 * Checks how built-in names are shown in English and Turkish, while names a user wrote come back
 * unchanged. The first test gathers its names from the preset lists themselves, so a preset added
 * there fails until it has a Turkish name of its own.
 */
#include "ZorvKillCore/Models/FocusRecords.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"
#include "ZorvKillCore/Models/PresetNames.hpp"
#include "ZorvKillCore/Models/WatchdogRecords.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace zorv {
namespace {

TEST(PresetNames, EveryBuiltInNameHasItsTurkishAndAUserNameStaysAsWritten) {
    // This name is added by hand, beside those taken from the two preset lists. The set keeps a
    // name used by both lists from counting twice in the size comparison below.
    std::set<std::string> names = {"Custom Rule"};
    for (const WatchdogRule& rule : WatchdogRule::defaultPresets()) {
        names.insert(rule.name);
    }
    for (const FocusProfile& profile : FocusProfile::defaultPresets()) {
        names.insert(profile.name);
    }
    std::set<std::string> turkish;
    for (const std::string& name : names) {
        EXPECT_EQ(presetDisplayName(name, ZorvLanguage::en), name);
        const std::string shown = presetDisplayName(name, ZorvLanguage::tr);
        EXPECT_NE(shown, name) << name << " has no Turkish name";
        turkish.insert(shown);
    }
    EXPECT_EQ(turkish.size(), names.size()) << "two built-in names share a Turkish one";
    EXPECT_EQ(presetDisplayName("Night Build", ZorvLanguage::tr), "Night Build");
    // Matching is by exact case, so this differs from the built-in "Custom Rule" and is left
    // alone.
    EXPECT_EQ(presetDisplayName("custom rule", ZorvLanguage::tr), "custom rule");
}

TEST(PresetNames, AnUnseenOwnerIsNamedInTheLanguage) {
    EXPECT_EQ(hiddenOwnerDisplayName(ListeningPortEntry::hiddenOwnerName, ZorvLanguage::tr), "başka bir kullanıcı");
    EXPECT_EQ(hiddenOwnerDisplayName(ListeningPortEntry::hiddenOwnerName, ZorvLanguage::en), "another user");
    EXPECT_EQ(hiddenOwnerDisplayName("nginx", ZorvLanguage::tr), "nginx");
}

} // namespace
} // namespace zorv
