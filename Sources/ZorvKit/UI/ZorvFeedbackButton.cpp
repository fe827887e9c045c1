/*
 * Builds a small widget around one control, either an icon capsule or a labelled button, and turns
 * its click into a request to open the feedback page. The constructor stores the app's details,
 * picks the control by style and connects it to press(), which passes the stored values to
 * opener_. Texts are looked up while the control is built, so the language given to the
 * constructor is the one shown for the widget's lifetime.
 */
#include "ZorvKit/UI/ZorvFeedbackButton.hpp"

#include "ZorvKit/Design/ZorvButton.hpp"
#include "ZorvKit/Design/ZorvFont.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/UI/ZorvCapsuleLabel.hpp"

#include <QHBoxLayout>

namespace zorv {

namespace {
constexpr std::string_view feedbackSymbol = "bubble.left.and.exclamationmark.bubble.right";
}

ZorvFeedbackButton::ZorvFeedbackButton(std::string appName, ZorvAppVersion version, ZorvFeedbackKind kind,
                                       ZorvLanguage language, ZorvFeedbackButtonStyle style,
                                       std::optional<std::string> baseURL, QWidget* parent)
    : QWidget(parent), appName_(std::move(appName)), version_(std::move(version)), kind_(kind), language_(language),
      baseURL_(std::move(baseURL)),
      opener_([](const std::string& name, const ZorvAppVersion& v, ZorvFeedbackKind k, ZorvLanguage l,
                 const std::optional<std::string>& base) { ZorvFeedbackService::openInBrowser(name, v, k, l, base); }) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString help = QString::fromStdString(helpText(language));
    if (style == ZorvFeedbackButtonStyle::compactIcon) {
        ZorvCapsuleLook look;
        look.symbol = std::string(feedbackSymbol);
        look.symbolSize = 10;
        look.textColour = ZorvGlassTokens::textSecondary;
        look.fill = ZorvGlassTokens::surface2;
        look.border = ZorvGlassTokens::borderSubtle;
        look.horizontalPadding = 6.5;
        look.verticalPadding = 3;
        auto* icon = new ZorvCapsuleLabel(QString(), look);
        icon->setClickable(true);
        // The capsule is created with an empty text, so this name is what assistive tools can read
        // out for it.
        icon->setAccessibleName(help);
        connect(icon, &ZorvCapsuleLabel::clicked, this, &ZorvFeedbackButton::press);
        control_ = icon;
    } else {
        auto* button = new ZorvButton(QString::fromStdString(pillTitle(language)), ZorvGlassButtonStyle{false});
        button->setSymbol(std::string(feedbackSymbol));
        connect(button, &QAbstractButton::clicked, this, &ZorvFeedbackButton::press);
        control_ = button;
    }
    // Both branches have set control_ by now, so the tooltip and the layout need no case of their
    // own.
    control_->setToolTip(help);
    layout->addWidget(control_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

std::string ZorvFeedbackButton::helpText(ZorvLanguage language) {
    return zorvText("Listening to you — Report a bug or share an idea",
                    "Sizi dinliyoruz — Hata bildir veya fikir paylaş", {}, language);
}

std::string ZorvFeedbackButton::pillTitle(ZorvLanguage language) {
    return zorvText("Send Feedback & Ideas", "Geri Bildirim & Fikir Gönder", {}, language);
}

// Both controls end up here, and it can also be called directly. An empty opener, which setOpener
// accepts, makes a press do nothing; calling an empty std::function would throw
// std::bad_function_call.
void ZorvFeedbackButton::press() {
    if (opener_) {
        opener_(appName_, version_, kind_, language_, baseURL_);
    }
}

} // namespace zorv
