// The view model's operations on this machine: real services, children the test started, files in
// the test's temporary home.
#include "Support/ProcessTreeSupport.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/ProcessLineage.hpp"
#include "ZorvPlatform/Processes.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace std::chrono_literals;

using zorv::app::KillStudioSystemServices;
using zorv::app::KillStudioViewModel;
using zorv::testing::ManualAppExecutor;
using zorv::testing::StartedProcesses;
using zorv::testing::TemporaryFolder;

namespace zorv {
namespace {

// The real services, except that the lock scans and unlocks count another process (`app`) as the app:
// they never list the app's own descendants, and here every child is the test program's. The scan
// reads the holders through lsof.
class AppElsewhereServices final : public KillStudioSystemServices {
public:
    AppElsewhereServices(std::shared_ptr<ResourceUsageHistoryStore> usage, std::int32_t app)
        : KillStudioSystemServices(std::move(usage), ZorvSuiteTelemetryBus::shared(), ZorvSuiteCommandBus::shared(),
                                   family(app)),
          scanner_(platform::tools::lsofExecutable(), family(app)) {}

    // Only the scan goes to the scanner kept here. Everything else stays with the base class,
    // which was given a family built from the same process id.
    std::vector<FileLockOwnerEntry> scanFileLocks(const std::string& path,
                                                  const std::vector<ProcessEntry>& knownProcesses) override {
        return scanner_.scanFileLocks(path, knownProcesses);
    }

private:
    // Has to be static, because the constructor calls it for the base class argument, before any
    // part of this object exists.
    static OwnProcessFamily family(std::int32_t app) {
        return OwnProcessFamily(app, platform::process::lineageOf, OwnProcessFamily::Reach::ancestors);
    }

    PortAndLockScannerService scanner_;
};

class KillStudioOnTheSystem : public ::testing::Test {
protected:
    KillStudioOnTheSystem()
        : store(std::make_shared<KillHistoryAndGuardStore>(folder / "state.json")),
          services(std::make_shared<KillStudioSystemServices>(
              std::make_shared<ResourceUsageHistoryStore>(folder / "usage.json"))) {}

    // The view model after its first refresh, which sees every child started so far.
    KillStudioViewModel& make() {
        // Takes the store and services as they are at this moment, so a test that swaps the
        // services must do so before calling make(), and a child that should be in the first
        // snapshot must be started before it too.
        model = std::make_unique<KillStudioViewModel>(store, services, executor);
        executor.runUntilIdle();
        return *model;
    }

    // The folder comes first because the store and the services place their files in it, and the
    // model comes last so that it is destroyed before everything it was built from.
    TemporaryFolder folder;
    StartedProcesses started;
    std::shared_ptr<KillHistoryAndGuardStore> store;
    std::shared_ptr<KillStudioSystemServices> services;
    ManualAppExecutor executor;
    std::unique_ptr<KillStudioViewModel> model;
};

TEST_F(KillStudioOnTheSystem, AKillByIdEndsTheChildAndRefusalsAreLoggedWithTheirReasons) {
    const std::int32_t child = started.start("/bin/sleep", {"30"});
    const std::int32_t guarded = started.start("/bin/sleep", {"31"});
    ASSERT_TRUE(testing::waitUntilAsleep(child));
    ASSERT_TRUE(testing::waitUntilAsleep(guarded));
    auto& vm = make();

    // A caller that saw another process under this id (another start time) leaves the child alone:
    // the process it meant has exited, and nothing was done.
    const auto identity = [&vm](std::int32_t pid) {
        const auto& processes = vm.snapshot().processes;
        const auto entry =
            std::find_if(processes.begin(), processes.end(), [pid](const ProcessEntry& p) { return p.pid == pid; });
        // An id that the snapshot lacks gets start time 0. The check on seen.startTime below
        // relies on this to prove that the child was really listed.
        return entry == processes.end() ? app::ProcessIdentity{pid, 0, {}} : app::ProcessIdentity::of(*entry);
    };
    const app::ProcessIdentity seen = identity(child);
    ASSERT_NE(seen.startTime, 0u);
    vm.killByPID({child, seen.startTime + 1, "sleep"}, KillAction::forceKill);
    executor.runUntilIdle();
    ASSERT_EQ(vm.logs().size(), 1u);
    EXPECT_FALSE(vm.logs()[0].succeeded);
    EXPECT_EQ(vm.logs()[0].detail, "sleep has exited.");
    // A child that still sleeps after a force kill request shows that the differing start time
    // held back the signal, not just the success entry.
    EXPECT_EQ(testing::processStateLetter(child), 'S');
    // Removes the refusal so that the single entry expected after the real kill can only be that
    // kill.
    vm.clearLogs();

    vm.killByPID(seen, KillAction::forceKill);
    executor.runUntilIdle();
    EXPECT_TRUE(testing::waitUntil([child] { return testing::hasEnded(child); }));
    ASSERT_EQ(vm.logs().size(), 1u);
    EXPECT_EQ(vm.logs()[0].pid, child);
    EXPECT_EQ(vm.logs()[0].processName, "sleep");
    EXPECT_TRUE(vm.logs()[0].succeeded);
    EXPECT_EQ(store->snapshot().logs.size(), 1u); // written to the state file too

    // A guarded name and the app's own process are refused, and each refusal is logged.
    store->addGuardRule({ZorvUUID::random(), "sleep", std::nullopt, "sleep"});
    // The rule went straight into the store, past the view model, which has to load it before it
    // can judge by it.
    vm.reloadPersistedState();
    vm.killByPID(identity(guarded), KillAction::forceKill);
    executor.runUntilIdle();
    // The earlier kill and this refusal make two. The newest entry comes first, so index 0 is the
    // refusal.
    ASSERT_EQ(vm.logs().size(), 2u);
    EXPECT_FALSE(vm.logs()[0].succeeded);
    EXPECT_EQ(vm.logs()[0].detail, "sleep is in your Guard List. Remove it from Guard List to kill.");
    EXPECT_EQ(vm.toastMessage(), vm.logs()[0].detail);
    EXPECT_TRUE(vm.toastIsError());
    EXPECT_EQ(testing::processStateLetter(guarded), 'S');

    // A force kill that got through would end the test program itself, so the refusal has to come
    // before any signal.
    vm.killByPID(identity(::getpid()), KillAction::forceKill);
    executor.runUntilIdle();
    ASSERT_EQ(vm.logs().size(), 3u);
    EXPECT_FALSE(vm.logs()[0].succeeded);
    EXPECT_EQ(vm.logs()[0].detail, "ZorvKill cannot terminate itself. Use Quit instead.");
}

TEST_F(KillStudioOnTheSystem, AProcessNewerThanTheSnapshotIsJudgedByTheGuardListLikeAListedOne) {
    // Made before the child starts, so the snapshot cannot know the child and the guard check has
    // to work from the row alone.
    auto& vm = make();
    // Started after the snapshot: a row knows its id, start time and command name only.
    const std::int32_t child = started.start("/bin/sleep", {"32"});
    ASSERT_TRUE(testing::waitUntilAsleep(child));
    store->addGuardRule({ZorvUUID::random(), "sleep", std::nullopt, "sleep"});
    vm.reloadPersistedState();
    // The row is made up, since the child opens no socket; the kill is to be judged by its id,
    // name and start time.
    ListeningPortEntry port(child, "sleep", "", "TCP", 9, "*", "*:9", "LISTEN");
    // The true start time is needed here. With another one the kill would be turned down because
    // the process seems to have exited, and the guard list would go untested.
    port.startTime = platform::processStartTime(child).value_or(0);
    ASSERT_NE(port.startTime, 0u);
    for (const KillAction action : {KillAction::forceKill, KillAction::adminForceKill}) {
        SCOPED_TRACE(std::string(rawValue(action)));
        // Clearing in each round keeps the expected count at 1 for the second action as well.
        vm.clearLogs();
        vm.killPortOwner(port, action);
        executor.runUntilIdle();
        ASSERT_EQ(vm.logs().size(), 1u);
        EXPECT_FALSE(vm.logs()[0].succeeded);
        EXPECT_NE(vm.logs()[0].detail.find("is in your Guard List"), std::string::npos) << vm.logs()[0].detail;
        EXPECT_EQ(testing::processStateLetter(child), 'S');
    }
}

TEST_F(KillStudioOnTheSystem, KillingAPortOwnerFreesTheLoopbackPortItsChildListensOn) {
    const auto portFile = folder / "port";
    // Binding to port 0 lets the kernel pick a free port, so the test cannot collide with a
    // service on the machine. The child listens before it tells the number, and it writes to a
    // temporary name and renames it, so the test never reads a half-written file or connects the
    // number to a port that is not open yet.
    const std::int32_t child =
        started.start("/usr/bin/python3", {"-c",
                                           "import socket, sys, time\n"
                                           "s = socket.socket()\n"
                                           "s.bind(('127.0.0.1', 0))\n"
                                           "s.listen()\n"
                                           "open(sys.argv[1] + '.tmp', 'w').write(str(s.getsockname()[1]))\n"
                                           "import os; os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
                                           "time.sleep(60)\n",
                                           portFile.string()});
    ASSERT_TRUE(testing::waitUntil([&] { return std::filesystem::exists(portFile); }, 5000ms));
    // An unreadable file turns into 0, which the next check catches, so the search below never
    // runs with a false number.
    const std::int64_t portNumber = std::stoll(platform::files::read(portFile).value_or("0"));
    ASSERT_GT(portNumber, 0);
    auto& vm = make();
    vm.refreshListeningPorts();
    executor.runUntilIdle();
    // Kept in a local so that the iterator found below stays valid while the view model replaces
    // its own list.
    const auto ports = vm.listeningPorts();
    const auto listener = std::find_if(ports.begin(), ports.end(), [&](const ListeningPortEntry& entry) {
        return entry.pid == child && entry.portNumber == portNumber;
    });
    ASSERT_NE(listener, ports.end());
    // The filter stays set to the end, so the final check for an empty list is about this port and
    // not about other listeners on the machine.
    vm.portSearchQuery.set(std::to_string(portNumber));
    EXPECT_FALSE(vm.filteredListeningPorts().empty());

    vm.killPortOwner(*listener, KillAction::forceKill);
    executor.runUntilIdle();
    // The child must be gone before the clock moves on, or the rescan could still find its socket.
    EXPECT_TRUE(testing::waitUntil([child] { return testing::hasEnded(child); }));
    ASSERT_FALSE(vm.logs().empty());
    EXPECT_EQ(vm.logs()[0].pid, child);
    EXPECT_TRUE(vm.logs()[0].succeeded);
    executor.advance(350ms); // the rescan after the kill
    EXPECT_TRUE(vm.filteredListeningPorts().empty());
}

TEST_F(KillStudioOnTheSystem, KillingALockOwnerEndsTheChildHoldingTheFileAndTheRescanFindsNone) {
    const auto held = folder / "held.db";
    testing::writeFile(held, "data");
    // The shell opens the file as descriptor 3 and then replaces itself with sleep. The id stays
    // the same and the descriptor survives the exec, so the sleeping process is the one holding
    // the file.
    const std::int32_t child = started.startShell("exec 3<'" + held.string() + "'; exec /bin/sleep 60");
    // Until the second exec this id is still the shell, so the name is awaited before the sleeping
    // state; the scan then sees the final process.
    ASSERT_TRUE(testing::waitUntil([child] { return testing::taskName(child) == "sleep"; }));
    ASSERT_TRUE(testing::waitUntilAsleep(child));
    // Plays the app's part for the lock scan. The holder is its sibling and not its descendant, so
    // the scan may list it.
    const std::int32_t app = started.start("/bin/sleep", {"60"});
    services =
        std::make_shared<AppElsewhereServices>(std::make_shared<ResourceUsageHistoryStore>(folder / "u2.json"), app);
    auto& vm = make();
    // The spaces around the path must be trimmed: the holder is found all the same, and
    // inspectedLockPath below gives the path without them.
    vm.scanLocks(" " + held.string() + " ");
    executor.runUntilIdle();
    const auto owners = vm.fileLockOwners();
    const auto holder = std::find_if(owners.begin(), owners.end(),
                                     [child](const FileLockOwnerEntry& entry) { return entry.pid == child; });
    ASSERT_NE(holder, owners.end());

    vm.killFileLockOwner(*holder, KillAction::forceKill);
    executor.runUntilIdle();
    EXPECT_TRUE(testing::waitUntil([child] { return testing::hasEnded(child); }));
    // Moves the virtual clock to the rescan; without it the list would still be the one from
    // before the kill.
    executor.advance(350ms);
    EXPECT_EQ(vm.inspectedLockPath(), held.string());
    EXPECT_TRUE(std::none_of(vm.fileLockOwners().begin(), vm.fileLockOwners().end(),
                             [child](const FileLockOwnerEntry& entry) { return entry.pid == child; }));
}

TEST_F(KillStudioOnTheSystem, AnAutostartEntryIsSwitchedOffAndOnInTheTemporaryConfigTree) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // The next check builds a string from this pointer, which must not be null. That check accepts
    // the folder only as a prefix, at position 0, and comes before anything is written.
    ASSERT_NE(configHome, nullptr);
    // The program's isolated home holds the whole XDG tree; the user's own is never touched.
    ASSERT_EQ(std::string(configHome).rfind(testing::isolatedHome().parent_path().string(), 0), 0u) << configHome;
    const std::filesystem::path entry = std::filesystem::path(configHome) / "autostart" / "zorv-test-notes.desktop";
    // The call gives back an error when it fails, so a false result means that the file was
    // written.
    ASSERT_FALSE(platform::files::writeAtomically(
        entry, "[Desktop Entry]\nType=Application\nName=Zorv Test Notes\nExec=/bin/true\n"));
    auto& vm = make();
    // Looks the item up by its file path and returns a copy, since the list is read anew after
    // each change. An item without a path is passed over.
    const auto find = [&vm, &entry]() -> std::optional<StartupItem> {
        for (const auto& item : vm.startupItems()) {
            if (item.plistPath && std::filesystem::path(*item.plistPath) == entry) {
                return item;
            }
        }
        return std::nullopt;
    };
    vm.refreshStartupItems(false);
    executor.runUntilIdle();
    auto item = find();
    ASSERT_TRUE(item.has_value());
    // The file contains no key that switches it off, so it starts out enabled and the first toggle
    // is a real change.
    ASSERT_TRUE(item->isEnabled);

    // Off first and then on, so both directions are real changes. The item is fetched again in
    // each round, so switching on works from the entry as the reload found it.
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        vm.toggleStartupItem(*item, wanted);
        executor.runUntilIdle();
        EXPECT_FALSE(vm.toastIsError()) << vm.toastMessage().value_or("");
        // The reload hangs on the virtual clock, so the list shows the new state only after this
        // step.
        executor.advance(250ms); // the reload after the change
        item = find();
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->isEnabled, wanted);
    }
    // The isolated home belongs to the whole test program, so the entry is taken away again before
    // other tests list startup items.
    std::filesystem::remove(entry);
}

} // namespace
} // namespace zorv
