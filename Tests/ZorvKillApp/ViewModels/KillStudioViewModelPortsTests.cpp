#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zorv::app::KillSidebarTab;

namespace zorv {
namespace {

ListeningPortEntry port(std::int32_t pid, std::string name, std::int64_t number, std::string endpoint,
                        std::string path = "/usr/bin/server") {
    ListeningPortEntry entry;
    entry.pid = pid;
    entry.processName = std::move(name);
    entry.portNumber = number;
    entry.endpoint = std::move(endpoint);
    entry.executablePath = std::move(path);
    return entry;
}

FileLockOwnerEntry owner(std::int32_t pid, std::string path) {
    FileLockOwnerEntry entry;
    entry.pid = pid;
    entry.lockedPath = std::move(path);
    return entry;
}

using Actions = std::vector<std::pair<KillAction, std::int32_t>>;

class KillStudioPortsTest : public testing::StudioViewModelFixture {
protected:
    KillStudioPortsTest() {
        ProcessEntry own = process(4242, "ZorvKill");
        own.isOwnProcess = true;
        own.bundlePath = "/usr/share/applications/com.vantorel.ZorvKill.desktop";
        own.bundleIdentifier = "com.vantorel.ZorvKill.desktop";
        ProcessEntry editor = process(100, "Editor");
        editor.bundleIdentifier = "org.example.Editor.desktop";
        editor.executablePath = "/usr/bin/editor";
        editor.executableKnown = true;
        ProcessEntry notes = process(200, "notes"); // no desktop entry of its own
        notes.executablePath = "/opt/notes/notes";
        notes.executableKnown = true;
        fake->nextSnapshot.processes = {own, editor, notes, process(300, "Player")};
        // What the desktop entries the tests name start.
        fake->desktopFake.entryPrograms = {
            {"/usr/share/applications/com.vantorel.ZorvKill.desktop", {"/usr/bin/ZorvKill", std::nullopt}},
            {"/home/u/.local/share/applications/Notes.desktop", {"/opt/notes/notes", std::nullopt}},
            {"/usr/share/applications/absent.desktop", {"/usr/bin/absent", std::nullopt}},
        };
        fake->actionResult.succeeded = true;
    }
};

TEST_F(KillStudioPortsTest, ThePortSearchLooksAtNumberNameEndpointPathAndId) {
    auto& model = make();
    model.listeningPorts.set({port(100, "Editor", 80, "*:80"), port(200, "nginx", 8080, "127.0.0.1:8080"),
                              port(1803, "sshd", 22, "*:22"), port(300, "db", 5432, "10.0.80.1:5432"),
                              port(400, "cache", 6379, "*:6379", "/opt/Redis/bin/cache")});
    struct Case {
        std::string query;
        std::vector<std::int32_t> pids;
    };
    const std::vector<Case> cases{{"   ", {100, 200, 1803, 300, 400}},
                                  {"80", {100, 200, 1803, 300}},
                                  {"NGINX", {200}},
                                  {"redis", {400}},
                                  {" 22\n", {1803}},
                                  {"nothing", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        model.portSearchQuery.set(c.query);
        std::vector<std::int32_t> pids;
        for (const auto& entry : model.filteredListeningPorts()) {
            pids.push_back(entry.pid);
        }
        EXPECT_EQ(pids, c.pids);
    }
}

TEST_F(KillStudioPortsTest, ALockScanTrimsItsPathKeepsTheOldOwnersMeanwhileAndSaysWhenNoneHoldIt) {
    auto& model = make();
    model.scanLocks("  \n");
    EXPECT_TRUE(model.inspectedLockPath().empty());
    EXPECT_TRUE(fake->lockScans.empty());

    fake->lockOwners = {owner(200, "/srv/data/a.db")};
    model.scanLocks("  /srv/data ");
    EXPECT_EQ(model.inspectedLockPath(), "/srv/data");
    EXPECT_TRUE(model.isScanningFileLocks());
    executor.runUntilIdle();
    EXPECT_EQ(model.fileLockOwners().size(), 1u);
    EXPECT_FALSE(model.toastMessage().has_value());

    fake->lockOwners.clear();
    model.scanLocks("/srv/other");
    EXPECT_EQ(model.fileLockOwners().size(), 1u); // still the old owners
    executor.runUntilIdle();
    EXPECT_TRUE(model.fileLockOwners().empty());
    EXPECT_FALSE(model.isScanningFileLocks());
    EXPECT_EQ(model.toastMessage(), "No running process is holding a lock on this path.");
    EXPECT_EQ(fake->lockScans, (std::vector<std::string>{"/srv/data", "/srv/other"}));

    model.chooseFileToUnlock(); // cancelled: nothing scanned
    ASSERT_EQ(fake->desktopFake.openRequests.size(), 1u);
    EXPECT_TRUE(fake->desktopFake.openRequests[0].allowsFolders);
    EXPECT_EQ(fake->lockScans.size(), 2u);
}

TEST_F(KillStudioPortsTest, KillingAnOwnerRescansThePortsOrTheInspectedFolderAfterwards) {
    auto& model = make();
    fake->lockOwners = {owner(200, "/srv/data/a.db")};
    model.scanLocks("/srv/data");
    executor.runUntilIdle();

    model.killFileLockOwner(model.fileLockOwners()[0], KillAction::forceKill);
    model.killPortOwner(port(300, "Player", 8080, "*:8080"), KillAction::killTree);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::killTree, 300}}));
    // The lock owner goes through the unlock of the path it holds.
    ASSERT_EQ(fake->unlockRequests.size(), 1u);
    EXPECT_EQ(fake->unlockRequests[0].paths, std::vector<std::string>{"/srv/data"});
    const auto portScans = [this] {
        return std::count(fake->journal.begin(), fake->journal.end(), "scanListeningPorts");
    };
    EXPECT_EQ(portScans(), 0);
    executor.advance(349ms);
    EXPECT_EQ(fake->lockScans.size(), 1u);
    executor.advance(1ms);
    EXPECT_EQ(fake->lockScans, (std::vector<std::string>{"/srv/data", "/srv/data"}));
    EXPECT_EQ(portScans(), 1);
}

TEST_F(KillStudioPortsTest, TheForceKillServiceMatchesFreshProcessesAndNeverTheAppItself) {
    auto& model = make();
    // The app's own entry matches by path, id and name: nothing is killed and the toast says so.
    model.handleFinderForceKillService({"/usr/share/applications/com.vantorel.ZorvKill.desktop"});
    EXPECT_FALSE(model.toastMessage().has_value()); // only once the refresh is back
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(), "Selected app is not currently running.");

    // A desktop entry catches the processes of the program it starts; a plain program its own runs; and
    // items that run nothing are passed over without a toast of their own.
    model.toastMessage.set(std::nullopt);
    model.handleFinderForceKillService({"/home/u/.local/share/applications/Notes.desktop", "/usr/bin/editor",
                                        "/usr/share/applications/absent.desktop"});
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::killTree, 200}, {KillAction::killTree, 100}}));
    EXPECT_EQ(fake->bypassFlags, (std::vector<bool>{false, false}));

    fake->actions.clear();
    model.handleFinderForceKillService({});
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(), "Selected app is not currently running.");
}

// A desktop entry is matched by the program its file names, never by its file name: an empty or
// unreadable NAME.desktop ends no process called NAME, and an entry that runs a script through its
// interpreter ends that script alone.
TEST_F(KillStudioPortsTest, TheForceKillServiceMatchesTheProgramAnEntryNamesAndNothingForAnEmptyOne) {
    const auto scriptRun = [](std::int32_t pid, const std::string& script) {
        ProcessEntry entry = process(pid, std::filesystem::path(script).filename().string() + " (python3)");
        entry.executablePath = "/usr/bin/python3.11";
        entry.executableKnown = true;
        entry.scriptPath = script;
        return entry;
    };
    fake->nextSnapshot.processes.push_back(scriptRun(500, "/opt/backup/backup.py"));
    fake->nextSnapshot.processes.push_back(scriptRun(501, "/home/u/other.py"));
    fake->desktopFake.entryPrograms["/home/u/backup.desktop"] = {"/usr/bin/python3.11", "/opt/backup/backup.py"};
    auto& model = make();

    model.handleFinderForceKillService({"/home/u/notes.desktop"}); // empty: names no program
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(), "Refusing to force-kill the app '/home/u/notes.desktop': it names no program (no "
                                    "readable [Desktop Entry] with Exec or TryExec). Nothing was signalled.");
    EXPECT_TRUE(model.toastIsError());

    model.handleFinderForceKillService({"/home/u/backup.desktop"});
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::killTree, 500}}));
}

// The file manager's unlock is the tool's, asked once for every path, with the program that asked to be
// spared, under the guard list and the critical-process setting; the app ends no holder itself.
TEST_F(KillStudioPortsTest, TheUnlockServiceAsksTheToolsUnlockForEveryPathSparingTheRequester) {
    auto& model = make();
    model.handleFinderUnlockFileService({"/srv/a", "/srv/b"}, {{5555, 77}, {200, 11}});
    executor.runUntilIdle();
    ASSERT_EQ(fake->unlockRequests.size(), 1u);
    const UnlockRequest& asked = fake->unlockRequests[0];
    EXPECT_EQ(asked.paths, (std::vector<std::string>{"/srv/a", "/srv/b"}));
    ASSERT_EQ(asked.spare.size(), 2u);
    EXPECT_EQ(asked.spare[0].pid, 5555);
    EXPECT_EQ(asked.spare[0].startTime, 77u);
    EXPECT_EQ(asked.spare[1].pid, 200);
    EXPECT_FALSE(asked.only.has_value());
    EXPECT_TRUE(asked.useGuardList);
    EXPECT_TRUE(asked.protectCritical);
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(), "No process is currently locking the selected file(s).");
    EXPECT_FALSE(model.toastIsError());

    ZorvKillSettings settings = model.settings();
    settings.protectCriticalSystemProcesses = false;
    model.settings.set(settings);
    model.toastMessage.set(std::nullopt);
    model.handleFinderUnlockFileService({});
    executor.runUntilIdle();
    ASSERT_EQ(fake->unlockRequests.size(), 2u);
    EXPECT_FALSE(fake->unlockRequests[1].protectCritical);
    EXPECT_EQ(model.toastMessage(), "No process is currently locking the selected file(s).");
}

// A request from outside (the bus, the file manager) to force-kill an app acts on nothing that is not
// there: a made-up desktop entry or program is refused by name rather than read as "every process called
// so".
TEST_F(KillStudioPortsTest, TheForceKillServiceRefusesWhatDoesNotExistByName) {
    auto& model = make();
    fake->missingPaths = {"/tmp/x/Player.desktop", "/tmp/x/editor"};
    model.handleFinderForceKillService({"/tmp/x/Player.desktop"});
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(),
              "Refusing to force-kill the app '/tmp/x/Player.desktop': it does not exist. Nothing was signalled.");
    EXPECT_TRUE(model.toastIsError());

    model.handleFinderForceKillService({"/tmp/x/editor", "/usr/bin/editor"});
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::killTree, 100}}));
}

ProcessActionAttempt attempt(std::int32_t pid, std::string name, bool succeeded, std::string message) {
    ProcessActionAttempt tried;
    tried.process.pid = pid;
    tried.process.name = std::move(name);
    tried.result.action = KillAction::forceKill;
    tried.result.rootPID = pid;
    tried.result.succeeded = succeeded;
    tried.result.message = std::move(message);
    return tried;
}

HolderKillResult refusedLook(std::error_code unresolved, std::optional<platform::host::SharedItem> shared = {}) {
    HolderKillResult look;
    look.unresolved = unresolved;
    look.refusedAs = shared;
    return look;
}

// An unlock from the file manager says in one toast what the whole request did: the holders ended,
// each act that failed in its own words, those that had ended on their own, the holders left running
// and what was refused (a path with the tool's reason, a look cut short, an unreadable guard list), in
// the interface language; no act's own toast takes its place.
TEST_F(KillStudioPortsTest, AnUnlockSaysInOneToastWhatWasEndedWhatFailedWhatWasSparedAndWhatWasRefused) {
    using platform::host::SharedItem;
    auto& model = make();
    const auto notes = attempt(200, "notes", true, "Force killed notes (PID 200) with SIGKILL.");
    const auto bare = attempt(5555, "PID 5555", true, "Force killed PID 5555 with SIGKILL.");
    const auto player = attempt(300, "Player", false, "Could not end Player: operation not permitted.");
    auto gone = attempt(400, "worker", false, "worker (PID 400) had already exited, so it was not killed.");
    gone.result.targetEnded = true;
    HolderKillResult starved;
    starved.readError = EMFILE;
    struct Case {
        std::vector<std::filesystem::path> paths;
        ZorvLanguage language;
        UnlockResult outcome;
        std::string toast;
        bool isError;
    };
    const std::vector<Case> cases = {
        {{"/srv/b"},
         ZorvLanguage::en,
         {{{}}, {{notes}, std::nullopt, {}, {}}, {{40, "bash", SparedHolderReason::ancestor}}},
         "Ended the processes holding the selected file(s): notes (PID 200). Left bash (PID 40) running: it started "
         "ZorvKill. It still holds the file.",
         true},
        {{"/srv/a"},
         ZorvLanguage::en,
         {{{}}, {{notes, bare, player}, std::nullopt, {}, {gone}}, {}},
         "Ended the processes holding the selected file(s): notes (PID 200), PID 5555. Could not end Player: "
         "operation not permitted. worker (PID 400) had already exited, so it was not killed.",
         true},
        {{"/srv/a", "/tmp"},
         ZorvLanguage::tr,
         {{{}, refusedLook({}, SharedItem::sharedFolder)}, {{notes, player}, std::nullopt, {}, {}}, {}},
         "Seçili dosyaları tutan süreçler sonlandırıldı: notes (PID 200). Could not end Player: operation not "
         "permitted. '/tmp' kilidi açılmadı: tüm sistemin veya oturumun paylaştığı bir klasördür; onu kullanan her "
         "şeyi sonlandırmak onları da çökertir. Hiçbir sürece sinyal gönderilmedi.",
         true},
        {{"/dev/null"},
         ZorvLanguage::en,
         {{refusedLook({}, SharedItem::device)}, {}, {}},
         "Refusing to unlock '/dev/null': it is a device, which processes all over the system hold open. Nothing was "
         "signalled.",
         true},
        {{"/srv/notes.txt/x"},
         ZorvLanguage::en,
         {{refusedLook(std::make_error_code(std::errc::not_a_directory))}, {}, {}},
         "Refusing to unlock '/srv/notes.txt/x': a part of the path is not a folder. Nothing was signalled.",
         true},
        {{"/srv/starved"},
         ZorvLanguage::en,
         {{starved}, {}, {}},
         "Refusing to unlock '/srv/starved': the system ran short of open files or memory while looking for what "
         "holds it. Nothing was signalled for it.",
         true},
        {{"/srv/guarded"},
         ZorvLanguage::en,
         {{{}}, {{}, "Refused: the guard list cannot be read.", {}, {}}, {}},
         "Refused: the guard list cannot be read.",
         true},
        {{"/srv/all"},
         ZorvLanguage::en,
         {{{}}, {{notes, bare}, std::nullopt, {}, {}}, {}},
         "Ended the processes holding the selected file(s): notes (PID 200), PID 5555.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.front().string());
        fake->unlockResults[c.paths.front().string()] = c.outcome;
        model.setLanguage(c.language);
        model.toastMessage.set(std::nullopt);
        model.handleFinderUnlockFileService(c.paths);
        executor.runUntilIdle();
        EXPECT_EQ(model.toastMessage(), c.toast);
        EXPECT_EQ(model.toastIsError(), c.isError);
    }
}

// A row's Unlock is the tool's unlock of the inspected path for that holder alone, as the row showed it;
// what it did is told as any act on a process is (its own toast, the administrator's offer), and a
// holder that no longer holds the path is said to. The administrator's kill is no unlock: it goes by id.
TEST_F(KillStudioPortsTest, ARowsUnlockEndsThatHolderThroughTheToolsUnlockOfTheInspectedPath) {
    FileLockOwnerEntry held = owner(200, "/srv/data/a.db");
    held.processName = "notes";
    fake->lockOwners = {held};
    auto& model = make();
    model.scanLocks("/srv/data");
    executor.runUntilIdle();
    const FileLockOwnerEntry row = model.fileLockOwners().front();
    const auto unlockRow = [&] {
        model.toastMessage.set(std::nullopt);
        model.killFileLockOwner(row, KillAction::forceKill);
        executor.runUntilIdle();
    };

    unlockRow(); // the holder closed the file meanwhile
    ASSERT_EQ(fake->unlockRequests.size(), 1u);
    EXPECT_EQ(fake->unlockRequests[0].paths, std::vector<std::string>{"/srv/data"});
    ASSERT_TRUE(fake->unlockRequests[0].only.has_value());
    ASSERT_EQ(fake->unlockRequests[0].only->size(), 1u);
    EXPECT_EQ(fake->unlockRequests[0].only->front().pid, 200);
    EXPECT_EQ(fake->unlockRequests[0].only->front().startTime, row.startTime);
    EXPECT_TRUE(fake->unlockRequests[0].spare.empty());
    EXPECT_EQ(model.toastMessage(), "notes (PID 200) no longer holds '/srv/data'. Nothing was signalled.");
    EXPECT_TRUE(model.toastIsError());
    model.setLanguage(ZorvLanguage::tr);
    unlockRow();
    EXPECT_EQ(model.toastMessage(),
              "notes (PID 200) artık '/srv/data' yolunu tutmuyor. Hiçbir sürece sinyal gönderilmedi.");
    model.setLanguage(ZorvLanguage::en);

    fake->unlockResults["/srv/data"] = {
        {{}}, {{attempt(200, "notes", true, "Force killed notes (PID 200) with SIGKILL.")}, std::nullopt, {}, {}}, {}};
    unlockRow();
    EXPECT_EQ(model.toastMessage(), "Force killed notes (PID 200) with SIGKILL.");
    EXPECT_FALSE(model.toastIsError());
    // The rescan after it updates the list and leaves the toast that says what the unlock ended.
    fake->lockOwners.clear();
    executor.advance(350ms);
    executor.runUntilIdle();
    EXPECT_TRUE(model.fileLockOwners().empty());
    EXPECT_EQ(model.toastMessage(), "Force killed notes (PID 200) with SIGKILL.");

    // A holder this user may see but not end goes to the administrator's prompt.
    auto refused = attempt(200, "notes", false, "Permission denied.");
    refused.result.requiresAdminPrivilege = true;
    fake->unlockResults["/srv/data"] = {{{}}, {{refused}, std::nullopt, {}, {}}, {}};
    unlockRow();
    ASSERT_TRUE(model.pendingAdminEscalation().has_value());
    EXPECT_EQ(model.pendingAdminEscalation()->process.pid, 200);
    EXPECT_TRUE(fake->actions.empty());

    const std::size_t unlocks = fake->unlockRequests.size();
    model.killFileLockOwner(row, KillAction::adminForceKill);
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::adminForceKill, 200}}));
    EXPECT_EQ(fake->unlockRequests.size(), unlocks);
}

// A port that another user's process listens on names no process: Free Port and the row's kill
// commands say so and give the tool's advice; nothing is signalled and nothing goes into the kill log.
TEST_F(KillStudioPortsTest, FreeingAPortOfAnotherUserGivesTheAdministratorsWayAndKillsNothing) {
    auto& model = make();
    ListeningPortEntry hidden = port(0, ListeningPortEntry::hiddenOwnerName, 5432, "*:5432", "");
    hidden.ownerHidden = true;
    const std::size_t logged = model.logs().size();
    for (const KillAction action : {KillAction::forceKill, KillAction::killTree, KillAction::adminForceKill}) {
        model.killPortOwner(hidden, action);
        executor.runUntilIdle();
        EXPECT_EQ(model.toastMessage(), "Port :5432 is held by another user's process, which this user can neither "
                                        "see nor end. Run 'sudo zorvkill free-port 5432' to free it.");
        EXPECT_TRUE(model.toastIsError());
    }
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_FALSE(model.pendingAdminEscalation().has_value());
    EXPECT_EQ(model.logs().size(), logged);
    EXPECT_TRUE(fake->freshReads.empty());
    model.setLanguage(ZorvLanguage::tr);
    model.killPortOwner(hidden, KillAction::forceKill);
    EXPECT_EQ(model.toastMessage(), ":5432 portunu başka bir kullanıcının süreci tutuyor; bu kullanıcı onu ne "
                                    "görebilir ne de sonlandırabilir. Boşaltmak için 'sudo zorvkill free-port 5432' "
                                    "komutunu çalıştırın.");
}

// While the ports tab is shown the polling loop rescans the ports with every refresh, quietly (no
// spinner) and without announcing a list that did not change; on another tab, or with the window
// hidden, it leaves them alone.
TEST_F(KillStudioPortsTest, ThePollingLoopRescansThePortsOnlyWhileTheirTabIsShown) {
    auto& model = make();
    fake->ports = {port(100, "Editor", 8080, "*:8080")};
    model.refreshListeningPorts();
    executor.runUntilIdle();
    const auto scans = [this] { return std::count(fake->journal.begin(), fake->journal.end(), "scanListeningPorts"); };
    const auto before = scans();

    fake->ports.push_back(port(200, "notes", 3000, "127.0.0.1:3000"));
    executor.advance(2500ms);
    executor.runUntilIdle();
    EXPECT_EQ(scans(), before); // the apps tab is shown
    EXPECT_EQ(model.listeningPorts().size(), 1u);

    model.selectedTab.set(KillSidebarTab::portsAndLocks);
    int announcements = 0;
    int spinnerChanges = 0;
    QObject::connect(&model, &app::KillStudioViewModel::propertyChanged, [&](app::KillStudioProperty property) {
        announcements += property == app::KillStudioProperty::listeningPorts ? 1 : 0;
        spinnerChanges += property == app::KillStudioProperty::isLoadingPorts ? 1 : 0;
    });
    executor.advance(2500ms);
    executor.runUntilIdle();
    EXPECT_GT(scans(), before);
    ASSERT_EQ(model.listeningPorts().size(), 2u); // the new listener, without the rescan button
    EXPECT_EQ(model.listeningPorts()[1].portNumber, 3000);
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(spinnerChanges, 0);

    executor.advance(2500ms);
    executor.runUntilIdle();
    EXPECT_EQ(announcements, 1); // nothing changed, nothing announced

    const auto whileShown = scans();
    model.isStudioWindowVisible.set(false);
    executor.advance(30s);
    executor.runUntilIdle();
    EXPECT_EQ(scans(), whileShown);
}

} // namespace
} // namespace zorv
