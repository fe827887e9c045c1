/*
 * Checks the permission kinds with their settings addresses, the permission answers on an X11
 * desktop, and the autostart entry that launches the program at login. The permission answers
 * follow the process environment, so the test changes DISPLAY and XDG_SESSION_TYPE and starts a
 * display server between two rounds of the same questions. The login tests point XDG_CONFIG_HOME
 * at a temporary folder and compare what setEnabled() and isEnabled() answer with the files found
 * there.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "Support/XvfbServer.hpp"
#include "ZorvKit/System/ZorvLaunchAtLogin.hpp"
#include "ZorvKit/System/ZorvPermissionCenter.hpp"
#include "ZorvPlatform/Files.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace zorv;
namespace fs = std::filesystem;

TEST(ZorvSystemPermissionKind, RawValuesAndSettingsPagesInOrder) {
    // Rows must stand in the order of allSystemPermissionKinds, because the loop compares the two
    // by index.
    const std::tuple<ZorvSystemPermissionKind, std::string_view, std::string_view> table[] = {
        {ZorvSystemPermissionKind::accessibility, "accessibility",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
        {ZorvSystemPermissionKind::screenRecording, "screenRecording",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"},
        {ZorvSystemPermissionKind::systemAudio, "systemAudio",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture"},
    };
    for (std::size_t index = 0; index < std::size(table); ++index) {
        const auto& [kind, raw, address] = table[index];
        EXPECT_EQ(allSystemPermissionKinds[index], kind);
        EXPECT_EQ(rawValue(kind), raw);
        EXPECT_EQ(id(kind), raw);
        EXPECT_EQ(settingsURL(kind), std::string(address));
        ZorvSystemPermissionKind parsed{};
        EXPECT_TRUE(fromRawValue(raw, parsed));
        EXPECT_EQ(parsed, kind);
    }
    ZorvSystemPermissionKind parsed{};
    // Matching is by exact case, and a failed match is reported through the return value.
    EXPECT_FALSE(fromRawValue("Accessibility", parsed));
    EXPECT_FALSE(fromRawValue("", parsed));
}

TEST(ZorvPermissionCenter, GrantedExactlyWhenAnX11DisplayIsReachable) {
    zorv::testing::ScopedEnvironment environment;
    // Without a display both permissions are refused, and the flag passed to
    // isAccessibilityGranted makes no difference to the answer.
    environment.set("DISPLAY", std::nullopt);
    environment.set("XDG_SESSION_TYPE", std::nullopt);
    EXPECT_FALSE(ZorvPermissionCenter::isAccessibilityGranted(false));
    EXPECT_FALSE(ZorvPermissionCenter::isAccessibilityGranted(true));
    EXPECT_FALSE(ZorvPermissionCenter::isScreenRecordingGranted());

    // Declared after the environment, so it is destroyed first. DISPLAY was cleared above and is
    // not set again here, so the grants below rely on the server making its display known.
    zorv::testing::XvfbServer server;
    // The checks without a display have already run by now; skipping drops just the part that
    // needs a server.
    if (!server.running()) {
        GTEST_SKIP() << "Xvfb is not available";
    }
    EXPECT_TRUE(ZorvPermissionCenter::isAccessibilityGranted(false));
    EXPECT_TRUE(ZorvPermissionCenter::isAccessibilityGranted(true));
    EXPECT_TRUE(ZorvPermissionCenter::isScreenRecordingGranted());
    // A Wayland session's X server shows only its own clients: no screen recording there.
    environment.set("XDG_SESSION_TYPE", "wayland");
    EXPECT_FALSE(ZorvPermissionCenter::isScreenRecordingGranted());
    EXPECT_TRUE(ZorvPermissionCenter::isAccessibilityGranted(false));
}

TEST(ZorvLaunchAtLogin, TogglesTheAutostartEntryInTheConfigurationFolder) {
    zorv::testing::TemporaryFolder config;
    zorv::testing::ScopedEnvironment environment;
    // Keeps the test away from the autostart folder of the user who runs it.
    environment.set("XDG_CONFIG_HOME", config.path().string());
    const auto entry = config / "autostart/com.vantorel.zorvkill.desktop";

    EXPECT_FALSE(ZorvLaunchAtLogin::isEnabled());
    // The temporary folder has no autostart folder yet, so enabling has to create it along with
    // the entry.
    EXPECT_TRUE(ZorvLaunchAtLogin::setEnabled(true));
    EXPECT_TRUE(ZorvLaunchAtLogin::isEnabled());
    const auto text = platform::files::read(entry);
    ASSERT_TRUE(text);
    // The entry is compared byte for byte, and Exec must be the path of the running program, which
    // here is the test binary.
    EXPECT_EQ(*text, "[Desktop Entry]\nType=Application\nName=ZorvKill\nExec=" +
                         fs::read_symlink("/proc/self/exe").string() + "\n");

    // An entry switched off by another tool reads as not enabled; enabling writes ours over it.
    zorv::testing::writeFile(entry, *text + "Hidden=true\n");
    EXPECT_FALSE(ZorvLaunchAtLogin::isEnabled());
    EXPECT_TRUE(ZorvLaunchAtLogin::setEnabled(true));
    EXPECT_TRUE(ZorvLaunchAtLogin::isEnabled());

    // Switching off deletes the entry instead of marking it hidden.
    EXPECT_TRUE(ZorvLaunchAtLogin::setEnabled(false));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(ZorvLaunchAtLogin::isEnabled());
    // Nothing is left to remove the second time, and that still counts as success.
    EXPECT_TRUE(ZorvLaunchAtLogin::setEnabled(false));
}

TEST(ZorvLaunchAtLogin, AChangeThatCannotBeMadeAnswersFalseAndChangesNothing) {
    zorv::testing::TemporaryFolder config;
    zorv::testing::ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", config.path().string());
    // A file where the autostart folder belongs: nothing can be written below it.
    zorv::testing::writeFile(config / "autostart", "not a folder");
    EXPECT_FALSE(ZorvLaunchAtLogin::setEnabled(true));
    EXPECT_FALSE(ZorvLaunchAtLogin::isEnabled());

    // An entry that cannot be removed (a non-empty folder in its place) stays as it was.
    fs::remove(config / "autostart");
    // This puts a folder with a file in it at the entry's own path. A plain remove fails on it,
    // while a recursive one would delete "inside", which the last check would notice.
    zorv::testing::writeFile(config / "autostart/com.vantorel.zorvkill.desktop/inside", "x");
    EXPECT_FALSE(ZorvLaunchAtLogin::setEnabled(false));
    EXPECT_TRUE(fs::exists(config / "autostart/com.vantorel.zorvkill.desktop/inside"));
}
