#include "ZorvKillApp/Views/DesktopPanels.hpp"
#include "ZorvKillApp/Views/ScreenSupport/DialogKeyboard.hpp"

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

std::optional<std::filesystem::path> chosenPath(QFileDialog& dialog) {
    screen::DialogKeyboard::follow(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(dialog.selectedFiles().constFirst().toStdString());
}

} // namespace

KillStudioSystemDesktop::Panels qtDesktopPanels(QWidget* parent) {
    QPointer<QWidget> owner(parent);
    KillStudioSystemDesktop::Panels panels;
    panels.chooseSaveLocation = [owner](const FileRequest& request) {
        QFileDialog dialog(owner.data());
        applyRequest(dialog, request);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(QString::fromStdString(request.proposedName));
        return chosenPath(dialog);
    };
    panels.chooseOpenLocation = [owner](const FileRequest& request) {
        if (request.allowsFolders) {
            FileOrFolderDialog dialog(owner.data());
            applyRequest(dialog, request);
            return chosenPath(dialog);
        }
        QFileDialog dialog(owner.data());
        applyRequest(dialog, request);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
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
