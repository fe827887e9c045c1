#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

class ZorvCreditsAccountStore;

// What the credits store tells the header pill and the wallet popover.
struct ZorvCreditsAccountInputs {
    bool isSignedIn = false;
    std::optional<ZorvCreditAccountProfile> profile;
    bool isRefreshing = false;
    std::optional<std::string> lastError;
    ZorvCreditsHealthStatus health = ZorvCreditsHealthStatus::disconnected;
    std::string currentAppName;
    std::optional<ZorvAppBudgetStatus> currentAppBudget;
    std::vector<ZorvBudgetWarning> budgetWarnings;

    static ZorvCreditsAccountInputs of(const ZorvCreditsAccountStore& store);

    // Signed in with a profile loaded: the views then show the account.
    bool showsAccount() const { return isSignedIn && profile.has_value(); }
    // Present and not empty.
    std::optional<std::string> bannerText() const;
    // Everything above in one text: equal fingerprints show the same account, so a view redraws only
    // when its fingerprint changed.
    std::string fingerprint() const;
};

// The header pill: health dot, balance or "Credits", an attention triangle, and its help text.
struct ZorvCreditsPillModel {
    std::string label;
    std::string tooltip;
    ZorvColor dotColour;
    ZorvColor borderColour;
    std::optional<ZorvColor> triangleColour; // none: no triangle

    static ZorvCreditsPillModel make(const ZorvCreditsAccountInputs& store, ZorvLanguage language);
    // The invitation to connect, naming the account site.
    static std::string invitation(ZorvLanguage language);
};

// The wallet popover's texts.
struct ZorvCreditsWalletModel {
    bool showsAccount = false;
    ZorvColor dotColour;
    std::string title;
    std::string refreshTooltip;
    std::string balanceText;
    std::string dollarText;
    std::optional<std::string> email;    // present and not empty
    std::optional<std::string> heldText; // only with at least 1 micro held
    std::string invitation;
    std::optional<std::string> banner;

    static ZorvCreditsWalletModel make(const ZorvCreditsAccountInputs& store, ZorvLanguage language);
};

} // namespace zorv
