#include "ZorvKillApp/Views/DesktopPanels.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DialogKeyboard.hpp"
#include "ZorvKit/UI/ZorvModalDialog.hpp"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QWidget>

namespace zorv::app {
namespace {

using FileRequest = KillStudioDesktop::FileRequest;

// "CSV files (*.csv)" and the like for a MIME type; empty (any file) when Qt does not know it.
QString nameFilterFor(const std::string& contentType) {
    if (contentType.empty()) {
        return {};
    }
    const auto type = QMimeDatabase().mimeTypeForName(QString::fromStdString(contentType));
    return type.isValid() ? type.filterString() : QString();
}

void applyRequest(QFileDialog& dialog, const FileRequest& request) {
    dialog.setWindowTitle(QString::fromStdString(request.title));
    if (!request.confirmLabel.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.confirmLabel));
    }
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(QString::fromStdString(request.initialFolder.string()));
    }
    if (const auto filter = nameFilterFor(request.contentType); !filter.isEmpty()) {
        dialog.setNameFilter(filter);
    }
}

// An open panel that chooses one file or one folder. Qt's own modes take either files (a folder
// confirmed there is opened, not chosen) or folders (a file confirmed there is refused), so this one
// lists both and takes a folder when it is confirmed with the accept button or typed in; activating a
// folder in the list still opens it.
class FileOrFolderDialog final : public QFileDialog {
public:
    explicit FileOrFolderDialog(QWidget* parent) : QFileDialog(parent) {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFile);
    }

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.constFirst()).isDir()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// Runs the panel made with `new`; none when it was cancelled, or went with its owner window while open.
std::optional<std::filesystem::path> chosenPath(QFileDialog* dialog) {
    screen::DialogKeyboard::follow(*dialog);
    const auto chosen = zorvRunModalDialog(dialog, nullptr, [](QFileDialog& panel, int result) {
        const QStringList files = panel.selectedFiles();
        return result == QDialog::Accepted && !files.isEmpty()
                   ? std::optional<std::filesystem::path>(files.constFirst().toStdString())
                   : std::nullopt;
    });
    return chosen.value_or(std::nullopt);
}

} // namespace

KillStudioSystemDesktop::Panels qtDesktopPanels(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    KillStudioSystemDesktop::Panels panels;
    // The panels live on the heap: a panel is its owner window's child, and goes with it if that window
    // is destroyed while the panel is open.
    panels.chooseSaveLocation = [owner](const FileRequest& request) {
        auto* dialog = new QFileDialog(owner.data());
        applyRequest(*dialog, request);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(QString::fromStdString(request.proposedName));
        return chosenPath(dialog);
    };
    panels.chooseOpenLocation = [owner](const FileRequest& request) {
        if (request.allowsFolders) {
            auto* dialog = new FileOrFolderDialog(owner.data());
            applyRequest(*dialog, request);
            return chosenPath(dialog);
        }
        auto* dialog = new QFileDialog(owner.data());
        applyRequest(*dialog, request);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        return chosenPath(dialog);
    };
    panels.copyText = [](const std::string& text) {
        if (auto* clipboard = QApplication::clipboard()) {
            clipboard->setText(QString::fromStdString(text));
        }
    };
    return panels;
}

} // namespace zorv::app
