/*
 * Runs the account store and its manager against a fake gateway, and checks what the store shows
 * after each reply. Work that the store starts is queued on a hand-driven executor, so a test
 * first sets the gateway's replies, then calls the store, then runs the executor or moves its
 * clock, and only then reads the state. The manager, the gateway and the store are shared through
 * one fixture, which also records the addresses that would have gone to a browser. Sign-in by
 * browser is the one case that needs a second thread, because it talks to a real loopback socket.
 */
#include "Support/ManualExecutor.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKitCloud/FakeCreditsGateway.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using namespace std::chrono_literals;
using zorv::testing::FakeCreditsGateway;
using zorv::testing::ManualExecutor;
using zorv::testing::TemporaryFolder;

namespace {

// The balance of 5000000 micros is 5 whole units, and the portal address is what the site pages
// are later built from.
const char* goodProfile = R"({"email": "a@b.c", "available_micros": 5000000, "portal_url": "https://portal.example"})";
// One provider is enough here: the tests only look at whether the list holds one entry or none.
const char* models = R"({"credit_unit_micros": 1000, "aliases": [], "providers": [{"id": "p", "name": "P",
    "description": "d", "status": "up", "price_multiplier": 1, "hold_usd": 0, "models": []}]})";

// The order of the members matters, since they are initialised from top to bottom: the defaults
// need the folder, the manager needs the gateway's address and the defaults, and the store needs
// the manager and the executor. Destruction runs the other way, so what the browser callback uses
// outlives the fixture's own hold on the manager.
struct StoreFixture : ::testing::Test {
    TemporaryFolder folder;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeCreditsGateway gateway;
    // Held by the browser callback while it appends to the list and while it runs the hook below,
    // so a hook must not lock it again.
    std::mutex openedMutex;
    std::vector<std::string> opened; // addresses handed to the browser
    // Empty unless a test sets it; then it is called with each address after that address has been
    // recorded.
    std::function<void(const ZorvURL&)> browser;
    std::shared_ptr<ZorvCreditsAccountManager> manager = std::make_shared<ZorvCreditsAccountManager>(
        folder / "account", std::nullopt, gateway.url(), ZorvHTTPSession::shared(),
        [this](const ZorvURL& url) {
            std::lock_guard lock(openedMutex);
            opened.push_back(url.string());
            if (browser) {
                browser(url);
            }
        },
        defaults);
    // Nothing queued runs until a test calls runUntilIdle or advance, which is what lets a test
    // look at the state in the middle of an operation.
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<ZorvCreditsAccountStore> store = ZorvCreditsAccountStore::create(manager, executor, "ZorvKill");

    StoreFixture() {
        ZorvLanguage::setCurrent(ZorvLanguage::en);
        // Default answers for a refresh with a token. A later reply for the same method and path
        // takes the place of the earlier one, and tests use that to change the outcome halfway.
        gateway.reply("GET /v1/me", 200, goodProfile);
        gateway.reply("GET /v1/ai/models", 200, models);
    }

    // Starts a refresh and runs it to its end, so the state can be read as soon as this returns.
    void refresh() {
        store->refresh();
        executor->runUntilIdle();
    }
    // Matches the path alone and not the method, over all requests since the fixture was made. The
    // total never starts again at zero within a test.
    std::size_t count(const std::string& path) {
        std::size_t total = 0;
        for (const auto& request : gateway.requests()) {
            total += request.path == path;
        }
        return total;
    }
    // The seconds (from now) at which the gateway was polled, stepping the clock one second at a time.
    std::vector<int> pollSeconds(int seconds) {
        std::vector<int> times;
        // Polls made before this call are counted as seen, so a second sign-in in the same test
        // gets times that start from its own beginning.
        std::size_t seen = count("/v1/device/token");
        for (int second = 1; second <= seconds; ++second) {
            executor->advance(1s);
            // Adds one entry for each new poll, so two polls within the same second would show up
            // as that second twice instead of being merged.
            for (auto now = count("/v1/device/token"); seen < now; ++seen) {
                times.push_back(second);
            }
        }
        return times;
    }
    // The address is pasted into the JSON unescaped, so it must hold no quotes or backslashes. The
    // complete address adds "?u=UC-1" to it, and that longer form is the one the browser gets. On
    // return the code has been fetched, but the first poll still waits for the clock.
    void startDevice(int expiresIn, int interval, const std::string& uri = "https://verify.example") {
        gateway.reply("POST /v1/device/code", 200,
                      R"({"device_code": "dc", "user_code": "UC-1", "verification_uri": ")" + uri +
                          R"(", "verification_uri_complete": ")" + uri + R"(?u=UC-1", "expires_in": )" +
                          std::to_string(expiresIn) + R"(, "interval": )" + std::to_string(interval) + "}");
        store->startDeviceSignIn();
        executor->runUntilIdle();
    }
    void setProfile(const std::string& profile) {
        // Without a saved token a refresh sends no request, and the profile set here would never
        // be read.
        manager->saveToken("tok");
        gateway.reply("GET /v1/me", 200, profile);
        refresh();
    }
};

} // namespace

TEST_F(StoreFixture, ANewStoreIsSignedOutAndIdle) {
    EXPECT_FALSE(store->isSignedIn() || store->isRefreshing() || store->isSigningIn() || store->isSavingBudget());
    // The store is built before the fixture's constructor sets any reply, so creating it must not
    // contact the gateway.
    EXPECT_FALSE(store->profile() || store->pendingConnectURL() || store->pendingDeviceSignIn() ||
                 store->lastSyncedAt() || store->lastError());
    EXPECT_TRUE(store->activeAIProviders().empty());
    EXPECT_EQ(store->healthStatus(), ZorvCreditsHealthStatus::disconnected);
    EXPECT_EQ(store->currentAppName(), "ZorvKill");
    EXPECT_TRUE(store->budgetWarnings().empty());
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(StoreFixture, RefreshFollowsTheToken) {
    int changes = 0;
    store->setObserver([&] { ++changes; });
    refresh();             // no token
    // The lower bound leaves room for extra notifications; what counts is that the observer hears
    // of both the start and the end.
    EXPECT_GE(changes, 2); // refreshing, then done
    EXPECT_FALSE(store->isSignedIn());
    // A refresh without a token still counts as a sync, although it asked the gateway for nothing.
    EXPECT_TRUE(store->lastSyncedAt());
    EXPECT_TRUE(gateway.requests().empty());

    manager->saveToken("tok");
    refresh();
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->profile()->email, "a@b.c");
    ASSERT_EQ(store->activeAIProviders().size(), 1u);
    EXPECT_FALSE(store->isRefreshing());

    // A failed provider listing keeps the old list; a server error keeps the state and shows its text.
    gateway.reply("GET /v1/ai/models", 500, "");
    refresh();
    EXPECT_EQ(store->activeAIProviders().size(), 1u);
    EXPECT_FALSE(store->lastError());
    gateway.reply("GET /v1/me", 502, "bad gateway");
    refresh();
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->lastError(), "HTTP 502: bad gateway");

    // A 401 is handled unlike the 502 above: it drops the profile and signs the store out, where
    // the 502 kept both.
    gateway.reply("GET /v1/me", 401, "");
    refresh();
    EXPECT_FALSE(store->isSignedIn());
    EXPECT_FALSE(store->profile());
    EXPECT_EQ(store->lastError(), "Your Vantorel session expired. Please reconnect your vantorel.com account.");
    EXPECT_EQ(manager->savedToken(), "tok"); // the token stays on disk

    // With no token left, a refresh also clears the error and the provider list, which the failed
    // refreshes had kept.
    manager->clearLocalToken();
    refresh();
    EXPECT_FALSE(store->lastError());
    EXPECT_TRUE(store->activeAIProviders().empty());
}

TEST_F(StoreFixture, ASecondRefreshWhileOneRunsReturnsAtOnce) {
    manager->saveToken("tok");
    int finished = 0;
    store->refresh([&] { ++finished; });
    store->refresh([&] { ++finished; });
    // The second callback has already run, inside its own call, while the first refresh is still
    // queued. The first one reports only once the executor runs, which brings the count to 2 with
    // a single profile request.
    EXPECT_EQ(finished, 1);
    executor->runUntilIdle();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(count("/v1/me"), 1u);
}

TEST_F(StoreFixture, RefreshIfStale) {
    manager->saveToken("tok");
    store->refreshIfStale(300);
    executor->runUntilIdle();
    EXPECT_EQ(count("/v1/me"), 1u); // never synced
    // The limit is inclusive: at 299 s the last sync still counts as fresh, and one second later,
    // at 300 s, the next call refreshes.
    executor->advance(299s);
    store->refreshIfStale(300);
    executor->runUntilIdle();
    EXPECT_EQ(count("/v1/me"), 1u);
    executor->advance(1s);
    store->refreshIfStale(300);
    executor->runUntilIdle();
    EXPECT_EQ(count("/v1/me"), 2u);
    // Another app signed out: still signed in here, so the store refreshes and ends signed out.
    executor->advance(10s);
    manager->clearLocalToken();
    store->refreshIfStale(300);
    executor->runUntilIdle();
    EXPECT_FALSE(store->isSignedIn());
}

TEST_F(StoreFixture, LiveBalance) {
    // The balance comes in whole units and is stored in micros, so 5 becomes 5,000,000. There is
    // no profile yet, so the call creates one with a credit unit of 1000 micros and marks the
    // store as signed in, without a token or a request.
    store->applyLiveBillingBalance(5, std::nullopt);
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(store->profile()->availableMicros, 5'000'000);
    EXPECT_EQ(store->profile()->balanceMicros, 5'000'000);
    EXPECT_EQ(store->profile()->creditUnitMicros, 1000);
    EXPECT_FALSE(store->profile()->lowBalance);
    // 1.5 units is low where 5 was not, so the flag is worked out again from each live balance.
    store->applyLiveBillingBalance(1.5, std::nullopt);
    EXPECT_TRUE(store->profile()->lowBalance);
    const auto before = *store->profile();
    // A balance that is not finite is dropped and the whole profile stays as it was, so it never
    // reaches the conversion to whole micros.
    store->applyLiveBillingBalance(std::numeric_limits<double>::infinity(), std::nullopt);
    EXPECT_EQ(store->profile(), before);
}

TEST_F(StoreFixture, Health) {
    struct Case {
        const char* profile;
        ZorvCreditsHealthStatus health;
    };
    // A budget warns from a ratio of 0.8 upwards: 8 of 10 credits is 0.8 and warns, 7.9 of 10 is
    // 0.79 and does not. An exceeded budget or an empty balance is critical. Severity is compared
    // without regard to case, and a mere "info" warning still lifts the status to warning. A
    // budget without limits does not hide a low balance. The 9000000 micros keep the balance
    // itself out of the other cases.
    const Case cases[] = {
        {R"({"available_micros": 0})", ZorvCreditsHealthStatus::critical},
        {R"({"available_micros": 9000000, "current_app_budget": {"app": "x", "daily_limit_credits": 10,
            "spent_today_credits": 8}})",
         ZorvCreditsHealthStatus::warning},
        {R"({"available_micros": 9000000, "current_app_budget": {"app": "x", "daily_limit_credits": 10,
            "spent_today_credits": 7.9}})",
         ZorvCreditsHealthStatus::healthy},
        {R"({"available_micros": 9000000, "current_app_budget": {"app": "x", "exceeded": true}})",
         ZorvCreditsHealthStatus::critical},
        {R"({"available_micros": 9000000, "budget_warnings": [{"kind": "k", "severity": "Critical", "message": "m"}]})",
         ZorvCreditsHealthStatus::critical},
        {R"({"available_micros": 9000000, "budget_warnings": [{"kind": "k", "severity": "info", "message": "m"}]})",
         ZorvCreditsHealthStatus::warning},
        {R"({"available_micros": 9000000, "low_balance": true})", ZorvCreditsHealthStatus::warning},
        {R"({"available_micros": 9000000, "low_balance": true, "current_app_budget": {"app": "x"}})",
         ZorvCreditsHealthStatus::warning},
        {R"({"available_micros": 9000000, "current_app_budget": {"app": "x", "monthly_ratio": 0.8}})",
         ZorvCreditsHealthStatus::warning},
    };
    for (const auto& c : cases) {
        // Each case replaces the whole profile, so a warning from one case must not linger into
        // the next.
        setProfile(c.profile);
        EXPECT_EQ(store->healthStatus(), c.health) << c.profile;
        EXPECT_EQ(store->hasWarningOrAlert(), c.health != ZorvCreditsHealthStatus::healthy) << c.profile;
    }
}

TEST_F(StoreFixture, CurrentAppBudget) {
    // No current budget is given, so the list is searched for the store's own app name, ignoring
    // case: "zorvkill" matches "ZorvKill". The displayed name keeps the spelling the store was
    // created with.
    setProfile(R"({"app_budgets": [{"app": "other"}, {"app": "zorvkill", "exceeded": true}]})");
    ASSERT_TRUE(store->currentAppBudget());
    EXPECT_EQ(store->currentAppBudget()->app, "zorvkill");
    EXPECT_EQ(store->currentAppName(), "ZorvKill");
    // A current budget wins over the list even when its app name is empty. Only the displayed name
    // then falls back to the store's own.
    setProfile(R"({"current_app_budget": {"app": ""}, "app_budgets": [{"app": "ZorvKill"}]})");
    EXPECT_EQ(store->currentAppBudget()->app, "");
    EXPECT_EQ(store->currentAppName(), "ZorvKill");
    setProfile(R"({"current_app_budget": {"app": "Named"}})");
    EXPECT_EQ(store->currentAppName(), "Named");
}

TEST_F(StoreFixture, DevicePollingKeepsItsPace) {
    gateway.reply("POST /v1/device/token", 400, R"({"error": "authorization_pending"})");
    // Both values are raised to their minimum: 30 s of life becomes 60 s, and an interval of 1 s
    // becomes 3 s.
    startDevice(30, 1); // at least 60 s of life, at least 3 s apart
    EXPECT_TRUE(store->isSigningIn());
    EXPECT_EQ(store->pendingDeviceSignIn()->userCode, "UC-1");
    EXPECT_EQ(opened, std::vector<std::string>{"https://verify.example?u=UC-1"});
    std::vector<int> expected;
    // Gives 3, 6, 9 and so on up to 60, which is 20 polls. The last one falls exactly on the
    // expiry and is still sent; the ten further seconds stepped through below must add none.
    for (int second = 3; second <= 60; second += 3) {
        expected.push_back(second);
    }
    EXPECT_EQ(pollSeconds(70), expected);
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_FALSE(store->pendingDeviceSignIn());
    EXPECT_EQ(store->lastError(), "Device approval code expired.");
}

TEST_F(StoreFixture, SlowDownLengthensTheIntervalUpToTwentySeconds) {
    gateway.reply("POST /v1/device/token", 400, R"({"error": "slow_down"})");
    startDevice(600, 5);
    // Each slow_down adds 3 s to the wait: 5, then 8, 11 and 14, so the polls fall at 5, 13, 24
    // and 38.
    EXPECT_EQ(pollSeconds(38), (std::vector<int>{5, 13, 24, 38}));
    store->cancelPendingSignIn();
    startDevice(600, 18);
    // 18 plus 3 would be 21, so the wait is capped at 20 and stays there: 18, 38, 58.
    EXPECT_EQ(pollSeconds(58), (std::vector<int>{18, 38, 58}));
}

TEST_F(StoreFixture, DeviceOutcomes) {
    gateway.reply("POST /v1/device/token", 403, R"({"error": "access_denied"})");
    // An address that does not parse is not handed to the browser, but the user can still type the
    // code elsewhere, so the sign-in goes on.
    startDevice(600, 5, "not an address");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(store->pendingDeviceSignIn()->userCode, "UC-1"); // still polls, the code stays visible
    executor->advance(5s);
    EXPECT_EQ(store->lastError(), "Device connection was denied.");
    EXPECT_FALSE(store->isSigningIn());

    gateway.reply("POST /v1/device/token", 200, R"({"access_token": "device-token"})");
    startDevice(600, 5);
    EXPECT_FALSE(store->lastError()); // a new sign-in clears it
    // Moving the clock also runs what the poll leads to, here saving the token and loading the
    // profile, so no further run is needed.
    executor->advance(5s);
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(manager->savedToken(), "device-token");
    EXPECT_FALSE(store->isSigningIn() || store->pendingDeviceSignIn());

    gateway.reply("POST /v1/device/token", 500, "broken");
    startDevice(600, 5);
    executor->advance(5s);
    EXPECT_EQ(store->lastError(), "HTTP 500: broken");
    executor->advance(60s);
    // One poll for each of the three sign-ins: denied, approved and failed.
    EXPECT_EQ(count("/v1/device/token"), 3u); // a failed poll is not retried
}

TEST_F(StoreFixture, ReplacingTheBrowserSignInLeavesNoError) {
    // The executor is deliberately not run here, so the browser sign-in is still queued when the
    // device sign-in replaces it. Its cancellation must not clear the new sign-in's state or leave
    // an error behind.
    store->startOneClickSignIn();
    EXPECT_TRUE(store->isSigningIn());
    gateway.reply("POST /v1/device/token", 400, R"({"error": "authorization_pending"})");
    startDevice(600, 5); // cancels the browser sign-in before its wait
    EXPECT_FALSE(store->lastError());
    EXPECT_TRUE(store->isSigningIn());
    EXPECT_TRUE(store->pendingDeviceSignIn());
    store->cancelPendingSignIn();
    // 30 s is well past the first poll, due at 5 s, so a count of zero shows that the cancelled
    // sign-in left no timer running.
    executor->advance(30s);
    EXPECT_EQ(count("/v1/device/token"), 0u);
    EXPECT_FALSE(store->isSigningIn());
}

// The store's browser sign-in end to end: the "browser" answers the connect page's callback.
TEST_F(StoreFixture, BrowserSignInEndsSignedIn) {
    gateway.reply("POST /v1/connect/token", 200, R"({"access_token": "browser-token"})");
    std::thread visitor;
    browser = [&](const ZorvURL& url) {
        const std::string text = url.string();
        // Returns the value still percent-encoded. For the last item there is no '&', and the huge
        // length that results is cut by substr to the end of the text.
        auto value = [&](const std::string& name) {
            auto start = text.find(name + "=") + name.size() + 1;
            return text.substr(start, text.find('&', start) - start);
        };
        // Skips the encoded scheme and host, and stoi then stops at the first character that is
        // not a digit.
        const int port = std::stoi(value("redirect_uri").substr(std::string("http%3A%2F%2F127.0.0.1%3A").size()));
        const std::string state = value("state");
        // The reply arrives only after the sign-in has read the request, so the exchange gets a
        // thread of its own and the callback can return at once. Port and state are copied because
        // the locals are gone by the time the thread uses them.
        visitor = std::thread([port, state] {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                // The state has to be sent back unchanged, or the sign-in would be refused. The
                // empty line ends the request.
                const std::string request = "GET /?code=c1&state=" + state + " HTTP/1.1\r\n\r\n";
                (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
                char buffer[256];
                // Reads until the listener closes the connection, so this side does not hang up
                // while the page is still being written.
                while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
            }
            ::close(fd);
        });
    };
    store->startOneClickSignIn();
    executor->runUntilIdle();
    // A std::thread that is destroyed while joinable ends the process, so the join comes before
    // any assertion that could leave the test.
    visitor.join();
    EXPECT_TRUE(store->isSignedIn());
    EXPECT_EQ(manager->savedToken(), "browser-token");
    EXPECT_FALSE(store->isSigningIn() || store->pendingConnectURL());
    ASSERT_FALSE(opened.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // No profile is loaded, so the default site is used.
    EXPECT_EQ(opened.front().rfind("https://vantorel.com/baglan?", 0), 0u);
}

TEST_F(StoreFixture, BudgetChanges) {
    manager->saveToken("tok");
    gateway.reply("PUT /v1/app-budgets", 200, "{}");
    std::vector<bool> results;
    // A blank app name stands for the store's own, as the request body below shows. This save is
    // only queued, and while it is pending the next one is turned away with false.
    store->saveAppBudget("   ", 5, std::nullopt, std::nullopt, [&](bool ok) { results.push_back(ok); });
    store->saveAppBudget("x", 5, std::nullopt, std::nullopt, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{false}); // the second returns at once
    executor->runUntilIdle();
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_NE(gateway.requests().front().body.find(R"("app":"ZorvKill")"), std::string::npos);
    EXPECT_EQ(count("/v1/me"), 1u); // refreshed after the save

    gateway.reply("DELETE /v1/app-budgets/ZorvKill", 500, "no");
    // No app name again means the store's own, which is why the reply above is set for ZorvKill's
    // path.
    store->deleteAppBudget(std::nullopt, [&](bool ok) { results.push_back(ok); });
    executor->runUntilIdle();
    EXPECT_EQ(results.back(), false);
    EXPECT_EQ(store->lastError(), "HTTP 500: no");
    EXPECT_FALSE(store->isSavingBudget());
}

TEST_F(StoreFixture, ManualTokenAndSignOut) {
    gateway.reply("POST /v1/device/token", 400, R"({"error": "authorization_pending"})");
    startDevice(600, 5);
    std::optional<bool> result;
    // Blank text is refused inside the call, before the executor runs and before the device
    // sign-in is touched.
    store->saveManualToken(" \n", [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(store->lastError(), "Please paste a valid Vantorel token.");
    EXPECT_TRUE(store->isSigningIn()); // the running sign-in goes on

    // The token is trimmed before it is saved, and accepting it ends the device sign-in that was
    // still polling.
    store->saveManualToken(" pasted ", [&](bool ok) { result = ok; });
    executor->runUntilIdle();
    EXPECT_EQ(result, true);
    EXPECT_FALSE(store->isSigningIn());
    EXPECT_EQ(manager->savedToken(), "pasted");

    gateway.reply("GET /v1/me", 401, "");
    store->saveManualToken("rejected", [&](bool ok) { result = ok; });
    executor->runUntilIdle();
    EXPECT_EQ(result, false);
    // The token is saved before the gateway is asked about it, so a rejected one reports false but
    // stays on disk.
    EXPECT_EQ(manager->savedToken(), "rejected");

    gateway.reply("GET /v1/me", 200, goodProfile);
    refresh();
    store->signOut();
    executor->runUntilIdle();
    EXPECT_FALSE(store->isSignedIn() || store->profile() || store->lastError());
    EXPECT_FALSE(manager->savedToken());
}

TEST_F(StoreFixture, AccountSitePages) {
    // Without a profile the link goes to the default site, and Turkish adds no language part to
    // the path. With a profile its portal address is used, and English adds "/en".
    store->openTopUpPage(ZorvLanguage::tr);
    setProfile(goodProfile);
    store->openBudgetsPage(ZorvLanguage::en);
    EXPECT_EQ(opened, (std::vector<std::string>{"https://vantorel.com/kredi", "https://portal.example/en/usage"}));
}
