#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvFeedbackRecords.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

namespace zorv {

enum class ZorvFeedbackButtonStyle { compactIcon, labeledPill };

// The button that opens the maker's feedback page for the app in the browser: a small icon capsule
// for crowded headers, or a labelled glass pill.
class ZorvFeedbackButton : public QWidget {
    Q_OBJECT
public:
    // What a press does with the page's parameters; the feedback service's `openInBrowser` unless a
    // test installs another.
    using Opener = std::function<void(const std::string& appName, const ZorvAppVersion& version, ZorvFeedbackKind kind,
                                      ZorvLanguage language, const std::optional<std::string>& baseURL)>;

    ZorvFeedbackButton(std::string appName, ZorvAppVersion version, ZorvFeedbackKind kind, ZorvLanguage language,
                       ZorvFeedbackButtonStyle style, std::optional<std::string> baseURL, QWidget* parent = nullptr);

    static std::string helpText(ZorvLanguage language);
    static std::string pillTitle(ZorvLanguage language);

    void setOpener(Opener opener) { opener_ = std::move(opener); }
    QWidget* control() const { return control_; }
    void press();

private:
    std::string appName_;
    ZorvAppVersion version_;
    ZorvFeedbackKind kind_;
    ZorvLanguage language_;
    std::optional<std::string> baseURL_;
    Opener opener_;
    QWidget* control_ = nullptr;
};

} // namespace zorv
