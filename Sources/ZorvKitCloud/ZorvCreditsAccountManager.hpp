#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKitCloud/ZorvCreditsAddresses.hpp"
#include "ZorvKitCloud/ZorvCreditsError.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"
#include "ZorvKitCloud/ZorvLoopbackHTTP.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// The kit's one way to the maker's credits gateway: where the gateway is, how this app names itself
// to it, the account file that keeps the access token (shared by every app of the maker under this
// user), the gateway's account operations and the browser sign-in.
//
// Every operation blocks until it is done, so callers run them off the interface thread. The account
// file is only touched under `fileMutex_` and, across programs, under a lock file beside it; network
// exchanges run without either, so a token read never waits for a slow gateway.
//
// Nothing is sent to the gateway, and no page is opened, except over https or over plain http to this
// machine's loopback interface; any other address is refused before sending.
class ZorvCreditsAccountManager {
public:
    using Map = std::map<std::string, std::string>;
    // Opens an address in the user's browser without waiting for it.
    using BrowserOpener = std::function<void(const ZorvURL&)>;

    static constexpr std::string_view defaultGatewayURL = ZorvCreditsAddresses::defaultGatewayURL;
    static constexpr std::string_view defaultPortalURL = ZorvCreditsAddresses::defaultPortalURL;
    static constexpr std::string_view gatewayURLDefaultsKey = "com.vantorel.creditsGatewayURL";
    static constexpr std::string_view gatewayEnvironmentVariable = "VANTOREL_API_URL";
    static constexpr std::string_view accountFolderVariable = "VANTOREL_ACCOUNT_DIR";
    static constexpr std::string_view secondAccountFolderVariable = "QUORLSEO_ACCOUNT_DIR";
    static constexpr std::string_view defaultAccountFolderName = "Vantorel";
    static constexpr std::string_view legacyAccountFolderName = "com.quorlSEO.quorlSEO";
    static constexpr std::string_view accountFileName = "account.json";
    static constexpr std::string_view tokenKeyPrefix = "account-token ";
    static constexpr std::string_view appHeaderName = "X-Quorl-App";
    static constexpr std::string_view fallbackAppName = "Vantorel";
    static constexpr std::string_view fallbackAppVersion = "1.0.0";
    // Gateway replies are short JSON documents.
    static constexpr std::size_t maximumReplyBytes = 4 * 1024 * 1024;

    // Without an account folder: the folder named by VANTOREL_ACCOUNT_DIR, else QUORLSEO_ACCOUNT_DIR
    // (without a legacy file), else "Vantorel" under Application Support with the legacy file in
    // "com.quorlSEO.quorlSEO" beside it. Nothing is read or created here.
    explicit ZorvCreditsAccountManager(std::optional<std::filesystem::path> accountDirectory = std::nullopt,
                                       std::optional<std::filesystem::path> legacySeoDirectory = std::nullopt,
                                       std::optional<std::string> gatewayURLOverride = std::nullopt,
                                       ZorvHTTPSession& session = ZorvHTTPSession::shared(),
                                       BrowserOpener openBrowser = defaultBrowserOpener(),
                                       platform::Defaults& defaults = platform::Defaults::standard());

    static ZorvCreditsAccountManager& shared();
    static BrowserOpener defaultBrowserOpener();

    const std::filesystem::path& primaryAccountFile() const { return primaryAccountFile_; }
    const std::optional<std::filesystem::path>& legacySeoAccountFile() const { return legacySeoAccountFile_; }
    const std::optional<std::string>& gatewayURLOverride() const { return gatewayURLOverride_; }

    // The first of `override`, VANTOREL_API_URL and the user default that is not blank once trimmed,
    // without any "/" at its ends; else `defaultGatewayURL`. Read afresh at every call.
    static std::string resolvedGatewayURL(const std::optional<std::string>& override,
                                          platform::Defaults& defaults = platform::Defaults::standard());
    // "<app name>/<short version> Linux", the value of the app header.
    static std::string currentAppHeader();
    static std::optional<ZorvURL> topUpURL(std::string_view portalBase, ZorvLanguage language);
    static std::optional<ZorvURL> budgetsURL(std::string_view portalBase, ZorvLanguage language);

    // The token of the current gateway: from the account file, else the legacy file; none when blank.
    std::optional<std::string> savedToken() const;
    // Stores the trimmed token for the current gateway (and in the legacy file when there is one); a
    // blank token changes nothing. Other members of the files survive.
    void saveToken(std::string_view token);
    // Forgets the current gateway's token in both files.
    void clearLocalToken();

    // ---- Gateway operations. All but `signOut` throw ZorvCreditsError, the transport's
    // ZorvHTTPTransportError, or json::JsonReadError for a reply that does not decode.
    ZorvDeviceSignInStart startDeviceSignIn(std::string_view clientName);
    ZorvDevicePollResult pollDeviceSignIn(std::string_view deviceCode);
    std::string redeemConnectCode(std::string_view code, std::string_view codeVerifier);
    ZorvCreditAccountProfile fetchProfile(const std::optional<std::string>& tokenOverride = std::nullopt);
    std::optional<ZorvAppBudgetStatus> saveAppBudget(std::string_view app, std::optional<double> dailyLimitCredits,
                                                     std::optional<double> monthlyLimitCredits,
                                                     std::optional<double> lowBalanceThresholdCredits,
                                                     const std::optional<std::string>& tokenOverride = std::nullopt);
    void deleteAppBudget(std::string_view app, const std::optional<std::string>& tokenOverride = std::nullopt);
    ZorvGatewayAIModelsResponse
    fetchAvailableAIProviders(const std::optional<std::string>& tokenOverride = std::nullopt);
    // Tells the gateway (when a token is saved), then removes the token whatever it answered.
    void signOut();

    // ---- Browser sign-in. Opens the account site's connect page with a proof-key challenge and a
    // loopback callback address, waits for the browser's callback, redeems its code and returns the
    // token (already saved). `cancelSignal` (made here when not given) ends the wait when cancelled.
    std::string startOneClickSignIn(std::string_view portalBase, double timeoutSeconds, bool openBrowser,
                                    bool syncSharedStore,
                                    const std::function<void(const ZorvURL&)>& onConnectURLReady = {},
                                    std::shared_ptr<ZorvLoopbackCancelSignal> cancelSignal = nullptr);

    // Opens an address with this manager's browser opener. Only https, or http to this machine's
    // loopback interface, is opened: anything else gives false and opens nothing.
    bool openInBrowser(const ZorvURL& url) const;

    // Throws ZorvCreditsError::insecureAddress unless the address is https, or http to this machine's
    // loopback interface: codes, tokens and sign-in pages never travel in the clear.
    static void requirePrivateTransport(const ZorvURL& url);

    // The map of an account file's text: none unless it is a JSON object whose values are all texts.
    static std::optional<Map> decodeAccountMap(std::string_view text);

private:
    struct Exchange {
        std::string method;
        std::string path;
        std::chrono::seconds timeout;
        std::optional<std::string> token;
        std::optional<nlohmann::json> body;
    };

    std::string gatewayURL() const;
    std::string tokenKey() const;
    std::string chooseToken(const std::optional<std::string>& tokenOverride) const;
    ZorvURL endpoint(std::string_view path) const;
    ZorvHTTPResponse send(const Exchange& exchange) const;
    static void checkStatus(const ZorvHTTPResponse& response, bool withToken);
    std::optional<std::string> tokenIn(const std::filesystem::path& file, const std::string& key) const;
    void updateFile(const std::filesystem::path& file, const std::function<bool(Map&)>& change, bool createWhenMissing);
    void syncSharedStoreNow();

    std::filesystem::path primaryAccountFile_;
    std::optional<std::filesystem::path> legacySeoAccountFile_;
    std::optional<std::string> gatewayURLOverride_;
    ZorvHTTPSession& session_;
    BrowserOpener openBrowser_;
    platform::Defaults& defaults_;
    mutable std::mutex fileMutex_; // guards reading and rewriting the account files within this process
};

// Server text made fit to show: invalid UTF-8 gives the empty text, control characters become blanks,
// and anything past a few hundred characters is cut off with "…".
std::string creditsDisplayableText(std::string_view bytes);

} // namespace zorv
