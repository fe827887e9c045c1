#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

// What a piece of feedback is about. The raw value is what the feedback page and the upload send;
// it is also the kind's identity.
enum class ZorvFeedbackKind { bug, feature, newApp, general };

inline constexpr std::array<ZorvFeedbackKind, 4> allFeedbackKinds{ZorvFeedbackKind::bug, ZorvFeedbackKind::feature,
                                                                  ZorvFeedbackKind::newApp, ZorvFeedbackKind::general};

std::string_view rawValue(ZorvFeedbackKind kind);
bool fromRawValue(std::string_view text, ZorvFeedbackKind& out);

// The name of the symbol image shown beside the kind.
std::string_view symbolName(ZorvFeedbackKind kind);

// The kind's title in `language`.
std::string title(ZorvFeedbackKind kind, ZorvLanguage language);

// One image to upload with the feedback.
struct ZorvFeedbackScreenshot {
    ZorvUUID id;
    std::string filename;
    std::string mimeType;
    std::string data; // the image bytes

    // The size of `data` as a short byte-count text.
    std::string formattedSize() const;

    bool operator==(const ZorvFeedbackScreenshot&) const = default;
};

// What the feedback service answered to an accepted upload.
struct ZorvFeedbackReceipt {
    std::string referenceCode;
    std::int64_t attachmentsCount = 0;
    std::string message; // ready to show

    bool operator==(const ZorvFeedbackReceipt&) const = default;
};

} // namespace zorv
