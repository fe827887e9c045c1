/*
 * Turns the credits store's state into plain values that the views can draw without asking the
 * store again. ZorvCreditsAccountInputs::of takes a snapshot, and the two make functions derive
 * the pill's and the wallet's texts and colours from it. Both show account figures only when the
 * snapshot is signed in and has a profile; otherwise they offer texts that invite the user to
 * connect.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsPillPresentation.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

namespace zorv {

ZorvCreditsAccountInputs ZorvCreditsAccountInputs::of(const ZorvCreditsAccountStore& store) {
    // Filled by position: the order here must match the order of the fields in the struct.
    return {store.isSignedIn(),   store.profile(),        store.isRefreshing(),     store.lastError(),
            store.healthStatus(), store.currentAppName(), store.currentAppBudget(), store.budgetWarnings()};
}

std::optional<std::string> ZorvCreditsAccountInputs::bannerText() const {
    if (lastError && !lastError->empty()) {
        return lastError;
    }
    return std::nullopt;
}

// A missing profile or budget leaves its key out, which keeps it apart from one with default
// values. No error and an empty error give the same text, as neither yields a banner.
std::string ZorvCreditsAccountInputs::fingerprint() const {
    nlohmann::json all = {{"signedIn", isSignedIn},          {"refreshing", isRefreshing},
                          {"error", lastError.value_or("")}, {"health", static_cast<int>(health)},
                          {"app", currentAppName},           {"warnings", budgetWarnings}};
    if (profile) {
        all["profile"] = *profile;
    }
    if (currentAppBudget) {
        all["budget"] = *currentAppBudget;
    }
    // Compact output. Text that is not valid UTF-8 gets replacement characters here; the default
    // handler would throw.
    return all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string ZorvCreditsPillModel::invitation(ZorvLanguage language) {
    const std::string host(ZorvCreditsViewCommon::portalHostName());
    return ZorvCreditsViewCommon::text("Connect your shared Vantorel Credits wallet at " + host + ".",
                                       "Ortak Vantorel Kredi cüzdanınızı " + host + " üzerinden bağlayın.", language);
}

ZorvCreditsPillModel ZorvCreditsPillModel::make(const ZorvCreditsAccountInputs& store, ZorvLanguage language) {
    ZorvCreditsPillModel model;
    model.dotColour = ZorvCreditsViewCommon::healthColour(store.health);
    switch (store.health) {
    case ZorvCreditsHealthStatus::warning:
        model.borderColour = ZorvGlassTokens::warning.withOpacity(0.55);
        break;
    case ZorvCreditsHealthStatus::critical:
        model.borderColour = ZorvGlassTokens::danger.withOpacity(0.65);
        break;
    // Healthy and disconnected accounts keep the quiet border.
    default:
        model.borderColour = ZorvGlassTokens::borderSubtle;
    }
    if (store.showsAccount()) {
        const auto& profile = *store.profile;
        const std::string amount =
            ZorvCreditsViewCommon::creditsText(profile.availableMicros, profile.creditUnitMicros, language);
        model.label = amount;
        // Without an email the tooltip names the portal host, so the part after the dot is not
        // left empty.
        model.tooltip =
            amount + " · " +
            (profile.email && !profile.email->empty() ? *profile.email
                                                      : std::string(ZorvCreditsViewCommon::portalHostName()));
        if (!store.budgetWarnings.empty()) {
            // Only the first of the warnings goes into the tooltip.
            model.tooltip += " — " + store.budgetWarnings.front().message;
        }
    } else {
        model.label = ZorvCreditsViewCommon::text("Credits", "Kredi", language);
        model.tooltip = invitation(language);
    }
    // The triangle can appear next to a healthy dot: a low balance or a budget warning is enough,
    // and it then takes the warning colour. It needs a signed-in user but no loaded profile, so a
    // critical health can show it beside the plain "Credits" label.
    const bool attention = (store.profile && store.profile->lowBalance) || !store.budgetWarnings.empty() ||
                           store.health == ZorvCreditsHealthStatus::warning ||
                           store.health == ZorvCreditsHealthStatus::critical;
    if (store.isSignedIn && attention) {
        model.triangleColour =
            store.health == ZorvCreditsHealthStatus::critical ? ZorvGlassTokens::danger : ZorvGlassTokens::warning;
    }
    return model;
}

ZorvCreditsWalletModel ZorvCreditsWalletModel::make(const ZorvCreditsAccountInputs& store, ZorvLanguage language) {
    auto t = [language](std::string_view en, std::string_view tr) {
        return ZorvCreditsViewCommon::text(en, tr, language);
    };
    ZorvCreditsWalletModel model;
    model.showsAccount = store.showsAccount();
    model.dotColour = ZorvCreditsViewCommon::healthColour(store.health);
    model.title = t("Vantorel Credits", "Vantorel Kredisi");
    model.refreshTooltip = t("Refresh", "Yenile");
    // Without an account these fields stay empty. With 2,500,000 micros and a unit of 10,000,
    // balanceText shows 250 credits and dollarText 2.50.
    if (model.showsAccount) {
        const auto& profile = *store.profile;
        model.balanceText =
            ZorvCreditsViewCommon::creditsText(profile.availableMicros, profile.creditUnitMicros, language);
        model.dollarText = ZorvCreditsViewCommon::dollarText(profile.availableMicros);
        if (profile.email && !profile.email->empty()) {
            model.email = profile.email;
        }
        if (profile.heldMicros >= 1) {
            model.heldText =
                "· " + t("Held", "Bloke") + ": " +
                ZorvCreditsViewCommon::creditsNumber(profile.heldMicros, profile.creditUnitMicros, language);
        }
    }
    const std::string host(ZorvCreditsViewCommon::portalHostName());
    // Filled with or without an account; the popover shows it only without one.
    model.invitation = t("Connect your account at " + host +
                             " once to share Vantorel AI credits and per-app spending limits across all Vantorel apps.",
                         "Vantorel AI kredilerini ve uygulama başına harcama limitlerini tüm Vantorel uygulamalarında "
                         "paylaşmak için hesabınızı bir kez " +
                             host + " üzerinden bağlayın.");
    model.banner = store.bannerText();
    return model;
}

} // namespace zorv
