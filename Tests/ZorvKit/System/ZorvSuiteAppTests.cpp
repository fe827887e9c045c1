/*
 * Checks the fixed list of suite apps and the names derived from each one. A raw value is turned
 * back into its app by exact text, while a lower-case stem feeds the bundle identifier, the tool
 * names and the data-changed announcement, so a changed stem shows up in all of them.
 */
#include "ZorvKit/Support/RecordingAnnouncements.hpp"
#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"

#include <gtest/gtest.h>
#include <set>

using namespace zorv;

TEST(ZorvSuiteApp, CatalogueHasFiftyDistinctAppsInOrder) {
    const auto& apps = allSuiteApps();
    ASSERT_EQ(apps.size(), 50u);
    EXPECT_EQ(apps.front(), ZorvSuiteApp::zorvKill);
    EXPECT_EQ(apps.back(), ZorvSuiteApp::zorvOmni);
    // Sets drop duplicates, so a size of 50 after 50 insertions proves that no two apps share a
    // raw value or a symbol.
    std::set<std::string_view> rawValues;
    std::set<std::string_view> symbols;
    for (auto app : apps) {
        auto raw = rawValue(app);
        EXPECT_TRUE(raw.starts_with("Zorv")) << raw;
        rawValues.insert(raw);
        symbols.insert(symbolName(app));
        ZorvSuiteApp parsed{};
        ASSERT_TRUE(fromRawValue(raw, parsed)) << raw;
        EXPECT_EQ(parsed, app);
    }
    EXPECT_EQ(rawValues.size(), 50u);
    EXPECT_EQ(symbols.size(), 50u);
    EXPECT_EQ(symbolName(ZorvSuiteApp::zorvKill), "xmark.octagon.fill");
    EXPECT_EQ(symbolName(ZorvSuiteApp::zorvOmni), "bubble.left.and.bubble.right.fill");
}

TEST(ZorvSuiteApp, RawValuesMatchOnlyExactly) {
    ZorvSuiteApp app{};
    EXPECT_TRUE(fromRawValue("ZorvRAM", app));
    EXPECT_EQ(app, ZorvSuiteApp::zorvRAM);
    // Letter case, a leading space and a missing prefix each make the lookup fail; nothing is
    // trimmed or folded.
    for (std::string_view text : {"zorvram", "ZorvRam", "ZORVRAM", "", " ZorvRAM", "RAM"}) {
        EXPECT_FALSE(fromRawValue(text, app)) << text;
    }
}

TEST(ZorvSuiteApp, StemDrivesIdentifiersToolNamesAndAnnouncements) {
    EXPECT_EQ(bundleIdentifier(ZorvSuiteApp::zorvKill), "com.vantorel.zorvkill");
    EXPECT_EQ(bundleIdentifier(ZorvSuiteApp::zorvDNS), "com.vantorel.zorvdns");
    EXPECT_EQ(bundleIdentifier(ZorvSuiteApp::zorvSMART), "com.vantorel.zorvsmart");
    EXPECT_EQ(cliBinaryNames(ZorvSuiteApp::zorvRAM), (std::vector<std::string>{"zorvram-cli", "zorvram"}));
    // Order matters, as the tool search tries the names from left to right: zorvdl comes first
    // here, and for zorvVM the plain name precedes the -cli form, the reverse of zorvRAM.
    EXPECT_EQ(cliBinaryNames(ZorvSuiteApp::zorvDownloader),
              (std::vector<std::string>{"zorvdl", "zorvdownloader-cli", "zorvdownloader"}));
    EXPECT_EQ(cliBinaryNames(ZorvSuiteApp::zorvVM), (std::vector<std::string>{"zorvvm", "zorvvm-cli"}));
    EXPECT_EQ(ZorvSuiteCLIBridge::dataChangedNotificationName(ZorvSuiteApp::zorvKill),
              "com.vantorel.suite.datachanged.zorvkill");

    zorv::testing::RecordingAnnouncements announcements;
    ZorvSuiteCLIBridge::postDataChanged(ZorvSuiteApp::zorvKill, announcements);
    EXPECT_EQ(announcements.postedNames(), (std::vector<std::string>{"com.vantorel.suite.datachanged.zorvkill"}));
}
