#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/TrustedPaths.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorv::platform;
using zorv::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// An id no account of this machine uses, for files "of someone else".
constexpr uid_t strangerID = 4242424;

fs::path program(const fs::path& path, mode_t mode = 0755) {
    zorv::testing::writeFile(path, "#!/bin/sh\nexit 0\n");
    ::chmod(path.c_str(), mode);
    return path;
}

fs::path folder(const fs::path& path, mode_t mode) {
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
    return path;
}

} // namespace

TEST(TrustedPaths, AProgramOthersCouldChangeIsNotTrusted) {
    TemporaryFolder temporary;
    const auto base = folder(temporary / "base", 0755);
    const auto sticky = folder(base / "sticky", 01777);
    const auto open = folder(base / "open", 0777);
    const auto group = folder(base / "group", 0775);
    folder(base / "tools", 0755);
    fs::create_symlink(open / "tool", base / "tools" / "link-to-open");
    struct Case {
        fs::path path;
        bool trusted;
    };
    const Case cases[] = {
        {program(base / "tool"), true},
        {program(sticky / "tool"), true}, // nobody else can replace it in a sticky folder
        {program(base / "group-writable", 0775), false},
        {program(base / "others-writable", 0757), false},
        {program(open / "tool"), false}, // the folder lets anyone replace it
        {program(group / "tool"), false},
        {base / "tools" / "link-to-open", false}, // a trusted link to an untrusted file
        {program(base / "not-executable", 0644), false},
        {base / "missing", false},
        {fs::path("tool"), false},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(isTrustedProgram(item.path), item.trusted) << item.path;
    }
    fs::create_symlink(open, base / "tools" / "link-to-open-folder");
    fs::create_symlink(base / "tools", base / "link-to-tools");
    EXPECT_TRUE(isTrustedFolder(base));
    EXPECT_TRUE(isTrustedFolder(fs::path(base.string() + "/")));
    EXPECT_TRUE(isTrustedFolder(base / "link-to-tools"));                  // a trusted link to a trusted folder
    EXPECT_FALSE(isTrustedFolder(base / "tools" / "link-to-open-folder")); // a trusted link to an untrusted one
    EXPECT_FALSE(isTrustedFolder(base / "tool"));                          // not a folder
    EXPECT_TRUE(isTrustedFolder(base / "not-yet" / "made"));               // only this user can make it
    EXPECT_FALSE(isTrustedFolder(open / "not-yet"));                       // anyone could make it first
    EXPECT_FALSE(isTrustedFolder(sticky / "not-yet"));
    EXPECT_FALSE(isTrustedFolder(open));
    EXPECT_FALSE(isTrustedFolder("relative/folder"));
}

// Under sudo -E the environment names the invoking user's folders: as administrator, a home or
// base directory that belongs to someone else is ignored and the password database decides.
TEST(TrustedPaths, AsAdministratorAnotherUsersHomeFromTheEnvironmentIsIgnored) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs administrator rights to hand a folder to someone else";
    }
    TemporaryFolder temporary;
    const auto theirs = folder(temporary / "theirs", 0755);
    const auto theirTool = program(theirs / "tool");
    ASSERT_EQ(::chown(theirs.c_str(), strangerID, strangerID), 0);
    ASSERT_EQ(::chown(theirTool.c_str(), strangerID, strangerID), 0);
    const auto ours = folder(temporary / "ours", 0755);

    EXPECT_FALSE(isTrustedFolder(theirs));
    EXPECT_FALSE(isTrustedProgram(theirTool));
    EXPECT_FALSE(isTrustedFolder(theirs / ".local" / "share"));

    zorv::testing::ScopedEnvironment environment;
    environment.set("HOME", theirs.string());
    environment.set("XDG_DATA_HOME", (theirs / "data").string());
    environment.set("XDG_STATE_HOME", (ours / "state").string());
    const passwd* administrator = ::getpwuid(0);
    ASSERT_NE(administrator, nullptr);
    EXPECT_EQ(paths::home(), fs::path(administrator->pw_dir));
    EXPECT_EQ(paths::applicationSupport(), fs::path(administrator->pw_dir) / ".local/share");
    EXPECT_EQ(paths::state(), ours / "state"); // a folder of the administrator's own still counts
}

// The settings folder is resolved at every refresh: a folder that others came to own or may now
// change, or that was replaced by theirs, is refused at the next look, and taken again once it is the
// administrator's own again.
TEST(TrustedPaths, AsAdministratorAFolderFromTheEnvironmentIsCheckedAgainWhenItChanges) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs administrator rights to hand a folder to someone else";
    }
    TemporaryFolder temporary;
    const auto home = folder(temporary / "home", 0755);
    const auto above = folder(temporary / "above", 0755);
    const auto settings = folder(above / "settings", 0755);
    zorv::testing::ScopedEnvironment environment;
    environment.set("HOME", home.string());
    environment.set("XDG_CONFIG_HOME", settings.string());
    const auto fallback = home / ".config";

    EXPECT_EQ(paths::configuration(), settings);
    EXPECT_EQ(paths::configuration(), settings);

    ASSERT_EQ(::chmod(settings.c_str(), 0777), 0); // others may now change it
    EXPECT_EQ(paths::configuration(), fallback);
    ASSERT_EQ(::chmod(settings.c_str(), 0755), 0);
    EXPECT_EQ(paths::configuration(), settings);

    ASSERT_EQ(::chown(settings.c_str(), strangerID, strangerID), 0); // someone else's now
    EXPECT_EQ(paths::configuration(), fallback);
    ASSERT_EQ(::chown(settings.c_str(), 0, 0), 0);
    EXPECT_EQ(paths::configuration(), settings);

    // Replaced by a folder of someone else's under the same name.
    fs::rename(settings, above / "aside");
    folder(settings, 0755);
    ASSERT_EQ(::chown(settings.c_str(), strangerID, strangerID), 0);
    EXPECT_EQ(paths::configuration(), fallback);

    // Gone: the folder above it decides, at every look.
    fs::remove(settings);
    EXPECT_EQ(paths::configuration(), settings);
    ASSERT_EQ(::chmod(above.c_str(), 0777), 0);
    EXPECT_EQ(paths::configuration(), fallback);
}
