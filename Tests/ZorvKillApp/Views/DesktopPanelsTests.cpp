#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Views/DesktopPanels.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

using zorv::app::KillStudioDesktop;
using zorv::app::qtDesktopPanels;

namespace {

// Answers the next modal file dialog as a person would: `answer` runs once it is up.
void whenTheDialogOpens(const std::function<void(QFileDialog&)>& answer) {
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start();
}

} // namespace

TEST(DesktopPanels, TheSavePanelOffersTheRequestAndGivesTheChosenPathOrNone) {
    zorv::testing::qtTestApplication();
    zorv::testing::TemporaryFolder folder;
    const auto panels = qtDesktopPanels(nullptr);
    KillStudioDesktop::FileRequest request{"Export Kill Log", "Export",   folder.path(),
                                           "kill-log.csv",    "text/csv", false};

    QString offeredTitle;
    QString offeredFolder;
    whenTheDialogOpens([&](QFileDialog& dialog) {
        offeredTitle = dialog.windowTitle();
        offeredFolder = dialog.directory().absolutePath();
        dialog.selectFile(QString::fromStdString((folder / "chosen.csv").string()));
        static_cast<QDialog&>(dialog).accept(); // as the panel's confirm button does
    });
    const auto chosen = panels.chooseSaveLocation(request);
    EXPECT_EQ(offeredTitle, "Export Kill Log");
    EXPECT_EQ(offeredFolder.toStdString(), std::filesystem::canonical(folder.path()).string());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->filename(), "chosen.csv");

    whenTheDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(panels.chooseSaveLocation(request));
}

TEST(DesktopPanels, AnOpenPanelForFilesOrFoldersListsFilesAndChoosesEitherKind) {
    zorv::testing::qtTestApplication();
    zorv::testing::TemporaryFolder folder;
    std::filesystem::create_directory(folder / "locked-folder");
    zorv::testing::writeFile(folder / "locked.db", "data");
    const auto panels = qtDesktopPanels(nullptr);
    KillStudioDesktop::FileRequest request;
    request.title = "Select Locked File or Folder";
    request.initialFolder = folder.path();
    request.allowsFolders = true;

    for (const std::string name : {"locked.db", "locked-folder"}) {
        SCOPED_TRACE(name);
        QFileDialog::FileMode mode = QFileDialog::Directory;
        whenTheDialogOpens([&](QFileDialog& dialog) {
            mode = dialog.fileMode();
            dialog.selectFile(QString::fromStdString((folder / name).string()));
            static_cast<QDialog&>(dialog).accept(); // the confirm button
        });
        const auto chosen = panels.chooseOpenLocation(request);
        // Files are listed and can be chosen; a confirmed folder is chosen too, not entered.
        EXPECT_EQ(mode, QFileDialog::ExistingFile);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->filename(), name);
    }

    // A panel for files only still opens a confirmed folder instead of choosing it.
    request.allowsFolders = false;
    bool stillOpen = false;
    whenTheDialogOpens([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString((folder / "locked-folder").string()));
        static_cast<QDialog&>(dialog).accept();
        stillOpen = dialog.isVisible();
        dialog.reject();
    });
    EXPECT_FALSE(panels.chooseOpenLocation(request));
    EXPECT_TRUE(stillOpen);
}

TEST(DesktopPanels, CopyPutsTheTextOnTheClipboard) {
    zorv::testing::qtTestApplication();
    qtDesktopPanels(nullptr).copyText("pid\tname\n42\tsleep");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "pid\tname\n42\tsleep");
}
