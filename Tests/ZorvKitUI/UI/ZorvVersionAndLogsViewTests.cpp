/*
 * Drives the version-and-logs widget with a logger that writes into a temporary folder, and reads
 * the outcome both from uiState() and from the labels on screen. The tests mostly write entries
 * first, then build the view, point it at the folder, show it and run the event loop once before
 * looking. One test puts a named pipe where the log belongs, to see the failure text and the
 * recovery.
 */
#include "Support/LogDoubles.hpp"
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/UI/ZorvVersionAndLogsView.hpp"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zorv;

namespace {

struct LogsView : ::testing::Test {
    // Qt needs its application object before the first widget is constructed, so this runs ahead
    // of each test body.
    void SetUp() override { zorv::testing::qtTestApplication(); }

    // The version callback is fixed at 3.1 and 31, which is where the [v3.1#31] in the copied text
    // comes from.
    std::shared_ptr<ZorvAppLogger> makeLogger() {
        return std::make_shared<ZorvAppLogger>(
            "ViewTestApp", folder / "logs", 1 << 20, 2,
            [] {
                return ZorvAppVersion{"3.1", "31"};
            },
            ZorvAppLogger::Services{std::make_shared<zorv::testing::RecordingSystemLog>(),
                                    std::make_shared<zorv::testing::RecordingFileManager>(true), nullptr});
    }

    // Compares whole label texts, not parts of them, and searches nested children at every depth.
    // Hidden labels count as well, so a false result means no label in the tree carries the text.
    static bool showsText(const QWidget& view, const QString& text) {
        for (const QLabel* label : view.findChildren<QLabel*>()) {
            if (label->text() == text) {
                return true;
            }
        }
        return false;
    }

    // Outlives the loggers and views, which are locals of the test bodies and are destroyed before
    // the fixture.
    zorv::testing::TemporaryFolder folder;
};

} // namespace

TEST_F(LogsView, ListsTheEntriesOfTheLogWhenShown) {
    auto logger = makeLogger();
    logger->warn("Port 8080 is held by another user", "ports");
    logger->debug("Refresh took 41 ms", "refresh");
    ZorvVersionAndLogsView view("ViewTestApp", {"3.1", "31"}, logger, ZorvProductPalette::deepCrimson, ZorvLanguage::en,
                                {}, nullptr);
    // This folder holds no release log, so the view falls back to the placeholder expected below.
    view.setResourceFolder(folder.path());
    view.show();
    QApplication::processEvents();

    ASSERT_EQ(view.uiState().entries.size(), 2u);
    EXPECT_TRUE(showsText(view, "Port 8080 is held by another user"));
    EXPECT_TRUE(showsText(view, "[refresh]"));
    EXPECT_TRUE(showsText(view, "No release log records found for this build."));

    view.chooseLevel(ZorvLogLevel::warn);
    EXPECT_EQ(view.uiState().entries.size(), 1u);
    // No event loop pass runs after chooseLevel, so a row only hidden or queued with deleteLater
    // would still be found here.
    EXPECT_FALSE(showsText(view, "Refresh took 41 ms"));

    logger->error("Resume failed", "freeze");
    EXPECT_FALSE(showsText(view, "Resume failed")); // only a refresh reads the log again
    // The level chosen last is still warn, and the error entry passes it.
    view.refresh();
    EXPECT_TRUE(showsText(view, "Resume failed"));
}

TEST_F(LogsView, CopyPutsThePlainTextOnTheClipboardAndClearEmptiesTheList) {
    auto logger = makeLogger();
    logger->info("first line", "app");
    logger->info("second line", "app");
    ZorvVersionAndLogsView view("ViewTestApp", {"3.1", "31"}, logger, ZorvProductPalette::deepCrimson, ZorvLanguage::tr,
                                {}, nullptr);
    view.setResourceFolder(folder.path());
    view.show();
    QApplication::processEvents();

    view.copyLog();
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.contains("[INFO] [v3.1#31] [app] first line"));
    // The copied text runs oldest first, as a log file reads.
    EXPECT_LT(copied.indexOf("first line"), copied.indexOf("second line"));
    EXPECT_TRUE(view.uiState().copiedToast);

    view.clearLog();
    EXPECT_TRUE(view.uiState().entries.empty());
    EXPECT_TRUE(showsText(view, "Filtreye uyan çalışma logu henüz yok."));
}

// A pipe no one writes in the log's place is neither waited on nor shown as an empty log: the list says
// the log cannot be read and why, in the interface language; once a log is there again, its entries show.
TEST_F(LogsView, ALogThatIsNoRegularFileIsNamedAsUnreadable) {
    auto logger = makeLogger();
    // mkfifo does not create parent folders, and the logger has written nothing yet.
    std::filesystem::create_directories(logger->currentLogFileURL().parent_path());
    // Opening a pipe for reading in the ordinary blocking way waits for a writer, so a view that
    // did so would hang the test here.
    ASSERT_EQ(::mkfifo(logger->currentLogFileURL().c_str(), 0600), 0);
    const std::pair<ZorvLanguage, QString> cases[] = {
        {ZorvLanguage::en,
         "The runtime log cannot be read: it is not a regular file (a pipe, socket, device or folder)."},
        {ZorvLanguage::tr, "Çalışma logu okunamıyor: normal bir dosya değil (bir boru, soket, aygıt ya da klasör)."},
    };
    for (const auto& [language, text] : cases) {
        ZorvVersionAndLogsView view("ViewTestApp", {"3.1", "31"}, logger, ZorvProductPalette::deepCrimson, language, {},
                                    nullptr);
        view.setResourceFolder(folder.path());
        view.show();
        QApplication::processEvents();
        // The list is empty for an unreadable log too, so only the label texts tell this case from
        // a log without entries.
        EXPECT_TRUE(view.uiState().entries.empty());
        EXPECT_TRUE(showsText(view, text)) << text.toStdString();
        EXPECT_FALSE(showsText(view, "No runtime log entries match the filter yet."));
    }

    // The pipe has to go before the next write, so that the logger can put a regular file at the
    // same path.
    std::filesystem::remove(logger->currentLogFileURL());
    logger->warn("written again", "app");
    ZorvVersionAndLogsView view("ViewTestApp", {"3.1", "31"}, logger, ZorvProductPalette::deepCrimson, ZorvLanguage::en,
                                {}, nullptr);
    view.setResourceFolder(folder.path());
    view.show();
    QApplication::processEvents();
    EXPECT_FALSE(view.uiState().logFailure.has_value());
    EXPECT_TRUE(showsText(view, "written again"));
}
