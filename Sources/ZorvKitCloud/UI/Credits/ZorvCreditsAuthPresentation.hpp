#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include <optional>
#include <string>

namespace zorv {

// The sign-in block's own state: which options are open and the pasted connection code.
struct ZorvCreditsAuthUIState {
    bool showOtherOptions = false;
    bool showManualToken = false;
    std::string manualTokenInput;
    bool showReconnectOptions = false;
    bool copiedCode = false;

    // After the store took the pasted code: empty the field and close every open row.
    void manualTokenSaved();
};

// What the store tells the sign-in block.
struct ZorvCreditsAuthInputs {
    bool isSignedIn = false;
    bool isSigningIn = false;
    std::optional<ZorvDeviceSignInStart> pendingDeviceSignIn;
    std::optional<ZorvURL> pendingConnectURL;
};

// Everything the sign-in block shows, from the store's sign-in fields and the block's state.
struct ZorvCreditsAuthModel {
    // Signed in: the "Switch Account" row comes first and the controls only while it is open.
    bool showsSwitchAccount = false;
    std::string switchAccountTitle;
    bool switchAccountExpanded = false;
    bool showsControls = false;

    std::string browserTitle;
    bool browserEnabled = true;
    bool browserShowsSpinner = false;

    bool showsWaitingRow = false;
    std::string waitingText;
    std::optional<ZorvURL> openBrowserURL; // "Open Browser ↗" only with a browser sign-in's page
    std::string openBrowserTitle;
    std::string cancelTitle;

    std::optional<std::string> deviceUserCode;
    std::string copyTitle;
    std::optional<ZorvURL> deviceOpenURL;
    std::string deviceOpenTitle;

    std::string otherOptionsTitle;
    bool otherOptionsExpanded = false;
    std::string deviceOptionTitle;
    bool deviceOptionEnabled = true;
    std::string connectionOptionTitle;
    bool connectionOptionActive = false;

    bool showsManualTokenRow = false;
    std::string manualTokenPlaceholder;
    std::string saveTitle;
    bool saveEnabled = false;

    static ZorvCreditsAuthModel make(const ZorvCreditsAuthInputs& store, const ZorvCreditsAuthUIState& state,
                                     ZorvLanguage language);
};

} // namespace zorv
