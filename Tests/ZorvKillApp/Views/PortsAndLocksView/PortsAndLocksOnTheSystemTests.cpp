// The ports and locks screen over the real services, acting on children the test started: a loopback
// listener and a process holding a file in the test's temporary folder.
#include "Support/ProcessTreeSupport.hpp"
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/FileLockUnlockerPanel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/ListeningPortsPanel.hpp"
#include "ZorvKillApp/Views/PortsAndLocksView/PortsAndLocksView.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/ProcessLineage.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zorv {
namespace {

using app::KillStudioSystemServices;
using app::KillStudioViewModel;

// The real services, except that the lock scans and unlocks count another process (`app`) as the app:
// they never list the app's own descendants, and here every child is the test program's.
class AppElsewhereServices final : public KillStudioSystemServices {
public:
    // The pid given as `app` is the starting point of the family instead of the test program's own
    // pid. The tests pass an idle sleep started beside the holder, so the holder is neither that
    // process nor one of its ancestors and can turn up in a lock scan.
    AppElsewhereServices(std::shared_ptr<ResourceUsageHistoryStore> usage, std::int32_t app)
        : KillStudioSystemServices(
              std::move(usage), ZorvSuiteTelemetryBus::shared(), ZorvSuiteCommandBus::shared(),
              OwnProcessFamily(app, platform::process::lineageOf, OwnProcessFamily::Reach::ancestors)) {}
};

// `at` is in the coordinates of `target`. For a row's button that means the list's viewport and
// not the list, because the button rectangles are measured there.
void click(QWidget* target, QPoint at) {
    testing::mouseClick(target, QPointF(at));
}

// Walks the rows from the top and gives the first match, or -1 when no row matches. Check for -1
// before handing the result to rowAt; the tests also use it to prove that a row has gone.
template <class Model, class Match> int rowOf(Model& model, Match match) {
    for (int row = 0; row < model.rowCount(); ++row) {
        if (match(model.rowAt(row))) {
            return row;
        }
    }
    return -1;
}

class PortsAndLocksOnTheSystem : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget. The view is still null when this
    // body runs and is built in make(), so this is early enough.
    PortsAndLocksOnTheSystem() { zorv::testing::qtTestApplication(); }

    // The screen after the view model's first refresh, which sees every child started so far.
    app::PortsAndLocksView& make(std::shared_ptr<KillStudioSystemServices> services) {
        // The first refresh is drained before the view exists, so the screen starts from a filled
        // model. Start children before calling make() if that refresh has to see them.
        model = std::make_unique<KillStudioViewModel>(store, std::move(services), executor);
        executor.runUntilIdle();
        view = std::make_unique<app::PortsAndLocksView>(*model);
        view->resize(1020, 700);
        view->show();
        // Delivers the show and layout events, so that the lists have real sizes before a test
        // asks for button rectangles.
        QApplication::processEvents();
        return *view;
    }

    // Lets the rows be drawn and stand still for the settle time, as the rows a user presses have.
    void settleRows() {
        // The second pass picks up layout or paint work that the first one queued. Only then does
        // the clock move, since the settle time counts from rows that have stopped moving.
        QApplication::processEvents();
        QApplication::processEvents();
        // This clock is moved by hand, so the settle time passes without a real wait.
        executor.advance(app::screen::PressGuard::settleTime);
    }

    std::shared_ptr<ResourceUsageHistoryStore> usage(const char* name) {
        return std::make_shared<ResourceUsageHistoryStore>(folder / name);
    }

    // Members are destroyed in reverse order: the view goes before the model it shows, the model
    // before the executor it runs on, and the folder last. The folder must also stay first because
    // the store's path is built from it.
    zorv::testing::TemporaryFolder folder;
    zorv::testing::StartedProcesses started;
    std::shared_ptr<KillHistoryAndGuardStore> store = std::make_shared<KillHistoryAndGuardStore>(folder / "state.json");
    zorv::testing::ManualAppExecutor executor;
    std::unique_ptr<KillStudioViewModel> model;
    std::unique_ptr<app::PortsAndLocksView> view;
};

TEST_F(PortsAndLocksOnTheSystem, FreePortEndsTheLoopbackListenerAndItsRowLeavesAfterTheRescan) {
    const auto portFile = folder / "port";
    // The child binds to port 0, so the kernel picks a free one and test runs cannot collide on a
    // number. It writes that number only after listen(), and under a temporary name first: the
    // rename puts the finished file in place in one step, so once `port` exists it is complete and
    // the socket is listening.
    const std::int32_t child =
        started.start("/usr/bin/python3", {"-c",
                                           "import socket, sys, time, os\n"
                                           "s = socket.socket()\n"
                                           "s.bind(('127.0.0.1', 0))\n"
                                           "s.listen()\n"
                                           "open(sys.argv[1] + '.tmp', 'w').write(str(s.getsockname()[1]))\n"
                                           "os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
                                           "time.sleep(60)\n",
                                           portFile.string()});
    ASSERT_TRUE(zorv::testing::waitUntil([&] { return std::filesystem::exists(portFile); }, 5000ms));
    // A failed read becomes "0", which the next check reports as a test failure.
    const std::int64_t portNumber = std::stoll(platform::files::read(portFile).value_or("0"));
    ASSERT_GT(portNumber, 0);

    auto& screen = make(std::make_shared<KillStudioSystemServices>(usage("usage.json")));
    executor.runUntilIdle(); // the scan the first showing started
    auto& panel = screen.portsPanel();
    // The list holds the machine's real listeners, so a row counts only when both the pid and the
    // port are the child's.
    const auto isListener = [&](const ListeningPortEntry& entry) {
        return entry.pid == child && entry.portNumber == portNumber;
    };
    const int row = rowOf(panel.rowsModel(), isListener);
    ASSERT_GE(row, 0) << "the child's port is not listed";
    EXPECT_EQ(panel.rowsModel().rowAt(row).processName, "python3");
    QApplication::processEvents();
    // Other listeners can push the child's row out of sight, and a click needs it inside the
    // viewport. Scrolling moves the rows, so it comes before the settling.
    panel.portList().scrollTo(panel.rowsModel().index(row));
    settleRows();

    click(panel.portList().viewport(), panel.freePortButtonRect(row).center());
    executor.runUntilIdle();
    // The child ends in real time, which the manual clock does not govern, so this polls the
    // system.
    EXPECT_TRUE(zorv::testing::waitUntil([child] { return zorv::testing::hasEnded(child); }));
    ASSERT_FALSE(model->logs().empty());
    EXPECT_EQ(model->logs()[0].pid, child);
    EXPECT_TRUE(model->logs()[0].succeeded);
    EXPECT_GE(rowOf(panel.rowsModel(), isListener), 0); // still listed until the rescan
    // The rescan is delayed on the executor's clock: the row checked above stays until these 350
    // ms have been advanced.
    executor.advance(350ms);
    executor.runUntilIdle();
    EXPECT_EQ(rowOf(panel.rowsModel(), isListener), -1);
}

TEST_F(PortsAndLocksOnTheSystem, UnlockEndsTheChildHoldingADroppedFileAndTheListEmpties) {
    const auto held = folder / "held.db";
    zorv::testing::writeFile(held, "data");
    // The shell opens the file as descriptor 3 and then replaces itself with sleep. The pid and
    // the open descriptor both survive the exec, so the pid returned here is the holder's.
    const std::int32_t child = started.startShell("exec 3<'" + held.string() + "'; exec /bin/sleep 60");
    // Until the exec has happened the same pid still carries the shell's name, and the row's name
    // is checked below.
    ASSERT_TRUE(zorv::testing::waitUntil([child] { return zorv::testing::taskName(child) == "sleep"; }));
    ASSERT_TRUE(zorv::testing::waitUntilAsleep(child));
    const std::int32_t app = started.start("/bin/sleep", {"60"});
    auto& screen = make(std::make_shared<AppElsewhereServices>(usage("usage.json"), app));
    auto& panel = screen.unlockerPanel();

    // The drag and drop events only point at this data, so it has to outlive both.
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(held.string()))});
    // Qt offers a drop to a widget that has accepted the drag first, so the enter event is sent
    // before the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel.dropZone(), &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel.dropZone(), &drop);
    executor.runUntilIdle();
    EXPECT_EQ(model->inspectedLockPath(), held.string());
    ASSERT_EQ(panel.rowsModel().rowCount(), 1);
    EXPECT_EQ(panel.rowsModel().rowAt(0).pid, child);
    EXPECT_EQ(panel.rowsModel().rowAt(0).processName, "sleep");
    settleRows();

    click(panel.ownerList().viewport(), panel.unlockButtonRect(0).center());
    executor.runUntilIdle();
    EXPECT_TRUE(zorv::testing::waitUntil([child] { return zorv::testing::hasEnded(child); }));
    executor.advance(350ms);
    executor.runUntilIdle();
    EXPECT_EQ(panel.rowsModel().rowCount(), 0);
    EXPECT_TRUE(panel.ownerList().isHidden());
    // The rescan empties the list and leaves the toast that says what the unlock ended.
    EXPECT_EQ(model->toastMessage(), "Force killed sleep (PID " + std::to_string(child) + ") with SIGKILL.");
    EXPECT_FALSE(model->toastIsError());
}

// The file manager's unlock ends the child holding the file through the tool's unlock and leaves the
// program that asked for it (another child holding the file too) running; one toast says both, and the
// kill log holds the one act.
TEST_F(PortsAndLocksOnTheSystem, TheFileManagersUnlockEndsTheHolderAndSparesTheProgramThatAsked) {
    const auto held = folder / "held.db";
    zorv::testing::writeFile(held, "data");
    // Both children run the same command and hold the same file, so only the pid and start time
    // passed with the request tell the asker from the holder.
    const std::string holding = "exec 3<'" + held.string() + "'; exec /bin/sleep 60";
    const std::int32_t holder = started.startShell(holding);
    const std::int32_t asker = started.startShell(holding);
    for (const std::int32_t child : {holder, asker}) {
        ASSERT_TRUE(zorv::testing::waitUntil([child] { return zorv::testing::taskName(child) == "sleep"; }));
        ASSERT_TRUE(zorv::testing::waitUntilAsleep(child));
    }
    // A pid can be reused, so the start time goes with it to name this one process.
    const auto askerStart = platform::processStartTime(asker);
    ASSERT_TRUE(askerStart.has_value());
    const std::int32_t app = started.start("/bin/sleep", {"60"});
    make(std::make_shared<AppElsewhereServices>(usage("usage.json"), app));

    model->handleFinderUnlockFileService({held}, {{asker, *askerStart}});
    executor.runUntilIdle();
    EXPECT_TRUE(zorv::testing::waitUntil([holder] { return zorv::testing::hasEnded(holder); }));
    EXPECT_FALSE(zorv::testing::hasEnded(asker));
    EXPECT_EQ(model->toastMessage(), "Ended the processes holding the selected file(s): sleep (PID " +
                                         std::to_string(holder) + "). Left sleep (PID " + std::to_string(asker) +
                                         ") running: it started ZorvKill. It still holds the file.");
    // The toast counts as an error although the holder was ended, because the file is still held
    // by the asker.
    EXPECT_TRUE(model->toastIsError());
    ASSERT_EQ(model->logs().size(), 1u);
    EXPECT_EQ(model->logs()[0].pid, holder);
    EXPECT_EQ(model->logs()[0].action, KillAction::forceKill);
    EXPECT_TRUE(model->logs()[0].succeeded);
}

// A path that leads to no item gives the tool's reason in the app's unlock (the file manager's request,
// the bus, `--kill-locking-files`) and in the unlocker's scan, in the interface language: never "it
// does not exist" for a path that does, in part.
TEST_F(PortsAndLocksOnTheSystem, APathThatLeadsNowhereGivesTheToolsReasonInTheUnlockAndTheScan) {
    zorv::testing::writeFile(folder / "file", "x");
    // Each link points at the other, so resolving anything beneath them never arrives. The first
    // link can be made before its target exists, since a symbolic link only stores a path.
    std::filesystem::create_symlink(folder / "there", folder / "back");
    std::filesystem::create_symlink(folder / "back", folder / "there");
    make(std::make_shared<KillStudioSystemServices>(usage("usage.json")));
    struct Case {
        std::string path;
        std::string en;
        std::string tr;
    };
    // The paths fail in three ways: a regular file used as a folder, a missing parent folder, and
    // the link loop. `/etc/passwd/x` repeats the first way outside the test's folder.
    const std::vector<Case> cases = {
        {(folder / "file" / "inside").string(), "a part of the path is not a folder", "yolun bir parçası klasör değil"},
        {"/etc/passwd/x", "a part of the path is not a folder", "yolun bir parçası klasör değil"},
        {(folder / "gone" / "x").string(), "no such file or folder", "böyle bir dosya veya klasör yok"},
        {(folder / "back" / "x").string(), "the path goes round in a loop of symbolic links",
         "yol, sembolik bağlantılardan oluşan bir döngüde dönüp duruyor"},
    };
    for (const auto& c : cases) {
        // The pass before this one ended in Turkish, so English is set again for each path.
        model->setLanguage(ZorvLanguage::en);
        model->handleFinderUnlockFileService({c.path});
        executor.runUntilIdle();
        EXPECT_EQ(model->toastMessage(), "Refusing to unlock '" + c.path + "': " + c.en + ". Nothing was signalled.");
        EXPECT_TRUE(model->toastIsError()) << c.path;
        // The scan reports through the same toast as the unlock, so the unlock's text is checked
        // before the scan starts.
        model->scanLocks(c.path);
        executor.runUntilIdle();
        EXPECT_EQ(model->toastMessage(), "Cannot list the holders of '" + c.path + "': " + c.en + ".");
        EXPECT_TRUE(model->fileLockOwners().empty()) << c.path;

        model->setLanguage(ZorvLanguage::tr);
        model->handleFinderUnlockFileService({c.path});
        executor.runUntilIdle();
        EXPECT_EQ(model->toastMessage(),
                  "'" + c.path + "' kilidi açılmadı: " + c.tr + ". Hiçbir sürece sinyal gönderilmedi.");
    }
    model->setLanguage(ZorvLanguage::en);
    // Four paths were each refused in two languages, and none of those eight requests may leave an
    // entry in the kill log.
    EXPECT_TRUE(model->logs().empty());
}

} // namespace
} // namespace zorv
