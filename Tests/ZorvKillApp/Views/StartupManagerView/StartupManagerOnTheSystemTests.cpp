// The startup manager over the real services, on autostart entries in the test's temporary XDG tree.
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Services/KillStudioSystemServices.hpp"
#include "ZorvKillApp/Support/ManualExecutor.hpp"
#include "ZorvKillApp/Support/MouseClicks.hpp"
#include "ZorvKillApp/ViewModels/KillStudioViewModel.hpp"
#include "ZorvKillApp/Views/ScreenSupport/PressGuard.hpp"
#include "ZorvKillApp/Views/StartupManagerView/PlistInspectorSheet.hpp"
#include "ZorvKillApp/Views/StartupManagerView/StartupManagerView.hpp"
#include "ZorvPlatform/Files.hpp"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zorv {
namespace {

namespace fs = std::filesystem;

// An unset variable gives an empty path, since building fs::path from a null pointer is undefined.
fs::path environmentFolder(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? fs::path() : fs::path(value);
}

// Holds what one test needs to run the screen on real files. A test writes its entries first, then
// builds the model and the view, so that the first load already finds them. The model and view
// stay null until then.
class StartupManagerOnTheSystem : public ::testing::Test {
protected:
    StartupManagerOnTheSystem() { zorv::testing::qtTestApplication(); }

    // The view goes before the files it lists. The error_code form of remove keeps a failure from
    // throwing out of the destructor, and an entry that the test has already moved to the Trash is
    // simply not there to remove.
    ~StartupManagerOnTheSystem() override {
        view.reset();
        for (const auto& entry : written) {
            std::error_code ignored;
            fs::remove(entry, ignored);
        }
    }

    // Writes a small desktop entry and notes it for removal. The extra text goes in as it is after
    // the Exec line, so it must be whole lines such as "Hidden=true\n". The write's result is
    // false on success.
    fs::path writeEntry(const std::string& file, const std::string& name, const std::string& extra = {}) {
        const fs::path entry = autostart / file;
        EXPECT_FALSE(platform::files::writeAtomically(entry, "[Desktop Entry]\nType=Application\nName=" + name +
                                                                 "\nExec=/bin/true\n" + extra));
        written.push_back(entry);
        return entry;
    }

    // Finds an entry by its file path and gives -1 when it is not listed. Callers ask again after
    // each reload, because switching an entry can move its row.
    int rowOf(const fs::path& entry) {
        const auto& rows = view->rowsModel().rows();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].plistPath && fs::path(*rows[row].plistPath) == entry) {
                return static_cast<int>(row);
            }
        }
        return -1;
    }

    // Clicks the switch as a user would. An ASSERT that fails in here ends this helper alone, and
    // the test goes on.
    void pressSwitch(const fs::path& entry) {
        const int row = rowOf(entry);
        ASSERT_GE(row, 0);
        // The click needs the card inside the viewport, and its geometry is read only after the
        // events have run, once the scroll has taken effect.
        view->itemList().scrollTo(view->rowsModel().index(row));
        QApplication::processEvents();
        QApplication::processEvents();
        executor.advance(app::screen::PressGuard::settleTime); // the card has stood still for a while
        const QPointF at = view->cardGeometry(row).stateSlot.center();
        testing::mouseClick(view->itemList().viewport(), at);
    }

    // Triggers a row's menu entry without opening the menu. The title must equal the action's text
    // exactly, so an "&" would have to be given doubled, as the menu holds it.
    void chooseInMenu(const fs::path& entry, const QString& title) {
        const int row = rowOf(entry);
        ASSERT_GE(row, 0);
        std::unique_ptr<QMenu> menu(view->makeRowMenu(row));
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << title.toStdString();
    }

    const fs::path autostart = environmentFolder("XDG_CONFIG_HOME") / "autostart";
    std::vector<fs::path> written;
    // The order of these members matters: the folder must exist before the store and services take
    // paths in it, and the view, declared last, is destroyed before the model it was built on.
    zorv::testing::TemporaryFolder folder;
    std::shared_ptr<KillHistoryAndGuardStore> store = std::make_shared<KillHistoryAndGuardStore>(folder / "state.json");
    std::shared_ptr<app::KillStudioSystemServices> services = std::make_shared<app::KillStudioSystemServices>(
        std::make_shared<ResourceUsageHistoryStore>(folder / "usage.json"));
    zorv::testing::ManualAppExecutor executor;
    std::unique_ptr<app::KillStudioViewModel> model;
    std::unique_ptr<app::StartupManagerView> view;
};

TEST_F(StartupManagerOnTheSystem, EntriesAreListedInTheServicesOrderSwitchedOffAndOnInspectedAndTrashed) {
    // The program's isolated home holds the whole XDG tree; the user's own is never touched.
    ASSERT_EQ(autostart.string().rfind(zorv::testing::isolatedHome().parent_path().string(), 0), 0u) << autostart;
    // The entries are written in reverse order of name, so the order checked below cannot come
    // from the order of writing. Hidden=true makes gamma start switched off.
    const fs::path gamma = writeEntry("zorv-test-gamma.desktop", "Zorv Test Gamma", "Hidden=true\n");
    const fs::path beta = writeEntry("zorv-test-beta.desktop", "Zorv Test Beta");
    const fs::path alpha = writeEntry("zorv-test-alpha.desktop", "Zorv Test Alpha");

    model = std::make_unique<app::KillStudioViewModel>(store, services, executor);
    // Finishes what the model itself queued, so that the next run holds the load that showing the
    // view starts.
    executor.runUntilIdle();
    view = std::make_unique<app::StartupManagerView>(*model);
    view->resize(1020, 700);
    view->show();
    executor.runUntilIdle(); // the load the first showing started
    QApplication::processEvents();

    // The rows are the service's list in its order: enabled first, then by name.
    std::vector<std::string> listed;
    for (const auto& item : view->rowsModel().rows()) {
        listed.push_back(item.id);
    }
    std::vector<std::string> fromService;
    for (const auto& item : services->loadStartupItems(false)) {
        fromService.push_back(item.id);
    }
    EXPECT_EQ(listed, fromService);
    // Must hold before the comparisons, as a missing alpha would give -1 and still count as less
    // than beta's row.
    ASSERT_GE(rowOf(alpha), 0);
    EXPECT_LT(rowOf(alpha), rowOf(beta));
    EXPECT_LT(rowOf(beta), rowOf(gamma));
    EXPECT_FALSE(view->rowsModel().rowAt(rowOf(gamma)).isEnabled);

    // Alpha starts enabled, so the first round switches it off and the second on again.
    for (const bool wanted : {false, true}) {
        SCOPED_TRACE(wanted);
        pressSwitch(alpha);
        executor.runUntilIdle();
        EXPECT_FALSE(model->toastIsError()) << model->toastMessage().value_or("");
        executor.advance(250ms); // the reload after the change
        executor.runUntilIdle();
        const int row = rowOf(alpha);
        ASSERT_GE(row, 0);
        EXPECT_EQ(view->rowsModel().rowAt(row).isEnabled, wanted);
        EXPECT_EQ(view->cardAt(row).switchIsOn, wanted);
    }

    // The inspector shows the entry's own text.
    chooseInMenu(alpha, "Inspect Desktop Entry");
    ASSERT_NE(view->inspector(), nullptr);
    EXPECT_EQ(view->inspector()->textArea().toPlainText().toStdString(),
              platform::files::read(alpha).value_or("unreadable"));
    view->inspector()->reject();
    QApplication::processEvents();

    chooseInMenu(gamma, "Move Startup Entry to Trash");
    executor.runUntilIdle();
    EXPECT_EQ(model->toastMessage(), "Moved Zorv Test Gamma startup agent to Trash.");
    EXPECT_FALSE(model->toastIsError());
    EXPECT_FALSE(fs::exists(gamma));
    const fs::path trashed = environmentFolder("XDG_DATA_HOME") / "Trash" / "files" / gamma.filename();
    EXPECT_TRUE(fs::exists(trashed)) << trashed;
    // The row leaves without the 250 ms wait that the switch needed. Beta's row below shows that
    // the list did not just become empty.
    EXPECT_EQ(rowOf(gamma), -1);
    EXPECT_GE(rowOf(beta), 0);
}

} // namespace
} // namespace zorv
