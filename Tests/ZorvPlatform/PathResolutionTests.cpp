/*
 * Checks two path resolvers against a real tree of folders and symbolic links. files::resolvedPath
 * follows links through to an existing target, while files::resolvedFolderPath follows them in the
 * folder part and keeps the last name as given. Both tests build their own temporary tree and run
 * a table of paths through one resolver, with nullopt standing for a path that cannot be resolved.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/PathResolution.hpp"

#include <gtest/gtest.h>

using namespace zorv::platform;
using zorv::testing::TemporaryFolder;

TEST(PathResolution, FollowsEachLinkBeforeTheDotDotAfterIt) {
    TemporaryFolder folder;
    const auto root = std::filesystem::canonical(folder.path()); // the temporary folder may lie behind a link
    std::filesystem::create_directories(root / "real" / "inner");
    std::filesystem::create_directories(root / "a");
    zorv::testing::writeFile(root / "real" / "target", "x");
    zorv::testing::writeFile(root / "a" / "target", "x");
    // The link's target is relative to the folder that holds the link, so a/s leads to real/inner
    // and a/s/.. is real, not a. Both real and a hold a "target": collapsing "s/.." as text would
    // find a/target, an existing but wrong file.
    std::filesystem::create_directory_symlink("../real/inner", root / "a" / "s");
    // The target is never created, so the link exists but following it fails.
    std::filesystem::create_symlink(root / "a" / "nowhere", root / "dangling");

    // std::filesystem::relative resolves links itself, so the fourth case passes a path from the
    // working directory to real; the answer must still be absolute.
    const std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> cases = {
        {root / "a" / "s" / ".." / "target", (root / "real" / "target").string()},
        {root / "a" / "s" / "", (root / "real" / "inner").string()},
        {root / "a" / "." / "target", (root / "a" / "target").string()},
        {std::filesystem::relative(root / "a" / "s" / ".."), (root / "real").string()},
        {root / "a" / "missing" / ".." / "target", std::nullopt}, // the kernel does not skip a missing folder
        {root / "dangling", std::nullopt},
        {root / "a" / "target" / "..", std::nullopt}, // a file is no folder to climb out of
        {"", std::nullopt},
    };
    for (const auto& [path, resolved] : cases) {
        EXPECT_EQ(files::resolvedPath(path.string()), resolved) << path;
    }
}

TEST(PathResolution, TheFolderIsWalkedAsTheKernelWalksItAndTheLastNameKept) {
    TemporaryFolder folder;
    const auto root = std::filesystem::canonical(folder.path());
    std::filesystem::create_directories(root / "real" / "inner");
    std::filesystem::create_directories(root / "a");
    zorv::testing::writeFile(root / "real" / "target", "x");
    std::filesystem::create_directory_symlink("../real/inner", root / "a" / "s");
    // Following this link would give real/target, so an answer of a/entry.desktop shows that the
    // last name was left alone.
    std::filesystem::create_symlink(root / "real" / "target", root / "a" / "entry.desktop");

    // The last name may be absent, but a missing folder before it still gives nullopt. A final "."
    // or ".." is no name to keep, so there the whole path is walked.
    const std::vector<std::pair<std::filesystem::path, std::optional<std::string>>> cases = {
        {root / "a" / "s" / ".." / "target", (root / "real" / "target").string()},
        {root / "a" / "s" / ".." / "absent.desktop", (root / "real" / "absent.desktop").string()},
        {root / "a" / "entry.desktop", (root / "a" / "entry.desktop").string()}, // a link keeps its own name
        {root / "a" / "s" / "..", (root / "real").string()},                     // ".." ends the walk
        {root / "a" / "s" / ".", (root / "real" / "inner").string()},
        {root / "a" / "missing" / ".." / "target", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, resolved] : cases) {
        EXPECT_EQ(files::resolvedFolderPath(path.string()), resolved) << path;
    }
}
