/*
 * Opens the desktop's file panels for real and answers them from a timer, then checks the path
 * they return; a last test covers copying to the clipboard. A panel call blocks until its dialog
 * closes, so a test first arms an answer with one of the whenTheDialogOpens helpers and then makes
 * the call, whose event loop lets the timer fire. An answer has to close the dialog or destroy its
 * owner, or the call would not return.
 */
#include "Support/QtTestApplication.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Views/DesktopPanels.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using zorv::app::KillStudioDesktop;
using zorv::app::KillStudioSystemDesktop;
using zorv::app::qtDesktopPanels;

namespace {

// Answers the next modal file dialog as a person would: `answer` runs once it is up, and again at the
// next tick for as long as it says it could not answer yet.
void whenTheDialogOpensAndCanAnswer(const std::function<bool(QFileDialog&)>& answer) {
    // Returns at once and leaves the timer to work while the panel call blocks. The application
    // owns it in case no dialog ever opens.
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(10);
    // The answer is copied into the connection, since the caller's function object is gone by the
    // time the timer fires. Whatever it captured by reference must still live until the dialog is
    // answered.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        // Null while no modal window is up or when it is some other kind of window; the next tick
        // tries again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && answer(*dialog)) {
            // Stopped before the deferred delete, so it cannot tick again and answer the next
            // dialog.
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

// For answers that need nothing loaded: reporting success every time makes the answer run exactly
// once.
void whenTheDialogOpens(const std::function<void(QFileDialog&)>& answer) {
    whenTheDialogOpensAndCanAnswer([answer](QFileDialog& dialog) {
        answer(dialog);
        return true;
    });
}

// Picks the row named `name` in the dialog's list, as a click on it does. The dialog reads its folder in
// the background, so on a loaded machine the row may not be listed yet: false until it is picked.
bool pickedRow(QFileDialog& dialog, const QString& name) {
    // The object name Qt gives the list inside its own file dialog.
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (list == nullptr || list->model() == nullptr) {
        return false;
    }
    // The model is a tree in which the dialog's folder is one node, so rows are counted and
    // fetched beneath that node.
    const QModelIndex folder = list->rootIndex();
    for (int row = 0; row < list->model()->rowCount(folder); ++row) {
        const QModelIndex index = list->model()->index(row, 0, folder);
        if (index.data().toString() == name) {
            list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // The row counts as picked only when the dialog itself reports a selection; otherwise
            // the poll comes back and tries again.
            return !dialog.selectedFiles().isEmpty();
        }
    }
    return false;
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
    // Armed before the blocking call below. Capturing locals by reference is fine, because the
    // answer runs inside that call.
    whenTheDialogOpens([&](QFileDialog& dialog) {
        offeredTitle = dialog.windowTitle();
        offeredFolder = dialog.directory().absolutePath();
        dialog.selectFile(QString::fromStdString((folder / "chosen.csv").string()));
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own handling still runs.
        static_cast<QDialog&>(dialog).accept(); // as the panel's confirm button does
    });
    const auto chosen = panels.chooseSaveLocation(request);
    EXPECT_EQ(offeredTitle, "Export Kill Log");
    // The dialog may report the folder with links resolved, so the expected side is made
    // canonical.
    EXPECT_EQ(offeredFolder.toStdString(), std::filesystem::canonical(folder.path()).string());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->filename(), "chosen.csv");

    whenTheDialogOpens([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(panels.chooseSaveLocation(request));
}

TEST(DesktopPanels, APanelWhoseOwnerWindowGoesWhileItIsOpenChoosesNothing) {
    zorv::testing::qtTestApplication();
    zorv::testing::TemporaryFolder folder;
    using Open = std::function<std::optional<std::filesystem::path>(const KillStudioSystemDesktop::Panels&,
                                                                    KillStudioDesktop::FileRequest)>;
    const std::vector<std::pair<const char*, Open>> panelsToOpen = {
        {"save", [](const auto& panels, auto request) { return panels.chooseSaveLocation(request); }},
        {"open a file", [](const auto& panels, auto request) { return panels.chooseOpenLocation(request); }},
        {"open a file or folder",
         [](const auto& panels, auto request) {
             // The request was passed by value, so this changes the copy for this case alone.
             request.allowsFolders = true;
             return panels.chooseOpenLocation(request);
         }},
    };
    for (const auto& [what, open] : panelsToOpen) {
        SCOPED_TRACE(what);
        // Has no parent and is deleted by the answer below; the guarded pointer shows afterwards
        // that this happened.
        QPointer<QWidget> owner = new QWidget;
        const auto panels = qtDesktopPanels(owner);
        KillStudioDesktop::FileRequest request{"Export Kill Log", "Export", folder.path(), "kill-log.csv", "", false};
        // The open panels can only choose something that exists, so the file is there for all
        // three.
        zorv::testing::writeFile(folder / "kill-log.csv", "data");
        whenTheDialogOpens([&owner](QFileDialog& dialog) {
            // Chosen, but the window goes before the panel reports it.
            dialog.selectFile(QStringLiteral("kill-log.csv"));
            // The panel call is still on the stack, inside the dialog's event loop, when its owner
            // disappears. It must come back empty instead of reporting the file just selected.
            delete owner.data();
        });
        EXPECT_FALSE(open(panels, request));
        EXPECT_TRUE(owner.isNull());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Both kinds go through the same request, so a single panel must accept the file and the folder
// alike.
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
        // Starts with a mode other than the expected one, so the check below fails if the answer
        // never read the dialog.
        QFileDialog::FileMode mode = QFileDialog::Directory;
        whenTheDialogOpensAndCanAnswer([&](QFileDialog& dialog) {
            mode = dialog.fileMode();
            // Confirming before the row is listed would accept the wrong thing, so the answer asks
            // to be called again until the pick works.
            if (!pickedRow(dialog, QString::fromStdString(name))) {
                return false;
            }
            static_cast<QDialog&>(dialog).accept(); // the confirm button
            return true;
        });
        const auto chosen = panels.chooseOpenLocation(request);
        // Files are listed and can be chosen; a confirmed folder is chosen too, not entered.
        EXPECT_EQ(mode, QFileDialog::ExistingFile);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->filename(), name);
    }

    // A panel for files only still opens a confirmed folder instead of choosing it.
    request.allowsFolders = false;
    // Becomes true only if the answer ran and found the dialog still up after the confirm.
    bool stillOpen = false;
    whenTheDialogOpensAndCanAnswer([&](QFileDialog& dialog) {
        if (!pickedRow(dialog, QStringLiteral("locked-folder"))) {
            return false;
        }
        static_cast<QDialog&>(dialog).accept();
        stillOpen = dialog.isVisible();
        // Entering the folder keeps the dialog open, so without this the panel call would never
        // return.
        dialog.reject();
        return true;
    });
    EXPECT_FALSE(panels.chooseOpenLocation(request));
    EXPECT_TRUE(stillOpen);
}

TEST(DesktopPanels, CopyPutsTheTextOnTheClipboard) {
    zorv::testing::qtTestApplication();
    // The tab and the newline have to survive, as they separate the columns and rows of copied
    // text.
    qtDesktopPanels(nullptr).copyText("pid\tname\n42\tsleep");
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "pid\tname\n42\tsleep");
}
