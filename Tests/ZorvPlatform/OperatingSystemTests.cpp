/*
 * Checks how the system's name is read from os-release files: first the fields after quotes and
 * escapes are undone, then the name built from them.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/OperatingSystem.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform;
using zorv::testing::fixture;
using zorv::testing::fixturePath;

TEST(OperatingSystem, ParsesOSReleaseQuotingAndSkipsWhatDoesNotFit) {
    auto fields = os::parseOSRelease(fixture("OSRelease/quoting.txt"));
    EXPECT_EQ(fields, (std::map<std::string, std::string>{
                          {"NAME", "Edge \\Linux"},
                          {"PRETTY_NAME", "Edge \"Quoted\" $Linux"},
                          {"VERSION_ID", "2024.1"},
                      }));
}

// quoting.txt also holds a PRETTY_NAME, yet NAME and VERSION_ID win. A file that does not exist
// still gives a name, "Linux".
TEST(OperatingSystem, ReleaseNamePrefersNameAndVersionThenPrettyNameThenLinux) {
    EXPECT_EQ(os::releaseName(fixturePath("OSRelease/debian.txt")), "Debian GNU/Linux 12");
    EXPECT_EQ(os::releaseName(fixturePath("OSRelease/quoting.txt")), "Edge \\Linux 2024.1");
    EXPECT_EQ(os::releaseName(fixturePath("OSRelease/pretty-only.txt")), "Rolling Linux");
    EXPECT_EQ(os::releaseName(fixturePath("OSRelease/missing.txt")), "Linux");
}
