/*
 * Holds a feedback form's data and moves it between composing, uploading and done. Pictures come
 * from the clipboard or from picked files, and both ways check the same count and size limits
 * before adding to `screenshots`. `beginSubmit` hands out a copy of the form, and the caller then
 * reports back through `finishSubmit` or `failSubmit`. The phase is not stored but worked out from
 * `receipt` and `isSubmitting`.
 */
#include "ZorvKit/UI/ZorvFeedbackSheetState.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvFeedbackError.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zorv {

namespace {

// Whole megabytes for the error texts, by integer division: a limit of 5,242,880 bytes would read
// as 5.
constexpr std::int64_t maxMegabytes = ZorvFeedbackService::maxScreenshotBytes / (1024 * 1024);

// An empty file gives an empty string, not nullopt, so the caller has to test for both.
std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return data;
}

} // namespace

ZorvFeedbackSheetState::Phase ZorvFeedbackSheetState::phase() const {
    // The receipt is tested first, so a form that has one counts as done whatever `isSubmitting`
    // says.
    if (receipt) {
        return Phase::done;
    }
    return isSubmitting ? Phase::uploading : Phase::composing;
}

void ZorvFeedbackSheetState::pasteFromClipboard(
    const std::function<std::optional<ZorvFeedbackScreenshot>()>& readClipboard, ZorvLanguage language) {
    errorMessage.reset();
    if (static_cast<int>(screenshots.size()) >= ZorvFeedbackService::maxScreenshots) {
        errorMessage = ZorvFeedbackError::tooManyScreenshots(ZorvFeedbackService::maxScreenshots).errorDescription();
        return;
    }
    const auto image = readClipboard ? readClipboard() : std::nullopt;
    if (!image) {
        statusHint = zorvText("No image found on the clipboard right now. Take a screenshot first, then click Paste.",
                              "Panoda görsel bulunamadı. Önce ekran görüntüsü alıp ardından Panodan Yapıştır'a "
                              "tıklayın.",
                              {}, language);
        return;
    }
    if (static_cast<std::int64_t>(image->data.size()) > ZorvFeedbackService::maxScreenshotBytes) {
        errorMessage = ZorvFeedbackError::screenshotTooLarge(maxMegabytes).errorDescription();
        return;
    }
    screenshots.push_back(*image);
    statusHint = zorvText("Screenshot pasted from clipboard.", "Panodaki ekran görüntüsü eklendi.", {}, language);
}

void ZorvFeedbackSheetState::addPickedFiles(const std::vector<std::filesystem::path>& files) {
    errorMessage.reset();
    for (const auto& file : files) {
        // Checked again before each file, because every accepted one uses up a place. With one
        // place left and three good files, the first is attached and the second ends the loop with
        // the error.
        if (static_cast<int>(screenshots.size()) >= ZorvFeedbackService::maxScreenshots) {
            errorMessage =
                ZorvFeedbackError::tooManyScreenshots(ZorvFeedbackService::maxScreenshots).errorDescription();
            return;
        }
        auto data = readWhole(file);
        if (!data || data->empty()) {
            continue;
        }
        if (static_cast<std::int64_t>(data->size()) > ZorvFeedbackService::maxScreenshotBytes) {
            const std::string mb = std::to_string(maxMegabytes);
            errorMessage = zorvText("Each screenshot must be smaller than " + mb + " MB.",
                                    "Her ekran görüntüsü en fazla " + mb + " MB olabilir.");
            // The loop goes on after an oversized file, so smaller ones behind it are still
            // attached while the error stays set.
            continue;
        }
        // The fresh id lets `removeScreenshot` tell apart two copies of the same file.
        screenshots.push_back({ZorvUUID::random(), file.filename().string(), mimeTypeFor(file), std::move(*data)});
    }
}

void ZorvFeedbackSheetState::removeScreenshot(const ZorvUUID& id) {
    std::erase_if(screenshots, [&](const ZorvFeedbackScreenshot& shot) { return shot.id == id; });
}

ZorvFeedbackSheetState::Submission ZorvFeedbackSheetState::beginSubmit() {
    errorMessage.reset();
    isSubmitting = true;
    // Copied by value, so editing the form during the upload does not change what is sent.
    return {kind, email, senderName, subject, message, screenshots};
}

void ZorvFeedbackSheetState::finishSubmit(const ZorvFeedbackReceipt& value) {
    isSubmitting = false;
    receipt = value;
}

// The form's fields stay as they are, so the user can send the same note again.
void ZorvFeedbackSheetState::failSubmit(const std::string& description) {
    isSubmitting = false;
    errorMessage = description;
}

void ZorvFeedbackSheetState::sendAnother() {
    // Without this `phase` would go on answering done.
    receipt.reset();
    subject.clear();
    message.clear();
    screenshots.clear();
    errorMessage.reset();
}

std::string ZorvFeedbackSheetState::mimeTypeFor(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty()) {
        // Drops the leading dot that `extension()` includes: "shot.JPG" gives ".JPG", then "JPG",
        // and "jpg" after the lowering below.
        extension.erase(0, 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "jpg" || extension == "jpeg") {
        return "image/jpeg";
    }
    if (extension == "webp") {
        return "image/webp";
    }
    if (extension == "gif") {
        return "image/gif";
    }
    return "image/png";
}

} // namespace zorv
