#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include <algorithm>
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
    EXPECT_EQ(fake->actions, (Actions{{KillAction::forceKill, 200}, {KillAction::killTree, 300}}));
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

TEST_F(KillStudioPortsTest, TheUnlockServiceKillsEachHolderOnceAndNeverTheSystemOrTheApp) {
    auto& model = make();
    fake->lockingPIDs["/srv/a"] = {200, 1, 0};
    fake->lockingPIDs["/srv/b"] = {200, 4242, 5555};
    model.handleFinderUnlockFileService({"/srv/a", "/srv/b"});
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::forceKill, 200}, {KillAction::forceKill, 5555}}));
    // The id the snapshot does not hold is acted on as a bare entry.
    std::set<std::string> logged;
    for (const auto& entry : model.logs()) {
        logged.insert(entry.processName);
    }
    EXPECT_EQ(logged, (std::set<std::string>{"notes", "PID 5555"}));

    fake->actions.clear();
    model.handleFinderUnlockFileService({});
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(), "No process is currently locking the selected file(s).");
}

// The program that asked for the unlock (a second start typed in a shell, a file manager) and what
// started it are left running like what started the app, by id and start time: a later process that
// took one of their ids is no longer theirs.
TEST_F(KillStudioPortsTest, TheUnlockServiceSparesTheProgramThatAskedAndItsAncestors) {
    auto& model = make();
    fake->lockingPIDs["/srv/a"] = {200, 5555};
    // Both holders as a fresh reading finds them, so a kill that checks the start time reaches them.
    auto notes = *fake->readProcess(200);
    notes.startTime = 11;
    fake->liveProcesses[200] = notes;
    auto asker = app::KillStudioViewModel::placeholderEntry(5555, 1000);
    asker.startTime = 77;
    fake->liveProcesses[5555] = asker;
    const std::vector<platform::SeenProcess> asking = {{5555, 77}, {200, 11}};
    model.handleFinderUnlockFileService({"/srv/a"}, asking);
    executor.runUntilIdle();
    EXPECT_TRUE(fake->actions.empty());
    EXPECT_EQ(model.toastMessage(),
              "Left notes (PID 200), PID 5555 (PID 5555) running: they started ZorvKill. They still hold the file.");

    // The same ids, started at other times: the holders are other processes, and are ended.
    model.handleFinderUnlockFileService({"/srv/a"}, {{5555, 78}, {200, 12}});
    executor.runUntilIdle();
    EXPECT_EQ(fake->actions, (Actions{{KillAction::forceKill, 200}, {KillAction::forceKill, 5555}}));
}

// A device or a shared folder is refused as a whole: nothing that holds it is looked for or ended, and the
// toast says why, in the interface language; the ordinary files chosen with it are unlocked still.
TEST_F(KillStudioPortsTest, TheUnlockServiceRefusesDevicesAndSharedFoldersAndSaysWhy) {
    using platform::host::SharedItem;
    auto& model = make();
    fake->sharedItems = {{"/dev/null", SharedItem::device}, {"/tmp", SharedItem::sharedFolder}};
    fake->lockingPIDs["/dev/null"] = {200, 5555};
    fake->lockingPIDs["/tmp"] = {200, 5555};
    fake->lockingPIDs["/srv/a"] = {200};
    struct Case {
        std::vector<std::filesystem::path> paths;
        Actions acted;
    };
    const std::vector<Case> cases = {
        {{"/dev/null"}, {}},
        {{"/tmp", "/srv/a"}, {{KillAction::forceKill, 200}}},
    };
    for (const auto& c : cases) {
        fake->actions.clear();
        fake->journal.clear();
        model.handleFinderUnlockFileService(c.paths);
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, c.acted) << c.paths.front();
    }
    model.handleFinderUnlockFileService({"/dev/null"});
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "Refusing to unlock '/dev/null': it is a device, which processes all over the "
                                    "system hold open. Nothing was signalled.");
    EXPECT_TRUE(model.toastIsError());
    model.setLanguage(ZorvLanguage::tr);
    fake->actions.clear();
    model.handleFinderUnlockFileService({"/tmp"});
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "'/tmp' kilidi açılmadı: tüm sistemin veya oturumun paylaştığı bir klasördür; "
                                    "onu kullanan her şeyi sonlandırmak onları da çökertir. Hiçbir sürece sinyal "
                                    "gönderilmedi.");
    EXPECT_TRUE(fake->actions.empty());
}

// Requests from outside (the bus, the file manager) act on nothing that is not there: a made-up desktop
// entry or program is refused by name rather than read as "every process called so", a path that leads
// nowhere unlocks nothing, and a holder whose id another process took between the scan and the act is
// not reached.
TEST_F(KillStudioPortsTest, OutsideRequestsActOnlyOnWhatExistsAndOnTheHolderTheScanSaw) {
    auto& model = make();
    fake->missingPaths = {"/tmp/x/Player.desktop", "/tmp/x/editor", "/srv/ghost"};
    fake->unresolvedPaths["/srv/notes.txt/x"] = std::errc::not_a_directory;
    fake->lockingPIDs["/srv/a"] = {200, 300};
    fake->holderStartTimes[200] = 7; // the scan saw another process under 200 than the one there now
    fake->lockingPIDs["/srv/b"] = {};
    fake->sparedHolders["/srv/b"] = {{40, "bash", SparedHolderReason::ancestor}};
    fake->lockingPIDs["/srv/starved"] = {300};
    fake->starvedPaths = {"/srv/starved"};
    struct Case {
        std::string what;
        std::function<void()> request;
        Actions acted;
        std::optional<std::string> toast;
    };
    const std::vector<Case> cases = {
        {"made-up desktop entry",
         [&] { model.handleFinderForceKillService({"/tmp/x/Player.desktop"}); },
         {},
         "Refusing to force-kill the app '/tmp/x/Player.desktop': it does not exist. Nothing was signalled."},
        {"made-up program beside a real one",
         [&] {
             model.handleFinderForceKillService({"/tmp/x/editor", "/usr/bin/editor"});
         },
         {{KillAction::killTree, 100}},
         std::nullopt},
        {"unlock of nothing",
         [&] { model.handleFinderUnlockFileService({"/srv/ghost"}); },
         {},
         "Refusing to unlock '/srv/ghost': no such file or folder. Nothing was signalled."},
        {"unlock through a file used as a folder",
         [&] { model.handleFinderUnlockFileService({"/srv/notes.txt/x"}); },
         {},
         "Refusing to unlock '/srv/notes.txt/x': a part of the path is not a folder. Nothing was signalled."},
        {"holder swapped during the scan",
         [&] { model.handleFinderUnlockFileService({"/srv/a"}); },
         {{KillAction::forceKill, 300}},
         std::nullopt},
        {"a holder that started the app",
         [&] { model.handleFinderUnlockFileService({"/srv/b"}); },
         {},
         "Left bash (PID 40) running: it started ZorvKill. It still holds the file."},
        {"a look for holders cut short",
         [&] { model.handleFinderUnlockFileService({"/srv/starved"}); },
         {},
         "Refusing to unlock '/srv/starved': the system ran short of open files or memory while looking for what "
         "holds it. Nothing was signalled for it."},
    };
    for (const auto& c : cases) {
        fake->actions.clear();
        model.toastMessage.set(std::nullopt);
        c.request();
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions, c.acted) << c.what;
        if (c.toast) {
            EXPECT_EQ(model.toastMessage(), c.toast) << c.what;
            EXPECT_TRUE(model.toastIsError()) << c.what;
        }
    }
    // The swapped holder was read afresh before the act, and left alone.
    EXPECT_NE(std::find(fake->freshReads.begin(), fake->freshReads.end(), 200), fake->freshReads.end());
}

// An unlock from the file manager says in one toast what the whole request did: the holders ended,
// each act that failed in its own words, the holders left running and the paths refused, in the
// interface language; no act's own toast takes its place.
TEST_F(KillStudioPortsTest, AnUnlockSaysInOneToastWhatWasEndedWhatFailedAndWhatWasSpared) {
    auto& model = make();
    fake->lockingPIDs["/srv/a"] = {200, 300, 5555};
    fake->lockingPIDs["/srv/b"] = {200};
    KillOperationResult refusedAct;
    refusedAct.message = "Could not end Player: operation not permitted.";
    fake->actionResults[300] = refusedAct;
    fake->sparedHolders["/srv/b"] = {{40, "bash", SparedHolderReason::ancestor}};
    fake->sharedItems = {{"/tmp", platform::host::SharedItem::sharedFolder}};
    struct Case {
        std::vector<std::filesystem::path> paths;
        ZorvLanguage language;
        std::string toast;
        bool isError;
    };
    const std::vector<Case> cases = {
        {{"/srv/b"},
         ZorvLanguage::en,
         "Ended the processes holding the selected file(s): notes (PID 200). Left bash (PID 40) running: it started "
         "ZorvKill. It still holds the file.",
         true},
        {{"/srv/a"},
         ZorvLanguage::en,
         "Ended the processes holding the selected file(s): notes (PID 200), PID 5555. Could not end Player: "
         "operation not permitted.",
         true},
        {{"/srv/a", "/tmp"},
         ZorvLanguage::tr,
         "Seçili dosyaları tutan süreçler sonlandırıldı: notes (PID 200), PID 5555. Could not end Player: operation "
         "not permitted. '/tmp' kilidi açılmadı: tüm sistemin veya oturumun paylaştığı bir klasördür; onu kullanan "
         "her şeyi sonlandırmak onları da çökertir. Hiçbir sürece sinyal gönderilmedi.",
         true},
    };
    for (const Case& c : cases) {
        model.setLanguage(c.language);
        model.toastMessage.set(std::nullopt);
        model.handleFinderUnlockFileService(c.paths);
        executor.runUntilIdle();
        EXPECT_EQ(model.toastMessage(), c.toast) << c.paths.front();
        EXPECT_EQ(model.toastIsError(), c.isError) << c.paths.front();
    }
    fake->actionResults.clear();
    model.setLanguage(ZorvLanguage::en);
    model.handleFinderUnlockFileService({"/srv/a"});
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "Ended the processes holding the selected file(s): notes (PID 200), Player (PID "
                                    "300), PID 5555.");
    EXPECT_FALSE(model.toastIsError());
}

// The rescan after a row's unlock updates the list and leaves the unlock's toast in place.
TEST_F(KillStudioPortsTest, TheRescanAfterAnUnlockKeepsTheToastThatSaysWhatWasKilled) {
    fake->lockOwners = {owner(300, "/srv/a.db")};
    fake->actionResult.message = "Force killed Player.";
    auto& model = make();
    model.scanLocks("/srv/a.db");
    executor.runUntilIdle();
    ASSERT_EQ(model.fileLockOwners().size(), 1u);
    model.killFileLockOwner(model.fileLockOwners().front(), KillAction::forceKill);
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "Force killed Player.");
    fake->lockOwners.clear();
    executor.advance(350ms);
    executor.runUntilIdle();
    EXPECT_EQ(fake->lockScans.size(), 2u);
    EXPECT_TRUE(model.fileLockOwners().empty());
    EXPECT_EQ(model.toastMessage(), "Force killed Player.");
    // A scan the user asks for still says when nothing holds the path.
    model.scanLocks("/srv/a.db");
    executor.runUntilIdle();
    EXPECT_EQ(model.toastMessage(), "No running process is holding a lock on this path.");
}

// A port that another user's process listens on names no process: Free Port and the row's kill
// commands say so and give the tool's advice; nothing is signalled and nothing goes into the kill log.
// A file holder of another user, which the app can see, is offered to the administrator instead.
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

    // A holder of a file that this user may see but not end goes to the administrator's prompt.
    fake->actionResult.succeeded = false;
    fake->actionResult.requiresAdminPrivilege = true;
    model.killFileLockOwner(owner(300, "/srv/shared/db"), KillAction::forceKill);
    executor.runUntilIdle();
    ASSERT_TRUE(model.pendingAdminEscalation().has_value());
    EXPECT_EQ(model.pendingAdminEscalation()->process.pid, 300);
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
