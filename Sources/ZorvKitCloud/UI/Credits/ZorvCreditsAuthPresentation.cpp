/*
 * Decides what the sign-in block shows, as a pure function of the store's sign-in fields, the
 * block's open rows and typed code, and the language. make fills every title whether or not its
 * row is visible, and separate flags and optionals say which parts appear, so the widget needs no
 * sign-in logic of its own.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthPresentation.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsViewCommon.hpp"

namespace zorv {

namespace {

// Connection codes the account site hands out begin with this.
constexpr std::string_view connectionCodePrefix = "vtk_";

} // namespace

// With the reconnect options closed too, a signed-in block shrinks back to its Switch Account row.
void ZorvCreditsAuthUIState::manualTokenSaved() {
    manualTokenInput.clear();
    showManualToken = false;
    showOtherOptions = false;
    showReconnectOptions = false;
}

ZorvCreditsAuthModel ZorvCreditsAuthModel::make(const ZorvCreditsAuthInputs& store, const ZorvCreditsAuthUIState& state,
                                                ZorvLanguage language) {
    auto t = [language](std::string_view en, std::string_view tr) {
        return ZorvCreditsViewCommon::text(en, tr, language);
    };
    ZorvCreditsAuthModel model;
    model.showsSwitchAccount = store.isSignedIn;
    model.switchAccountTitle = t("Switch Account", "Hesap Değiştir");
    model.switchAccountExpanded = state.showReconnectOptions;
    // Signed out, the controls show whatever the reconnect flag says; signed in, only while it is
    // set.
    model.showsControls = !store.isSignedIn || state.showReconnectOptions;

    const bool devicePending = store.pendingDeviceSignIn.has_value();
    model.browserTitle = t("Sign In via Browser ↗", "Tarayıcı Üzerinden Giriş Yap ↗");
    model.browserEnabled = !store.isSigningIn;
    // A device sign-in also counts as signing in, so the browser button is disabled then too, but
    // its spinner is kept for a sign-in that the button itself stands for.
    model.browserShowsSpinner = store.isSigningIn && !devicePending;

    model.showsWaitingRow = store.isSigningIn;
    model.waitingText = devicePending
                            ? t("Waiting for device approval in browser…", "Tarayıcıda cihaz onayı bekleniyor…")
                            : t("Complete sign-in in your browser…", "Tarayıcıda oturum açmayı tamamlayın…");
    // During a device sign-in the waiting row offers no page of its own, since the device row
    // below carries the link. Otherwise the link appears only if the pending address passes
    // isPrivateTransport; if not, the row still shows, with just its text and Cancel.
    if (!devicePending) {
        if (store.pendingConnectURL && store.pendingConnectURL->isPrivateTransport()) {
            model.openBrowserURL = store.pendingConnectURL;
        }
    }
    model.openBrowserTitle = t("Open Browser ↗", "Tarayıcıda Aç ↗");
    model.cancelTitle = t("Cancel", "İptal");

    // Without a pending device sign-in both optionals stay empty, and the block leaves out the
    // code panel.
    if (devicePending) {
        const auto& device = *store.pendingDeviceSignIn;
        model.deviceUserCode = device.userCode;
        model.deviceOpenURL = device.verificationPage();
    }
    model.copyTitle = state.copiedCode ? t("Copied", "Kopyalandı") : t("Copy", "Kopyala");
    model.deviceOpenTitle = t("Open ↗", "Aç ↗");

    model.otherOptionsTitle =
        t("Other sign-in options (Device Code, Connection Code)", "Diğer giriş yöntemleri (Cihaz Kodu, Bağlantı Kodu)");
    model.otherOptionsExpanded = state.showOtherOptions;
    model.deviceOptionTitle = t("Device Code", "Cihaz Koduyla Bağlan");
    model.deviceOptionEnabled = !store.isSigningIn;
    model.connectionOptionTitle = t("Connection Code", "Bağlantı Kodu Gir");
    model.connectionOptionActive = state.showManualToken;

    // Both flags are needed. Closing the other options leaves showManualToken set, so opening them
    // again brings the code row back with its text.
    model.showsManualTokenRow = state.showOtherOptions && state.showManualToken;
    const std::string host(ZorvCreditsViewCommon::portalHostName());
    const std::string prefix(connectionCodePrefix);
    model.manualTokenPlaceholder = t("Paste the connection code from " + host + " (" + prefix + "…)…",
                                     host + " adresindeki bağlantı kodunu yapıştırın (" + prefix + "…)…");
    model.saveTitle = t("Save", "Kaydet");
    // Judged on a trimmed copy: a field holding only spaces keeps Save disabled, while the typed
    // text itself is left unchanged.
    model.saveEnabled = !text::trimmed(state.manualTokenInput).empty();
    return model;
}

} // namespace zorv
