#pragma once

#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/UI/ZorvFeedbackSheetState.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVBoxLayout;
class QLineEdit;
class QPlainTextEdit;

namespace zorv {

class ZorvButton;

// The in-app feedback composer: kind, contact, title and details, up to five screenshots from the
// clipboard or from disk, sent to the maker's feedback service; after an accepted upload, the
// service's receipt with its reference code.
class ZorvFeedbackSheet : public QWidget {
    Q_OBJECT
public:
    // The image on the clipboard as a PNG screenshot; none without one.
    using ClipboardReader = std::function<std::optional<ZorvFeedbackScreenshot>()>;
    // The files the user chose in an open panel; empty when cancelled.
    using FilePicker = std::function<std::vector<std::filesystem::path>(QWidget* parent)>;

    ZorvFeedbackSheet(std::string appName, ZorvAppVersion version, ZorvProductPalette palette, ZorvLanguage language,
                      std::optional<std::string> baseURL, std::function<void()> onClose, QWidget* parent = nullptr);

    const ZorvFeedbackSheetState& uiState() const { return state_; }
    ZorvFeedbackSheetState& uiState() { return state_; }
    void setClipboardReader(ClipboardReader reader) { readClipboard_ = std::move(reader); }
    void setFilePicker(FilePicker picker) { pickFiles_ = std::move(picker); }

    void pasteFromClipboard();
    void pickScreenshotsFromDisk();
    void submitFeedback();
    void sendAnother();
    void openInBrowser();
    // Draws the sheet again from its state (after the state was changed from outside).
    void rebuild();

    // The image on the system clipboard, through QClipboard.
    static std::optional<ZorvFeedbackScreenshot> clipboardScreenshot();

signals:
    // The upload ended, with a receipt or an error in the banner.
    void submitFinished();

private:
    QWidget* makeHeader();
    QWidget* makeForm();
    QWidget* makeKindCard();
    QWidget* makeFieldsCard();
    QWidget* makeScreenshotsCard();
    QWidget* makeErrorBanner();
    QWidget* makeFooter();
    QWidget* makeReceiptCard();

    std::string appName_;
    ZorvAppVersion version_;
    ZorvProductPalette palette_;
    ZorvLanguage language_;
    std::optional<std::string> baseURL_;
    std::function<void()> onClose_;
    ZorvFeedbackSheetState state_;
    ClipboardReader readClipboard_;
    FilePicker pickFiles_;
    QVBoxLayout* body_ = nullptr;
    QWidget* content_ = nullptr;
};

} // namespace zorv
