#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using zorv::ZorvAppVersion;
using zorv::ZorvBundleInfo;
using zorv::ZorvSemVer;

TEST(ZorvAppVersion, ReadsTrimmedBundleValuesWithFallbacks) {
    const struct {
        nlohmann::json info;
        ZorvAppVersion version;
    } cases[] = {
        {{{"CFBundleShortVersionString", "  2.3.1\n"}, {"CFBundleVersion", "\t57 "}}, {"2.3.1", "57"}},
        {{{"CFBundleShortVersionString", "   "}, {"CFBundleVersion", "\n"}}, {"1.0.0", "100"}},
        {nlohmann::json::object(), {"1.0.0", "100"}},
        {{{"CFBundleShortVersionString", 2}, {"CFBundleVersion", nullptr}}, {"1.0.0", "100"}},
        {{{"CFBundleShortVersionString", "3.0.0"}}, {"3.0.0", "100"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvAppVersion::current(ZorvBundleInfo{c.info}, "1.0.0", "100"), c.version) << c.info.dump();
    }
    // Fallbacks are used as passed, untrimmed.
    EXPECT_EQ(ZorvAppVersion::current(ZorvBundleInfo{}, " 9.9 ", ""), (ZorvAppVersion{" 9.9 ", ""}));
}

TEST(ZorvAppVersion, DerivedTexts) {
    const ZorvAppVersion version{"2.3.1", "57"};
    EXPECT_EQ(version.tag(), "v2.3.1");
    EXPECT_EQ(version.detailedDisplay(), "v2.3.1 (57)");
    EXPECT_EQ(version.semVer(), ZorvSemVer(2, 3, 1));
    EXPECT_FALSE((ZorvAppVersion{"2.3", "57"}).semVer());
    EXPECT_NE(version, (ZorvAppVersion{"2.3.1", "58"}));
}

TEST(ZorvAppVersion, CurrentIsTheBuiltInVersion) {
    const auto version = ZorvAppVersion::current();
    EXPECT_EQ(version.shortVersion, ZORV_SHORT_VERSION);
    EXPECT_EQ(version.buildNumber, ZORV_BUILD_NUMBER);
}
