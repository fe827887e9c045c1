/*
 * Maps feedback kinds to their upload names, symbols and titles, and formats a screenshot's size.
 * The upload names are fixed identifiers that do not follow the language, while titles go through
 * the translation lookup.
 */
#include "ZorvKit/System/ZorvFeedbackRecords.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {

namespace {

// Stands in the order of the enumerators, with "new_app" third like newApp. Both directions of the
// conversion use this table, so a new kind must be added at the same position in both.
constexpr std::array<std::string_view, 4> kindNames{"bug", "feature", "new_app", "general"};

} // namespace

std::string_view rawValue(ZorvFeedbackKind kind) {
    return rawValueIn(kindNames, kind);
}

bool fromRawValue(std::string_view text, ZorvFeedbackKind& out) {
    return fromRawValueIn(kindNames, text, out);
}

std::string_view symbolName(ZorvFeedbackKind kind) {
    switch (kind) {
    case ZorvFeedbackKind::bug:
        return "ladybug.fill";
    case ZorvFeedbackKind::feature:
        return "sparkles";
    case ZorvFeedbackKind::newApp:
        return "lightbulb.fill";
    case ZorvFeedbackKind::general:
        return "bubble.left.and.bubble.right.fill";
    }
    return "";
}

std::string title(ZorvFeedbackKind kind, ZorvLanguage language) {
    switch (kind) {
    case ZorvFeedbackKind::bug:
        // The key is empty, so overrides and packs find these titles by their English text;
        // rewording it detaches existing translations.
        return zorvText("Bug Report", "Hata Bildirimi", {}, language);
    case ZorvFeedbackKind::feature:
        return zorvText("Feature & Improvement", "Özellik & İyileştirme", {}, language);
    case ZorvFeedbackKind::newApp:
        return zorvText("New App Idea", "Yeni Program Fikri", {}, language);
    case ZorvFeedbackKind::general:
        return zorvText("General Feedback", "Genel Görüş", {}, language);
    }
    return {};
}

std::string ZorvFeedbackScreenshot::formattedSize() const {
    return ZorvByteFormatter::format(static_cast<std::int64_t>(data.size()));
}

} // namespace zorv
