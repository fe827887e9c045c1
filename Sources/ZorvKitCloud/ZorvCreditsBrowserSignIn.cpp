// The one-click browser sign-in of ZorvCreditsAccountManager: a proof-key challenge, the account
// site's connect page and a one-shot loopback listener for the browser's callback.
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"
#include "ZorvKitCloud/ZorvPKCECrypto.hpp"

#include <future>

namespace zorv {

namespace {

std::string randomValue(std::size_t byteCount) {
    auto value = ZorvPKCECrypto::randomBase64URL(byteCount);
    if (!value) {
        throw ZorvCreditsError::signInFailed(zorvText("Could not get secure random bytes for the sign-in.",
                                                      "Oturum açma için güvenli rastgele baytlar alınamadı."));
    }
    return *value;
}

std::string trimmedSlashes(std::string_view text) {
    while (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

} // namespace

std::string ZorvCreditsAccountManager::startOneClickSignIn(std::string_view portalBase, double timeoutSeconds,
                                                           bool openBrowser, bool syncSharedStore,
                                                           const std::function<void(const ZorvURL&)>& onConnectURLReady,
                                                           std::shared_ptr<ZorvLoopbackCancelSignal> cancelSignal) {
    const std::string verifier = randomValue(32);
    const std::string challenge = ZorvPKCECrypto::sha256Base64URL(verifier);
    const std::string state = randomValue(16);

    auto page = ZorvURL::parse(trimmedSlashes(portalBase) + "/baglan");
    if (!page) {
        throw ZorvCreditsError::invalidGatewayURL();
    }
    // The page receives the proof-key challenge and the gateway the code: both only over a private
    // transport, checked before the browser is asked to do anything.
    requirePrivateTransport(*page);
    requirePrivateTransport(endpoint("/v1/connect/token"));
    if (!cancelSignal) {
        cancelSignal = std::make_shared<ZorvLoopbackCancelSignal>();
    }
    const ZorvLanguage language = ZorvLanguage::current();
    ZorvLoopbackHTTP::CallbackServer listener(state, language);
    const ZorvURL connectURL = page->withQueryItems({
        {"redirect_uri", "http://127.0.0.1:" + std::to_string(listener.port())},
        {"code_challenge", challenge},
        {"code_challenge_method", "S256"},
        {"state", state},
        {"client", currentAppHeader()},
    });
    if (onConnectURLReady) {
        onConnectURLReady(connectURL);
    }
    if (openBrowser) {
        openInBrowser(connectURL);
    }

    const std::string code = listener.waitForCode(timeoutSeconds, *cancelSignal);
    std::string token;
    try {
        token = redeemConnectCode(code, verifier);
    } catch (...) {
        listener.answer(ZorvLoopbackHTTP::Page::codeRefused);
        throw;
    }
    listener.answer(ZorvLoopbackHTTP::Page::connected);
    if (syncSharedStore) {
        syncSharedStoreNow();
    }
    return token;
}

void ZorvCreditsAccountManager::syncSharedStoreNow() {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    auto store = ZorvCreditsAccountStore::shared();
    store->executor().onMain([store, done] { store->refresh([done] { done->set_value(); }); });
    // The store's line of work may be busy; the browser is not kept waiting for long.
    finished.wait_for(std::chrono::seconds(30));
}

} // namespace zorv
