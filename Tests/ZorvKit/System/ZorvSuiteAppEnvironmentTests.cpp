/*
 * Checks how the environment finds an app on disk, decides whether it is running, launches it and
 * finds its command line tool. Each test builds a Rig, fills its folders or its fakes, and then
 * questions the one environment object made from them. The environment shares the fakes with the
 * rig, so state added later still changes its answers. Bundles and tools are real files, while
 * processes, activation and program starts are faked.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Support/SuiteDoubles.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::FakeAppActivation;
using zorv::testing::FakeAppLauncher;
using zorv::testing::FakeProcessSource;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

// Gives the owner the execute right, without which the tool search passes a file over. Callers
// pass paths whose parent folders nothing here creates, so writeFile has to create them.
void makeExecutable(const std::filesystem::path& path) {
    writeFile(path, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

struct Rig {
    TemporaryFolder folder;
    std::shared_ptr<FakeProcessSource> processes = std::make_shared<FakeProcessSource>();
    std::shared_ptr<FakeAppActivation> activation = std::make_shared<FakeAppActivation>();
    std::shared_ptr<FakeAppLauncher> launcher = std::make_shared<FakeAppLauncher>();

    std::filesystem::path user() const { return folder / "home-apps"; }
    std::filesystem::path system() const { return folder / "apps"; }
    // The user folder comes before the system folder, and that order decides which copy wins when
    // both hold a bundle. The returned object holds the same fakes as the rig, so a process added
    // after this call is still seen.
    ZorvSuiteAppEnvironment environment() const {
        return ZorvSuiteAppEnvironment({user(), system()}, processes, activation, launcher);
    }
};

} // namespace

TEST(ZorvSuiteAppEnvironment, InstalledLocationIsTheFirstFolderHoldingTheBundleName) {
    Rig rig;
    std::filesystem::create_directories(rig.user() / "ZorvPulse.app");
    std::filesystem::create_directories(rig.system() / "ZorvPulse.app");
    std::filesystem::create_directories(rig.system() / "ZorvNet.app");
    std::filesystem::create_directories(rig.system() / "Utilities" / "ZorvWake.app");
    writeFile(rig.user() / "ZorvRAM.app", "not a folder, still counts");
    std::filesystem::create_directories(rig.system() / "zorvclean.app"); // other letter case

    // ZorvPulse lies in both folders and resolves to the user copy. ZorvWake sits one level down
    // in Utilities, and the search looks directly in each folder, so it counts as not installed.
    auto environment = rig.environment();
    EXPECT_EQ(environment.installedURL(ZorvSuiteApp::zorvPulse), rig.user() / "ZorvPulse.app");
    EXPECT_EQ(environment.installedURL(ZorvSuiteApp::zorvNet), rig.system() / "ZorvNet.app");
    EXPECT_EQ(environment.installedURL(ZorvSuiteApp::zorvRAM), rig.user() / "ZorvRAM.app");
    EXPECT_FALSE(environment.isInstalled(ZorvSuiteApp::zorvWake));
    EXPECT_FALSE(environment.isInstalled(ZorvSuiteApp::zorvClean));

    auto defaults = ZorvSuiteAppEnvironment::defaultInstallFolders();
    EXPECT_EQ(defaults,
              (std::vector<std::filesystem::path>{zorv::platform::paths::home() / "Applications", "/Applications"}));
}

TEST(ZorvSuiteAppEnvironment, RunningMeansAnOwnedBusNameOrAnOwnProcessNamedLikeTheApp) {
    Rig rig;
    const auto me = platform::host::ownUserID();
    rig.processes->add(100, me + 1, "/opt/ZorvRAM/ZorvRAM");     // someone else's
    rig.processes->add(101, me, "/usr/local/bin/zorvram");       // the RAM app's tool
    rig.processes->add(102, me, "/usr/local/bin/zorvram-cli");   // its other tool name
    // The comparison ignores letter case, so ZORVDNS counts as ZorvDNS; a name spelled exactly
    // like a tool, such as zorvram, is ruled out nonetheless.
    rig.processes->add(103, me, "/opt/ZorvDNS.app/bin/ZORVDNS"); // the app, in capitals
    rig.processes->add(104, me, "/opt/ZorvNet/ZorvNetHelper");   // a longer name
    rig.activation->owners["com.vantorel.zorvpulse"] = 0;        // owner's process unknown
    auto environment = rig.environment();

    EXPECT_FALSE(environment.isRunning(ZorvSuiteApp::zorvRAM));
    EXPECT_TRUE(environment.isRunning(ZorvSuiteApp::zorvDNS));
    EXPECT_FALSE(environment.isRunning(ZorvSuiteApp::zorvNet));
    EXPECT_TRUE(environment.isRunning(ZorvSuiteApp::zorvPulse));

    // The environment object is the same as before: the processes are read again for each question
    // rather than kept from construction.
    rig.processes->add(105, me, "/home/u/Apps/ZorvRAM");
    EXPECT_TRUE(environment.isRunning(ZorvSuiteApp::zorvRAM));
}

TEST(ZorvSuiteAppEnvironment, LaunchActivatesARunningAppOrStartsTheInstalledProgram) {
    Rig rig;
    const auto me = platform::host::ownUserID();
    rig.processes->add(4242, me, "/opt/ZorvDNS");
    makeExecutable(rig.system() / "ZorvRAM.app" / "Contents" / "MacOS" / "ZorvRAM");
    makeExecutable(rig.user() / "ZorvVPN.app");                          // a program file in place of a bundle
    std::filesystem::create_directories(rig.system() / "ZorvPulse.app"); // a bundle without a program
    auto environment = rig.environment();

    // Running: activated (even though activation fails), nothing started.
    EXPECT_TRUE(environment.launch(ZorvSuiteApp::zorvDNS));
    EXPECT_EQ(rig.activation->activated, std::vector<std::int32_t>{4242});
    EXPECT_TRUE(rig.launcher->opened.empty());

    // Neither running nor installed: nothing happens.
    EXPECT_FALSE(environment.launch(ZorvSuiteApp::zorvMail));
    EXPECT_TRUE(rig.launcher->opened.empty());

    // ZorvRAM resolves to the program inside its bundle, ZorvVPN to the file itself, because there
    // the installed path is already executable.
    EXPECT_TRUE(environment.launch(ZorvSuiteApp::zorvRAM));
    EXPECT_TRUE(environment.launch(ZorvSuiteApp::zorvVPN));
    EXPECT_EQ(rig.launcher->opened,
              (std::vector<std::filesystem::path>{rig.system() / "ZorvRAM.app" / "Contents" / "MacOS" / "ZorvRAM",
                                                  rig.user() / "ZorvVPN.app"}));

    // Installed, but there is no program to start, or the start fails.
    EXPECT_FALSE(environment.launch(ZorvSuiteApp::zorvPulse));
    // The program from the earlier successful start is still there, so this false result comes
    // from the launcher's error alone.
    rig.launcher->error = "Permission denied";
    EXPECT_FALSE(environment.launch(ZorvSuiteApp::zorvRAM));
}

TEST(ZorvSuiteAppEnvironment, ToolSearchGoesExtraFoldersBundleThenLocalBinWithEveryNameInOrder) {
    Rig rig;
    // Tools are added from the lowest priority to the highest and none is removed, so each find()
    // shows the newcomer beating the earlier ones. Folder rank outweighs name rank: zorvvm-cli in
    // extra-a wins over zorvvm in extra-b.
    auto extraA = rig.folder / "extra-a";
    auto extraB = rig.folder / "extra-b";
    auto bundle = rig.system() / "ZorvVM.app";
    auto localBin = platform::paths::home() / ".local" / "bin";
    auto environment = rig.environment();
    auto find = [&] { return environment.cliExecutableURL(ZorvSuiteApp::zorvVM, {extraA.string(), extraB.string()}); };
    EXPECT_FALSE(find());

    makeExecutable(localBin / "zorvvm-cli");
    EXPECT_EQ(find(), localBin / "zorvvm-cli");
    makeExecutable(bundle / "Contents/Resources/bin/zorvvm");
    EXPECT_EQ(find(), bundle / "Contents/Resources/bin/zorvvm");
    makeExecutable(bundle / "Contents/Helpers/zorvvm-cli");
    EXPECT_EQ(find(), bundle / "Contents/Helpers/zorvvm-cli");
    makeExecutable(extraB / "zorvvm");
    EXPECT_EQ(find(), extraB / "zorvvm");
    makeExecutable(extraA / "zorvvm-cli");
    EXPECT_EQ(find(), extraA / "zorvvm-cli");
    makeExecutable(extraA / "zorvvm"); // for this app "zorvvm" is tried before "zorvvm-cli"
    EXPECT_EQ(find(), extraA / "zorvvm");

    // A file that cannot be executed is passed over.
    writeFile(extraA / "zorvram-cli", "#!/bin/sh\n");
    makeExecutable(extraA / "zorvram");
    // The name zorvram-cli comes first for this app, but its file lacks the execute right, so the
    // search goes on to zorvram in the same folder.
    EXPECT_EQ(environment.cliExecutableURL(ZorvSuiteApp::zorvRAM, {extraA.string()}), extraA / "zorvram");
    EXPECT_FALSE(environment.isCLIAvailable(ZorvSuiteApp::zorvOmni));

    // This folder lies under home(), not in the rig's folder, so the rig does not clear it; a tool
    // left here could be found by later searches.
    std::filesystem::remove_all(localBin);
}
