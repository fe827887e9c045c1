#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvExecutor.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The credits account as views see it: whether the user is signed in, the profile, the gateway's AI
// providers, what is running (refresh, sign-in, budget save), the pending sign-in's connect page or
// device code, when it was last synced and the last error as text. It drives the three sign-ins
// (browser, device code, pasted token), the current app's spending limits and signing out.
//
// Every member is used on the executor's main line only; network steps run in the background through
// the manager and hand their results back to the main line. Nothing here throws: failures end as text
// in `lastError`. Operations that finish later take a completion, called on the main line.
class ZorvCreditsAccountStore : public std::enable_shared_from_this<ZorvCreditsAccountStore> {
public:
    using Date = std::chrono::system_clock::time_point;
    static constexpr std::string_view fallbackAppName = "Vantorel";
    static constexpr double browserSignInTimeoutSeconds = 180;
    static constexpr double healthWarningRatio = 0.8;
    static constexpr std::int64_t deviceCodeMinimumLifetimeSeconds = 60;
    static constexpr std::int64_t devicePollingMinimumIntervalSeconds = 3;
    static constexpr std::int64_t slowDownStepSeconds = 3;
    static constexpr std::int64_t slowDownMaximumIntervalSeconds = 20;

    static std::shared_ptr<ZorvCreditsAccountStore> create(std::shared_ptr<ZorvCreditsAccountManager> manager,
                                                           std::shared_ptr<ZorvExecutor> executor,
                                                           std::string resolvedAppName = resolvedCurrentAppName());
    // On the kit's shared manager and executor; made on first use, with no refresh and no file read.
    static std::shared_ptr<ZorvCreditsAccountStore> shared();
    static std::string resolvedCurrentAppName();

    // Called on the main line after any published value changed.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    bool isSignedIn() const { return isSignedIn_; }
    const std::optional<ZorvCreditAccountProfile>& profile() const { return profile_; }
    const std::vector<ZorvGatewayAIProvider>& activeAIProviders() const { return activeAIProviders_; }
    bool isRefreshing() const { return isRefreshing_; }
    bool isSigningIn() const { return isSigningIn_; }
    bool isSavingBudget() const { return isSavingBudget_; }
    const std::optional<ZorvURL>& pendingConnectURL() const { return pendingConnectURL_; }
    const std::optional<ZorvDeviceSignInStart>& pendingDeviceSignIn() const { return pendingDeviceSignIn_; }
    const std::optional<Date>& lastSyncedAt() const { return lastSyncedAt_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    ZorvExecutor& executor() const { return *executor_; }

    std::string currentAppName() const;
    std::optional<ZorvAppBudgetStatus> currentAppBudget() const;
    std::vector<ZorvBudgetWarning> budgetWarnings() const;
    ZorvCreditsHealthStatus healthStatus() const;
    bool hasWarningOrAlert() const;

    // A second refresh while one runs completes at once without waiting for the first.
    void refresh(std::function<void()> done = {});
    void refreshIfStale(double maxAgeSeconds, std::function<void()> done = {});
    void applyLiveBillingBalance(std::optional<double> availableUSD, std::optional<double> creditsAvailable);
    // `done(true)` on success; `done(false)` on failure or while another save or removal runs.
    void saveAppBudget(std::optional<std::string> app, std::optional<double> dailyLimitCredits,
                       std::optional<double> monthlyLimitCredits, std::optional<double> lowBalanceThresholdCredits,
                       std::function<void(bool)> done = {});
    void deleteAppBudget(std::optional<std::string> app, std::function<void(bool)> done = {});
    void startOneClickSignIn();
    void startDeviceSignIn();
    void cancelPendingSignIn();
    // `done` gets whether the store is signed in afterwards.
    void saveManualToken(std::string_view text, std::function<void(bool)> done = {});
    void openBudgetsPage(ZorvLanguage language);
    void openTopUpPage(ZorvLanguage language);
    void signOut(std::function<void()> done = {});

private:
    struct SignIn;
    struct DevicePolling;

    ZorvCreditsAccountStore(std::shared_ptr<ZorvCreditsAccountManager> manager, std::shared_ptr<ZorvExecutor> executor,
                            std::string resolvedAppName);

    void changed() const;
    std::string portalBase() const;
    void finishSignIn(const std::shared_ptr<SignIn>& signIn);
    void failSignIn(const std::shared_ptr<SignIn>& signIn, const std::string& description);
    void changeBudget(std::optional<std::string> app, std::function<void(ZorvCreditsAccountManager&, std::string)> call,
                      std::function<void(bool)> done);
    void scheduleDevicePoll(const std::shared_ptr<SignIn>& signIn, std::shared_ptr<DevicePolling> polling);
    void handleDevicePoll(const std::shared_ptr<SignIn>& signIn, std::shared_ptr<DevicePolling> polling,
                          const ZorvDevicePollResult& result);
    void runInBackground(std::function<std::function<void(ZorvCreditsAccountStore&)>()> work);

    std::shared_ptr<ZorvCreditsAccountManager> manager_;
    std::shared_ptr<ZorvExecutor> executor_;
    std::string resolvedAppName_;
    std::function<void()> observer_;

    bool isSignedIn_ = false;
    std::optional<ZorvCreditAccountProfile> profile_;
    std::vector<ZorvGatewayAIProvider> activeAIProviders_;
    bool isRefreshing_ = false;
    bool isSigningIn_ = false;
    bool isSavingBudget_ = false;
    std::optional<ZorvURL> pendingConnectURL_;
    std::optional<ZorvDeviceSignInStart> pendingDeviceSignIn_;
    std::optional<Date> lastSyncedAt_;
    std::optional<std::string> lastError_;
    std::shared_ptr<SignIn> activeSignIn_;
};

// The text of any error a credits operation may end in: a ZorvCreditsError's description, else the
// error's own English description.
std::string creditsErrorDescription(const std::exception_ptr& error);

} // namespace zorv
