#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvFeedbackRecords.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The feedback sheet's form and its three states (composing, uploading, done). Every action runs on
// the interface thread; the upload itself is the caller's, started from `beginSubmit`'s snapshot.
class ZorvFeedbackSheetState {
public:
    enum class Phase { composing, uploading, done };

    // What is sent: the form as it was when Send was pressed.
    struct Submission {
        ZorvFeedbackKind kind;
        std::string email;
        std::string senderName;
        std::string subject;
        std::string message;
        std::vector<ZorvFeedbackScreenshot> screenshots;
    };

    ZorvFeedbackKind kind = ZorvFeedbackKind::feature;
    std::string email;
    std::string senderName;
    std::string subject;
    std::string message;
    std::vector<ZorvFeedbackScreenshot> screenshots;
    bool isSubmitting = false;
    std::optional<std::string> errorMessage;
    std::optional<std::string> statusHint;
    std::optional<ZorvFeedbackReceipt> receipt;

    Phase phase() const;

    // The clipboard is read through `readClipboard` only when a screenshot may still be added.
    void pasteFromClipboard(const std::function<std::optional<ZorvFeedbackScreenshot>()>& readClipboard,
                            ZorvLanguage language);
    // Attaches the chosen files in order, skipping unreadable and empty ones and refusing those over
    // the size limit, up to the screenshot limit.
    void addPickedFiles(const std::vector<std::filesystem::path>& files);
    void removeScreenshot(const ZorvUUID& id);

    Submission beginSubmit();
    void finishSubmit(const ZorvFeedbackReceipt& receipt);
    void failSubmit(const std::string& description);
    // Back to the form for another note: the contact fields, the kind and the hint stay.
    void sendAnother();

    // The type of a picked image by its extension: jpeg, webp, gif, else png.
    static std::string mimeTypeFor(const std::filesystem::path& file);
};

} // namespace zorv
