/*
 * Pins how the sign-in panel decides what to show. ZorvCreditsAuthModel::make combines a snapshot
 * of the store (signed in, sign-in running, pending device code, published connect page) with the
 * panel's own open and closed rows, and returns flags, texts and the addresses offered for
 * opening. make keeps nothing between calls, so each situation is tested by calling it again after
 * changing one of the inputs.
 */
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthPresentation.hpp"

#include <gtest/gtest.h>

using namespace zorv;

namespace {

// Takes the complete address first, although the struct holds the plain one before it. Both are
// strings, so a swap would compile and silently test the wrong fallback.
ZorvDeviceSignInStart device(std::string complete, std::string plain) {
    return {"dc", "ABCD-1234", std::move(plain), std::move(complete), 600, 5};
}

} // namespace

TEST(ZorvCreditsAuthModel, SituationsOfTheStore) {
    ZorvCreditsAuthUIState closed;
    // Signed in with the disclosure closed: one row.
    auto model = ZorvCreditsAuthModel::make({true, false, {}, {}}, closed, ZorvLanguage::en);
    EXPECT_TRUE(model.showsSwitchAccount);
    EXPECT_FALSE(model.switchAccountExpanded);
    EXPECT_FALSE(model.showsControls);
    // When signed in, the controls stay hidden until this disclosure is opened; signed out they
    // show without it.
    ZorvCreditsAuthUIState reconnect;
    reconnect.showReconnectOptions = true;
    EXPECT_TRUE(ZorvCreditsAuthModel::make({true, false, {}, {}}, reconnect, ZorvLanguage::en).showsControls);

    // Signed out and idle.
    model = ZorvCreditsAuthModel::make({}, closed, ZorvLanguage::en);
    EXPECT_FALSE(model.showsSwitchAccount);
    EXPECT_TRUE(model.showsControls);
    EXPECT_TRUE(model.browserEnabled);
    EXPECT_FALSE(model.browserShowsSpinner);
    EXPECT_FALSE(model.showsWaitingRow);
    EXPECT_FALSE(model.deviceUserCode);

    // Browser sign-in running, its page published.
    const auto page = ZorvURL::parse("https://vantorel.com/connect?x=1");
    model = ZorvCreditsAuthModel::make({false, true, {}, page}, closed, ZorvLanguage::en);
    // A running sign-in disables both ways of starting another, the browser button and the device
    // option.
    EXPECT_FALSE(model.browserEnabled);
    EXPECT_TRUE(model.browserShowsSpinner);
    EXPECT_EQ(model.waitingText, "Complete sign-in in your browser…");
    EXPECT_EQ(model.openBrowserURL, page);
    EXPECT_FALSE(model.deviceOptionEnabled);
    // A connect page on plain http elsewhere gets no "Open Browser ↗".
    model = ZorvCreditsAuthModel::make({false, true, {}, ZorvURL::parse("http://vantorel.example/connect")}, closed,
                                       ZorvLanguage::en);
    EXPECT_FALSE(model.openBrowserURL);

    // Device code pending: no "Open Browser" even with a connect page still published.
    model = ZorvCreditsAuthModel::make({false, true, device("https://v.example/d?c=1", "https://v.example/d"), page},
                                       closed, ZorvLanguage::tr);
    EXPECT_FALSE(model.browserShowsSpinner);
    EXPECT_FALSE(model.openBrowserURL);
    EXPECT_EQ(model.waitingText, "Tarayıcıda cihaz onayı bekleniyor…");
    EXPECT_EQ(model.deviceUserCode, "ABCD-1234");
    EXPECT_EQ(model.deviceOpenURL->string(), "https://v.example/d?c=1");
    EXPECT_EQ(model.copyTitle, "Kopyala");
}

TEST(ZorvCreditsAuthModel, DeviceOpenAddressFallsBackAndDisappears) {
    const ZorvCreditsAuthUIState state;
    struct Case {
        std::string complete;
        std::string plain;
        std::optional<std::string> opened;
    };
    for (const auto& c : std::vector<Case>{{"https://a.example/x", "https://b.example", "https://a.example/x"},
                                           {"", "https://b.example", "https://b.example"},
                                           {"not a url", "https://b.example", "https://b.example"},
                                           {"", "nope", std::nullopt},
                                           // Only https, or http to this machine, is offered for opening.
                                           {"http://a.example/x", "https://b.example", "https://b.example"},
                                           {"http://127.0.0.1:8/d", "", "http://127.0.0.1:8/d"},
                                           {"file:///etc/passwd", "javascript:alert(1)", std::nullopt}}) {
        const auto model =
            ZorvCreditsAuthModel::make({false, true, device(c.complete, c.plain), {}}, state, ZorvLanguage::en);
        // Compares as optional text, so an absent address and a wrong one both show up clearly in
        // a failure.
        EXPECT_EQ(model.deviceOpenURL ? std::optional(model.deviceOpenURL->string()) : std::nullopt, c.opened)
            << c.complete;
    }
}

TEST(ZorvCreditsAuthModel, ConnectionCodeRowAndSave) {
    ZorvCreditsAuthUIState state;
    // The code row sits inside the other options, so both flags are set to bring it up.
    state.showOtherOptions = true;
    state.showManualToken = true;
    state.manualTokenInput = "   ";
    auto model = ZorvCreditsAuthModel::make({}, state, ZorvLanguage::en);
    EXPECT_TRUE(model.showsManualTokenRow);
    EXPECT_TRUE(model.connectionOptionActive);
    // Spaces alone count as no code. The row stays open, just without a usable save.
    EXPECT_FALSE(model.saveEnabled);
    EXPECT_NE(model.manualTokenPlaceholder.find("vantorel.com"), std::string::npos);
    // Surrounding spaces and a line break, as left by pasting, do not stop the save.
    state.manualTokenInput = "  vtk_abc \n";
    EXPECT_TRUE(ZorvCreditsAuthModel::make({}, state, ZorvLanguage::en).saveEnabled);
    // The connection-code option and the toggle stay usable while a sign-in runs.
    model = ZorvCreditsAuthModel::make({false, true, {}, {}}, state, ZorvLanguage::en);
    EXPECT_TRUE(model.showsManualTokenRow);
    EXPECT_FALSE(model.deviceOptionEnabled);

    state.showReconnectOptions = true;
    state.copiedCode = true;
    // Saving empties the input and closes all three disclosures, but leaves copiedCode alone
    // because it belongs to the device code and not to this row.
    state.manualTokenSaved();
    EXPECT_EQ(state.manualTokenInput, "");
    EXPECT_FALSE(state.showManualToken || state.showOtherOptions || state.showReconnectOptions);
    EXPECT_TRUE(state.copiedCode);
    EXPECT_EQ(ZorvCreditsAuthModel::make({}, state, ZorvLanguage::en).copyTitle, "Copied");
}
