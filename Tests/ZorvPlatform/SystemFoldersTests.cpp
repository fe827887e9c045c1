/*
 * Checks two classifications of paths against the real file system: whether a folder belongs to
 * the system, and whether a path is a device, a kernel view or a shared folder. For the second, a
 * path goes through files::resolvedPath first and the result is what gets classified, so links and
 * ".." are followed before the decision. Temporary folders supply the links and the ordinary
 * items. What the machine itself has, such as its accounts and runtime folders, is read while the
 * test runs.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <pwd.h>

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
    // Near misses: /usr/share and /etc/hosts lie inside system folders without being one, and
    // /variable only begins with the same letters as /var. The empty path is no system folder
    // either.
    for (const std::string& other :
         std::vector<std::string>{"/tmp", "/usr/share", "/etc/hosts", "/variable", "", folder.path().string()}) {
        EXPECT_FALSE(host::isSystemFolder(other)) << other;
    }
    const auto all = host::systemFolders();
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    // adjacent_find sees only neighbours, so it proves there are no duplicates because the list
    // was just found to be sorted.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // The helpers' working folder is one that is never unlocked.
    EXPECT_TRUE(host::isSystemFolder(host::neutralWorkingFolder().string()));
}

TEST(SystemFolders, DevicesKernelViewsAndSharedFoldersAreToldApartFromOrdinaryItems) {
    using host::SharedItem;
    zorv::testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "work" / "inner");
    zorv::testing::writeFile(folder / "work" / "notes.txt", "x");
    std::filesystem::create_symlink("/dev/null", folder / "null-link");
    std::filesystem::create_directory_symlink("/tmp", folder / "scratch");
    // The link makes the order of resolving visible: down/../notes.txt is work/notes.txt when the
    // link is followed first, since the parent of inner is work. Cancelling "down/.." as text
    // would give notes.txt in the temporary folder, which does not exist.
    std::filesystem::create_directory_symlink(folder / "work" / "inner", folder / "down");
    const std::string home = paths::home().string();
    // The home folder may not exist yet in the test environment, and it is one of the cases below
    // that must resolve.
    std::filesystem::create_directories(home);

    struct Case {
        std::string path;
        // No value means an ordinary item.
        std::optional<SharedItem> kind;
    };
    const std::vector<Case> cases = {
        {"/dev/null", SharedItem::device},
        {(folder / "null-link").string(), SharedItem::device},
        {"/dev/zero", SharedItem::device},
        {"/proc/self/status", SharedItem::kernelView},
        {"/sys/kernel", SharedItem::kernelView},
        {"/proc", SharedItem::sharedFolder},
        {"/", SharedItem::sharedFolder},
        {"/tmp", SharedItem::sharedFolder},
        {"/var/tmp", SharedItem::sharedFolder},
        {"/dev/shm", SharedItem::sharedFolder},
        {"/home", SharedItem::sharedFolder},
        {"/usr/../etc", SharedItem::sharedFolder},
        {(folder / "scratch").string(), SharedItem::sharedFolder},
        {(folder / "scratch" / "..").string(), SharedItem::sharedFolder}, // the root: ".." after the link
        {home, SharedItem::sharedFolder},
        {(folder / "work").string(), std::nullopt},
        {(folder / "work" / "notes.txt").string(), std::nullopt},
        {(folder / "down" / ".." / "notes.txt").string(), std::nullopt},
        {"/etc/hosts", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto resolved = files::resolvedPath(c.path);
        // Stops before the dereference below if a case does not resolve.
        ASSERT_TRUE(resolved.has_value()) << c.path;
        EXPECT_EQ(host::sharedItemKind(*resolved), c.kind) << c.path << " -> " << *resolved;
    }
}

// Every account's home folder that is a real folder, and the folders of data the machine's services
// and users share, are shared folders however the path reaches them; what lies inside them is not.
TEST(SystemFolders, EveryAccountsHomeAndTheSharedDataFoldersAreShared) {
    using host::SharedItem;
    // The paths are copied because getpwent may reuse its storage on the next call.
    std::vector<std::string> homes;
    ::setpwent();
    while (const passwd* account = ::getpwent()) {
        std::error_code error;
        // Accounts without a home, with "/" or with a folder that does not exist are left out. The
        // error_code overload makes a missing or unreadable path count as no folder instead of
        // throwing and ending the walk before endpwent.
        if (account->pw_dir != nullptr && std::string_view(account->pw_dir) != "/" &&
            std::filesystem::is_directory(account->pw_dir, error)) {
            homes.emplace_back(account->pw_dir);
        }
    }
    ::endpwent();
    for (const auto& home : homes) {
        const auto resolved = files::resolvedPath(home);
        ASSERT_TRUE(resolved.has_value()) << home;
        EXPECT_EQ(host::sharedItemKind(*resolved), SharedItem::sharedFolder) << home;
    }

    zorv::testing::TemporaryFolder folder;
    std::filesystem::create_directory_symlink("/var/log", folder / "logs");
    std::filesystem::create_directory_symlink("/opt", folder / "addons");
    // logs/../lib must come out as /var/lib, the neighbour of the link's target, not as a lib
    // folder beside the link.
    std::vector<std::string> shared = {(folder / "logs").string(), (folder / "logs" / ".." / "lib").string(),
                                       (folder / "addons").string(), "/var/lib/../cache"};
    for (const std::string path : {"/run/user", "/var/log", "/var/lib", "/var/cache", "/var/spool", "/opt", "/srv",
                                   "/mnt", "/media", "/usr/local"}) {
        shared.push_back(path);
    }
    std::error_code error;
    // A missing or unreadable /run/user sets the error and ends the loop, so such a machine simply
    // adds no entries.
    for (std::filesystem::directory_iterator entry("/run/user", error), end; !error && entry != end;
         entry.increment(error)) {
        shared.push_back(entry->path().string()); // each user's runtime folder
    }
    for (const auto& path : shared) {
        const auto resolved = files::resolvedPath(path);
        if (!resolved) {
            continue; // not on this machine
        }
        EXPECT_EQ(host::sharedItemKind(*resolved), SharedItem::sharedFolder) << path << " -> " << *resolved;
    }
    // Inside them, an ordinary folder is not shared for that.
    std::filesystem::create_directories(folder / "inside");
    EXPECT_EQ(host::sharedItemKind(files::resolvedPath((folder / "inside").string()).value_or("")), std::nullopt);
}
