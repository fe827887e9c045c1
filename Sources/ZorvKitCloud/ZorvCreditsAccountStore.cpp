/*
 * Holds the account state on the executor's main line and changes it in two-part steps: a
 * background part calls the manager and returns a closure, which then runs on the main line
 * against the store before the observer is told. Refresh is where the paths meet: a successful
 * budget change, browser or device sign-in, or pasted token ends by calling it to bring in the
 * profile. A shared sign-in object marks the current attempt, and late steps compare themselves
 * with it before they touch the pending values. Device sign-in loops without holding a thread, as
 * a poll's answer schedules the next wait. Health and budget values are worked out from the stored
 * profile when asked for.
 */
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace zorv {

using text::lowercased;
using text::trimmed;

namespace {

// Longer waits than this are cut to it: a gateway's interval or lifetime could otherwise overflow the
// clock's arithmetic.
constexpr std::int64_t longestWaitSeconds = 365LL * 24 * 3600;

// Negative values become 0 and long ones the limit: -5 gives 0 seconds, 90 stays 90, and 400 days'
// worth gives 365 days.
std::chrono::seconds boundedSeconds(std::int64_t seconds) {
    return std::chrono::seconds(std::clamp<std::int64_t>(seconds, 0, longestWaitSeconds));
}

// NaN and both infinities become "no value", so callers need to test only for presence.
std::optional<double> finiteOrNone(std::optional<double> value) {
    return value && std::isfinite(*value) ? value : std::nullopt;
}

// An exception_ptr can't be inspected directly, so it is rethrown and sorted by the handlers. The
// pointer must not be null; the callers here take it from std::current_exception() inside a catch
// block.
bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ZorvCreditsError& credits) {
        return credits.kind() == ZorvCreditsError::Kind::signInCancelled;
    } catch (...) {
        return false;
    }
}

// Refresh uses this to tell a refused token, which ends the signed-in state, from other failures,
// which leave it as it was.
bool isUnauthorized(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ZorvCreditsError& credits) {
        return credits.kind() == ZorvCreditsError::Kind::unauthorized;
    } catch (...) {
        return false;
    }
}

} // namespace

// Needs a non-null pointer, as the checks above do. A thrown value that is neither a
// ZorvCreditsError nor a std::exception, such as an int, ends as the fixed text.
std::string creditsErrorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ZorvCreditsError& credits) {
        return credits.errorDescription();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return "Unknown error";
    }
}

// One running sign-in. Cancelling it stops its polling and wakes its loopback wait; its last step
// only tidies the store when it is still the store's current sign-in.
struct ZorvCreditsAccountStore::SignIn {
    // Goes from false to true once and is never set back, so a new attempt needs a new object.
    std::atomic<bool> cancelled{false};
    // Set for the browser sign-in only; a device sign-in leaves it null, hence the check in
    // cancel().
    std::shared_ptr<ZorvLoopbackCancelSignal> loopback;
    // The device sign-in's current wait, replaced before each poll so that cancel() reaches the
    // latest one.
    ZorvScheduledWork sleep;

    // The flag is set before anything is woken, so a step that wakes up because of this call
    // already sees it. The store's own fields are left to cancelPendingSignIn().
    void cancel() {
        cancelled = true;
        if (loopback) {
            loopback->cancel();
        }
        sleep.cancel();
    }
};

// Carried from one poll to the next by shared pointer: the code and deadline stay fixed, while a
// slow-down answer raises the interval for the rounds that follow. The deadline is on the
// executor's now() clock, not on the date() used for sync times.
struct ZorvCreditsAccountStore::DevicePolling {
    std::string deviceCode;
    ZorvExecutor::Clock::time_point deadline;
    std::int64_t intervalSeconds = 0;
};

ZorvCreditsAccountStore::ZorvCreditsAccountStore(std::shared_ptr<ZorvCreditsAccountManager> manager,
                                                 std::shared_ptr<ZorvExecutor> executor, std::string resolvedAppName)
    : manager_(std::move(manager)), executor_(std::move(executor)), resolvedAppName_(std::move(resolvedAppName)) {}

std::shared_ptr<ZorvCreditsAccountStore>
ZorvCreditsAccountStore::create(std::shared_ptr<ZorvCreditsAccountManager> manager,
                                std::shared_ptr<ZorvExecutor> executor, std::string resolvedAppName) {
    // The constructor is private, so std::make_shared can't reach it. The store must be owned by a
    // shared_ptr, because weak_from_this() yields an empty pointer otherwise and the results of
    // background work would be dropped.
    return std::shared_ptr<ZorvCreditsAccountStore>(
        new ZorvCreditsAccountStore(std::move(manager), std::move(executor), std::move(resolvedAppName)));
}

std::shared_ptr<ZorvCreditsAccountStore> ZorvCreditsAccountStore::shared() {
    // The pointer is allocated and never freed, so the store isn't destroyed while other statics
    // are torn down at exit. The manager is a singleton that this pointer doesn't own, so its
    // deleter does nothing.
    static auto* store = new std::shared_ptr<ZorvCreditsAccountStore>(
        create(std::shared_ptr<ZorvCreditsAccountManager>(&ZorvCreditsAccountManager::shared(),
                                                          [](ZorvCreditsAccountManager*) {}),
               ZorvExecutor::standard()));
    return *store;
}

std::string ZorvCreditsAccountStore::resolvedCurrentAppName() {
    return ZorvFeedbackService::resolvedCurrentAppName(ZorvBundleInfo::main(), std::string(fallbackAppName));
}

void ZorvCreditsAccountStore::changed() const {
    if (observer_) {
        observer_();
    }
}

// `work` runs off the main line and must not touch the store; what it needs is copied into it
// beforehand. The function it returns gets the store on the main line and may change fields
// freely. If the store is gone by then, that function isn't run, and neither is a completion held
// in it.
void ZorvCreditsAccountStore::runInBackground(std::function<std::function<void(ZorvCreditsAccountStore&)>()> work) {
    // The queued steps hold the store weakly: the store holds its executor, so a strong hold from a
    // step still queued there would keep both alive for ever; a store no one holds any more has no
    // one to tell what the work found.
    // The executor too: a step queued on it that held it would keep it, and all it holds, for ever.
    std::weak_ptr<ZorvCreditsAccountStore> weakStore = weak_from_this();
    std::weak_ptr<ZorvExecutor> weakExecutor = executor_;
    executor_->background([weakStore, weakExecutor, work = std::move(work)] {
        auto apply = work();
        // Locked only after the work, so this step holds no strong reference to the executor
        // during a slow network call.
        auto executor = weakExecutor.lock();
        if (!executor) {
            return;
        }
        executor->onMain([weakStore, apply = std::move(apply)] {
            if (auto store = weakStore.lock()) {
                apply(*store);
                // Comes after the step, so steps needn't announce their own changes. A completion
                // called inside the step therefore runs before this notice.
                store->changed();
            }
        });
    });
}

// ---- Derived values

std::string ZorvCreditsAccountStore::currentAppName() const {
    // The gateway's name for the app wins over the local one when the profile has a non-empty one.
    // Budget changes without an app name use this result, so they go to the app the profile
    // reports.
    if (profile_ && profile_->currentAppBudget && !profile_->currentAppBudget->app.empty()) {
        return profile_->currentAppBudget->app;
    }
    return resolvedAppName_;
}

std::optional<ZorvAppBudgetStatus> ZorvCreditsAccountStore::currentAppBudget() const {
    if (!profile_) {
        return std::nullopt;
    }
    if (profile_->currentAppBudget) {
        return profile_->currentAppBudget;
    }
    // Fallback when the profile names no current budget: the first entry whose name matches the
    // local app name regardless of case, so "MyApp" finds "myapp".
    if (profile_->appBudgets) {
        for (const auto& budget : *profile_->appBudgets) {
            if (lowercased(budget.app) == lowercased(resolvedAppName_)) {
                return budget;
            }
        }
    }
    return std::nullopt;
}

std::vector<ZorvBudgetWarning> ZorvCreditsAccountStore::budgetWarnings() const {
    if (!profile_ || !profile_->budgetWarnings) {
        return {};
    }
    return *profile_->budgetWarnings;
}

// The checks run from worst to mildest and the first match wins, so an exceeded budget is critical
// even if it is also near its limit. Without a profile there is nothing to judge, and the answer
// is disconnected even when signed in.
ZorvCreditsHealthStatus ZorvCreditsAccountStore::healthStatus() const {
    if (!isSignedIn_ || !profile_) {
        return ZorvCreditsHealthStatus::disconnected;
    }
    const auto budget = currentAppBudget();
    const auto warnings = budgetWarnings();
    if (profile_->availableMicros < 1 || (budget && budget->exceeded) ||
        std::any_of(warnings.begin(), warnings.end(), [](const auto& warning) { return warning.isCritical(); })) {
        return ZorvCreditsHealthStatus::critical;
    }
    // The limit itself counts: 0.8 warns and 0.79 doesn't. A missing ratio never warns.
    auto atLeastWarning = [](std::optional<double> ratio) { return ratio && *ratio >= healthWarningRatio; };
    // A low balance warns with or without a budget; the ratios and the near-limit mark count only
    // when there is one.
    const bool budgetWarns = budget ? (atLeastWarning(budget->effectiveDailyRatio()) || budget->nearLimit ||
                                       profile_->lowBalance || atLeastWarning(budget->effectiveMonthlyRatio()))
                                    : profile_->lowBalance;
    if (budgetWarns || !warnings.empty()) {
        return ZorvCreditsHealthStatus::warning;
    }
    return ZorvCreditsHealthStatus::healthy;
}

bool ZorvCreditsAccountStore::hasWarningOrAlert() const {
    const auto status = healthStatus();
    return status == ZorvCreditsHealthStatus::warning || status == ZorvCreditsHealthStatus::critical;
}

// ---- Refresh

void ZorvCreditsAccountStore::refresh(std::function<void()> done) {
    if (isRefreshing_) {
        if (done) {
            done();
        }
        return;
    }
    // Tested and set on the main line, so two calls can't both get past the check and no lock is
    // needed. Each outcome below must clear it, or later refreshes would return at once.
    isRefreshing_ = true;
    changed();
    // The background part holds the manager itself, so it can finish even if the store goes away
    // meanwhile.
    auto manager = manager_;
    runInBackground([manager, done = std::move(done)]() -> std::function<void(ZorvCreditsAccountStore&)> {
        if (!manager->savedToken()) {
            return [done](ZorvCreditsAccountStore& store) {
                store.isSignedIn_ = false;
                store.profile_.reset();
                store.activeAIProviders_.clear();
                // Being signed out is a valid answer too, so it gets a sync time; refreshIfStale()
                // then doesn't refresh again at once.
                store.lastSyncedAt_ = store.executor_->date();
                store.lastError_.reset();
                store.isRefreshing_ = false;
                if (done) {
                    done();
                }
            };
        }
        ZorvCreditAccountProfile profile;
        try {
            profile = manager->fetchProfile();
        } catch (...) {
            auto error = std::current_exception();
            return [done, error](ZorvCreditsAccountStore& store) {
                // Only a refused token drops the account. After another failure, such as a lost
                // connection, the last profile stays beside the error text, and the sync time
                // isn't moved, so an old one still counts as stale.
                if (isUnauthorized(error)) {
                    store.isSignedIn_ = false;
                    store.profile_.reset();
                }
                store.lastError_ = creditsErrorDescription(error);
                store.isRefreshing_ = false;
                if (done) {
                    done();
                }
            };
        }
        // Absent means the listing failed and the old list is kept; a present but empty list
        // replaces it.
        std::optional<std::vector<ZorvGatewayAIProvider>> providers;
        try {
            providers = manager->fetchAvailableAIProviders().providers;
        } catch (...) {
            // The old list stays; a failed listing is no account error.
        }
        return [done, profile, providers](ZorvCreditsAccountStore& store) {
            store.profile_ = profile;
            store.isSignedIn_ = true;
            store.lastSyncedAt_ = store.executor_->date();
            store.lastError_.reset();
            if (providers) {
                store.activeAIProviders_ = *providers;
            }
            // Cleared before the completion, so the completion may itself start another refresh.
            store.isRefreshing_ = false;
            if (done) {
                done();
            }
        };
    });
}

// With a maximum age of 300, a sync 300 seconds ago refreshes and one 120 seconds ago only checks
// the token. A store that has never synced refreshes whatever the limit.
void ZorvCreditsAccountStore::refreshIfStale(double maxAgeSeconds, std::function<void()> done) {
    if (isRefreshing_) {
        if (done) {
            done();
        }
        return;
    }
    if (!lastSyncedAt_) {
        refresh(std::move(done));
        return;
    }
    const double age = std::chrono::duration<double>(executor_->date() - *lastSyncedAt_).count();
    if (age >= maxAgeSeconds) {
        refresh(std::move(done));
        return;
    }
    auto manager = manager_;
    runInBackground([manager, done = std::move(done)]() -> std::function<void(ZorvCreditsAccountStore&)> {
        const bool hasToken = manager->savedToken().has_value();
        return [hasToken, done](ZorvCreditsAccountStore& store) {
            // Catches a token that was added or removed without the store knowing. It also
            // corrects a signed-in state set by applyLiveBillingBalance() when no token is saved.
            if (hasToken != store.isSignedIn_) {
                store.refresh(done);
            } else if (done) {
                done();
            }
        };
    });
}

// Takes a balance learned outside refresh. An amount of NaN with 12.5 credits updates from the
// credits alone; if neither value is usable, nothing changes and the observer isn't called.
void ZorvCreditsAccountStore::applyLiveBillingBalance(std::optional<double> availableUSD,
                                                      std::optional<double> creditsAvailable) {
    availableUSD = finiteOrNone(availableUSD);
    creditsAvailable = finiteOrNone(creditsAvailable);
    if (!availableUSD && !creditsAvailable) {
        return;
    }
    profile_ = profile_.value_or(ZorvCreditAccountProfile::empty()).updatingBalance(availableUSD, creditsAvailable);
    isSignedIn_ = true;
    // Counts as a sync, so refreshIfStale() measures its age from here.
    lastSyncedAt_ = executor_->date();
    changed();
}

// ---- Budgets

void ZorvCreditsAccountStore::changeBudget(std::optional<std::string> app,
                                           std::function<void(ZorvCreditsAccountManager&, std::string)> call,
                                           std::function<void(bool)> done) {
    // Saving and deleting share this flag, so one can't start while the other is running.
    if (isSavingBudget_) {
        if (done) {
            done(false);
        }
        return;
    }
    isSavingBudget_ = true;
    changed();
    // Resolved on the main line because it may read the profile. A missing name and one of blanks
    // only both end as the current app.
    std::string name = app ? trimmed(*app) : std::string();
    if (name.empty()) {
        name = currentAppName();
    }
    auto manager = manager_;
    runInBackground([manager, name, call = std::move(call),
                     done = std::move(done)]() -> std::function<void(ZorvCreditsAccountStore&)> {
        try {
            call(*manager, name);
        } catch (...) {
            auto error = std::current_exception();
            return [error, done](ZorvCreditsAccountStore& store) {
                store.lastError_ = creditsErrorDescription(error);
                store.isSavingBudget_ = false;
                if (done) {
                    done(false);
                }
            };
        }
        return [done](ZorvCreditsAccountStore& store) {
            store.lastError_.reset();
            // The save counts as running until the refresh completes, so the new limits can arrive
            // first. The refresh calls back on failure too, so `done(true)` speaks for the budget
            // change and not for the refresh. The reference to the store is good here because the
            // store is held while its steps run.
            store.refresh([&store, done] {
                store.isSavingBudget_ = false;
                // Lets the observer see that the save has ended before the completion runs.
                store.changed();
                if (done) {
                    done(true);
                }
            });
        };
    });
}

void ZorvCreditsAccountStore::saveAppBudget(std::optional<std::string> app, std::optional<double> daily,
                                            std::optional<double> monthly, std::optional<double> threshold,
                                            std::function<void(bool)> done) {
    changeBudget(
        std::move(app),
        [daily, monthly, threshold](ZorvCreditsAccountManager& manager, const std::string& name) {
            (void)manager.saveAppBudget(name, daily, monthly, threshold);
        },
        std::move(done));
}

void ZorvCreditsAccountStore::deleteAppBudget(std::optional<std::string> app, std::function<void(bool)> done) {
    changeBudget(
        std::move(app),
        [](ZorvCreditsAccountManager& manager, const std::string& name) { manager.deleteAppBudget(name); },
        std::move(done));
}

// ---- Sign-in

void ZorvCreditsAccountStore::cancelPendingSignIn() {
    if (activeSignIn_) {
        activeSignIn_->cancel();
        activeSignIn_.reset();
    }
    isSigningIn_ = false;
    pendingConnectURL_.reset();
    pendingDeviceSignIn_.reset();
    changed();
}

// The profile's own portal address is used once there is one, and the built-in default before
// that.
std::string ZorvCreditsAccountStore::portalBase() const {
    return profile_ ? profile_->portalUrl : std::string(ZorvCreditsAccountManager::defaultPortalURL);
}

// Attempts are compared by object identity. A second call for the same attempt does nothing, as
// the first one has cleared the active pointer.
void ZorvCreditsAccountStore::finishSignIn(const std::shared_ptr<SignIn>& signIn) {
    // A replaced sign-in leaves the state of its successor alone.
    if (activeSignIn_ != signIn) {
        return;
    }
    isSigningIn_ = false;
    pendingConnectURL_.reset();
    pendingDeviceSignIn_.reset();
    activeSignIn_.reset();
    changed();
}

void ZorvCreditsAccountStore::failSignIn(const std::shared_ptr<SignIn>& signIn, const std::string& description) {
    // An error that arrives after the user cancelled isn't shown.
    if (!signIn->cancelled) {
        lastError_ = description;
    }
    finishSignIn(signIn);
}

// Any earlier attempt is cancelled before the new object becomes the active one. The manager's
// whole browser exchange then runs as one background call, and returning without an exception
// counts as success.
void ZorvCreditsAccountStore::startOneClickSignIn() {
    cancelPendingSignIn();
    isSigningIn_ = true;
    lastError_.reset();
    auto signIn = std::make_shared<SignIn>();
    signIn->loopback = std::make_shared<ZorvLoopbackCancelSignal>();
    activeSignIn_ = signIn;
    changed();
    auto manager = manager_;
    std::weak_ptr<ZorvExecutor> weakExecutor = executor_;
    std::weak_ptr<ZorvCreditsAccountStore> weakStore = weak_from_this();
    // Read here because the profile belongs to the main line.
    const std::string base = portalBase();
    // Everything used inside is a local copy. Naming a non-static member here would capture `this`
    // and let the background part use the store without holding it.
    runInBackground([=]() -> std::function<void(ZorvCreditsAccountStore&)> {
        // Hands the address over to the main line instead of storing it directly.
        auto onReady = [weakExecutor, weakStore, signIn](const ZorvURL& url) {
            auto executor = weakExecutor.lock();
            if (!executor) {
                return;
            }
            executor->onMain([weakStore, signIn, url] {
                auto store = weakStore.lock();
                // The address may arrive after a cancel or a newer attempt; it is published only
                // for the attempt that is still active.
                if (store && store->activeSignIn_ == signIn) {
                    store->pendingConnectURL_ = url;
                    store->changed();
                }
            });
        };
        try {
            (void)manager->startOneClickSignIn(base, browserSignInTimeoutSeconds, true, false, onReady,
                                               signIn->loopback);
        } catch (...) {
            auto error = std::current_exception();
            return [signIn, error](ZorvCreditsAccountStore& store) {
                // A cancelled sign-in ends without error text, even when this object's own flag
                // was never set.
                if (isCancellation(error)) {
                    store.finishSignIn(signIn);
                } else {
                    store.failSignIn(signIn, creditsErrorDescription(error));
                }
            };
        }
        return [signIn](ZorvCreditsAccountStore& store) {
            // Finishing waits for the refresh's completion, so the sign-in still shows as running
            // while the profile is fetched.
            store.refresh([&store, signIn] { store.finishSignIn(signIn); });
        };
    });
}

// Asks for a device code in the background, then shows it, opens the approval page if there is one
// and starts the polling rounds.
void ZorvCreditsAccountStore::startDeviceSignIn() {
    cancelPendingSignIn();
    isSigningIn_ = true;
    lastError_.reset();
    auto signIn = std::make_shared<SignIn>();
    activeSignIn_ = signIn;
    changed();
    auto manager = manager_;
    const std::string clientName = resolvedAppName_;
    runInBackground([manager, signIn, clientName]() -> std::function<void(ZorvCreditsAccountStore&)> {
        try {
            auto start = manager->startDeviceSignIn(clientName);
            return [signIn, start](ZorvCreditsAccountStore& store) {
                // The cancel may have come while the code was being requested; without this check
                // the browser would still open and polling would begin.
                if (signIn->cancelled) {
                    store.finishSignIn(signIn);
                    return;
                }
                store.pendingDeviceSignIn_ = start;
                if (auto page = start.verificationPage()) {
                    store.manager_->openInBrowser(*page);
                }
                auto polling = std::make_shared<DevicePolling>();
                polling->deviceCode = start.deviceCode;
                // The lifetime is at least a minute: 10 seconds from the gateway becomes 60, while
                // 900 stays 900.
                polling->deadline = store.executor_->now() +
                                    boundedSeconds(std::max(start.expiresIn, deviceCodeMinimumLifetimeSeconds));
                // Kept between 3 seconds and the longest wait, so an interval of 0 or 1 can't turn
                // into rapid polling.
                polling->intervalSeconds =
                    std::min(std::max(start.interval, devicePollingMinimumIntervalSeconds), longestWaitSeconds);
                store.scheduleDevicePoll(signIn, polling);
            };
        } catch (...) {
            auto error = std::current_exception();
            return [signIn, error](ZorvCreditsAccountStore& store) {
                store.failSignIn(signIn, creditsErrorDescription(error));
            };
        }
    });
}

// One round: check, wait, poll. The poll's answer goes to handleDevicePoll(), which calls back
// here if approval is still open.
void ZorvCreditsAccountStore::scheduleDevicePoll(const std::shared_ptr<SignIn>& signIn,
                                                 std::shared_ptr<DevicePolling> polling) {
    if (signIn->cancelled) {
        finishSignIn(signIn);
        return;
    }
    // Checked before the wait and not after it, so a wait begun just before the deadline still
    // ends in one poll.
    if (executor_->now() >= polling->deadline) {
        lastError_ = zorvText("Device approval code expired.", "Onay kodunun süresi doldu.");
        finishSignIn(signIn);
        return;
    }
    std::weak_ptr<ZorvCreditsAccountStore> weakStore = weak_from_this();
    signIn->sleep = executor_->after(boundedSeconds(polling->intervalSeconds), [weakStore, signIn, polling] {
        auto self = weakStore.lock();
        if (!self) {
            return;
        }
        // Covers a wait that had already ended when the cancel came.
        if (signIn->cancelled) {
            self->finishSignIn(signIn);
            return;
        }
        auto manager = self->manager_;
        self->runInBackground([manager, signIn, polling]() -> std::function<void(ZorvCreditsAccountStore&)> {
            try {
                auto result = manager->pollDeviceSignIn(polling->deviceCode);
                return [signIn, polling, result](ZorvCreditsAccountStore& store) {
                    store.handleDevicePoll(signIn, polling, result);
                };
            } catch (...) {
                auto error = std::current_exception();
                return [signIn, error](ZorvCreditsAccountStore& store) {
                    // A thrown error ends the sign-in and isn't retried; only the pending and
                    // slow-down answers lead to another round.
                    store.failSignIn(signIn, creditsErrorDescription(error));
                };
            }
        });
    });
}

void ZorvCreditsAccountStore::handleDevicePoll(const std::shared_ptr<SignIn>& signIn,
                                               std::shared_ptr<DevicePolling> polling,
                                               const ZorvDevicePollResult& result) {
    using Kind = ZorvDevicePollResult::Kind;
    if (signIn->cancelled) {
        finishSignIn(signIn);
        return;
    }
    // There is no default, so compilers that check switches over enums can point out a kind added
    // later.
    switch (result.kind) {
    case Kind::pending:
        scheduleDevicePoll(signIn, std::move(polling));
        return;
    case Kind::slowDown:
        // Adds 3 seconds but stops at 20: 3 becomes 6, and 18 is first cut to 17 and so becomes
        // 20, not 21.
        polling->intervalSeconds =
            std::min(polling->intervalSeconds, slowDownMaximumIntervalSeconds - slowDownStepSeconds) +
            slowDownStepSeconds;
        scheduleDevicePoll(signIn, std::move(polling));
        return;
    case Kind::denied:
        lastError_ = zorvText("Device connection was denied.", "Cihaz bağlantısı reddedildi.");
        finishSignIn(signIn);
        return;
    case Kind::expired:
        lastError_ = zorvText("Device approval code expired.", "Onay kodunun süresi doldu.");
        finishSignIn(signIn);
        return;
    case Kind::approved:
        // The code has served its purpose and is withdrawn at once, while the sign-in stays marked
        // as running until the refresh completes.
        pendingDeviceSignIn_.reset();
        // Called from the refresh's own step, which runs only while the store is alive.
        refresh([this, signIn] { finishSignIn(signIn); });
        return;
    }
}

void ZorvCreditsAccountStore::saveManualToken(std::string_view text, std::function<void(bool)> done) {
    // Copied because the caller's text may be gone by the time the background part runs.
    const std::string token = trimmed(text);
    // Blank input is turned down before the cancel below, so it doesn't disturb a sign-in that is
    // still running.
    if (token.empty()) {
        lastError_ = zorvText("Please paste a valid Vantorel token.", "Lütfen geçerli bir Vantorel jetonu yapıştırın.");
        changed();
        if (done) {
            done(false);
        }
        return;
    }
    cancelPendingSignIn();
    auto manager = manager_;
    runInBackground([manager, token, done = std::move(done)]() -> std::function<void(ZorvCreditsAccountStore&)> {
        manager->saveToken(token);
        return [done](ZorvCreditsAccountStore& store) {
            // Saving alone doesn't show that the token works, so the completion reports the
            // signed-in state after the refresh has called back.
            store.refresh([&store, done] {
                if (done) {
                    done(store.isSignedIn_);
                }
            });
        };
    });
}

void ZorvCreditsAccountStore::openBudgetsPage(ZorvLanguage language) {
    // If no address can be made, nothing opens and no error is set. The top-up page below works
    // the same way.
    if (auto url = ZorvCreditsAccountManager::budgetsURL(portalBase(), language)) {
        manager_->openInBrowser(*url);
    }
}

void ZorvCreditsAccountStore::openTopUpPage(ZorvLanguage language) {
    if (auto url = ZorvCreditsAccountManager::topUpURL(portalBase(), language)) {
        manager_->openInBrowser(*url);
    }
}

// Pending sign-ins are cancelled first. The account stays visible until the manager's call has
// returned, and then it is cleared in one step.
void ZorvCreditsAccountStore::signOut(std::function<void()> done) {
    cancelPendingSignIn();
    auto manager = manager_;
    runInBackground([manager, done = std::move(done)]() -> std::function<void(ZorvCreditsAccountStore&)> {
        manager->signOut();
        return [done](ZorvCreditsAccountStore& store) {
            store.isSignedIn_ = false;
            store.profile_.reset();
            store.activeAIProviders_.clear();
            // Stamped as in a refresh without a token, so the signed-out state counts as up to
            // date.
            store.lastSyncedAt_ = store.executor_->date();
            store.lastError_.reset();
            if (done) {
                done();
            }
        };
    });
}

} // namespace zorv
