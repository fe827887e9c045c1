#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using namespace zorv::platform;

TEST(SystemFolders, AreTheRootAndTheSystemsOwnFoldersAsNamedAndAsResolved) {
    for (const std::string folder :
         {"/", "/usr", "/etc", "/boot", "/proc", "/sys", "/dev", "/run", "/var", "/bin", "/sbin", "/lib"}) {
        EXPECT_TRUE(host::isSystemFolder(folder)) << folder;
        if (auto resolved = files::resolvedPath(folder)) {
            EXPECT_TRUE(host::isSystemFolder(*resolved)) << *resolved; // /lib may lead to /usr/lib
        }
    }
    zorv::testing::TemporaryFolder folder;
    for (const std::string& other :
         std::vector<std::string>{"/tmp", "/usr/share", "/etc/hosts", "/variable", "", folder.path().string()}) {
        EXPECT_FALSE(host::isSystemFolder(other)) << other;
    }
    const auto all = host::systemFolders();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // The helpers' working folder is one that is never unlocked.
    EXPECT_TRUE(host::isSystemFolder(host::neutralWorkingFolder().string()));
}
