/*
 * Runs a credits account manager against a fake gateway on this machine and checks both ends of an
 * exchange: what the request carried, and what value or error the caller got back. The usual path
 * is to register a canned reply under a method and path, call the manager, then read the requests
 * the gateway recorded. Failures are caught and returned as values so that their kind, status and
 * text can be compared. Later tests build managers of their own, with a malformed address, a
 * session that only counts, or a redirecting server, to show what is refused before anything
 * leaves and where a token may not go.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/FakeCreditsGateway.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"

#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::FakeCreditsGateway;
using zorv::testing::ScopedEnvironment;
using zorv::testing::TemporaryFolder;
using Json = nlohmann::json;

namespace {

// Members are initialised in the order they are declared, and the manager takes its folder,
// gateway address and defaults from the ones above it, so it has to stay below them. Destruction
// runs the other way round: the manager goes first, while the gateway and folder still exist.
struct GatewayFixture : ::testing::Test {
    TemporaryFolder folder;
    ScopedEnvironment environment;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeCreditsGateway gateway;
    ZorvCreditsAccountManager manager{folder / "account",        std::nullopt, gateway.url(),
                                      ZorvHTTPSession::shared(), nullptr,      defaults};
    const std::string appHeader = ZorvCreditsAccountManager::currentAppHeader();

    // The body runs once all members are built, so the variable is cleared after the manager
    // exists but before a test body makes its first call.
    GatewayFixture() { environment.set("VANTOREL_API_URL", std::nullopt); }

    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one. Execution therefore goes on after a wrong count, and the empty
    // case needs its own branch: front() on an empty vector is undefined. With two or more
    // requests the test fails and the first one is returned.
    FakeCreditsGateway::Recorded only() {
        auto requests = gateway.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? FakeCreditsGateway::Recorded{} : requests.front();
    }

    // Turns a thrown ZorvCreditsError into a return value, so a test can compare kind, status or
    // the whole error in one expression. An exception of another type is not caught here and ends
    // the test as a failure.
    template <class Call> ZorvCreditsError creditsError(Call call) {
        try {
            call();
        } catch (const ZorvCreditsError& error) {
            return error;
        }
        // Reached when the call returned normally. The failure is already recorded at this point;
        // the error returned next only satisfies the signature.
        ADD_FAILURE() << "no ZorvCreditsError";
        return ZorvCreditsError::signInCancelled();
    }
};

// Two members are enough, since a profile fills in whatever a reply leaves out.
const char* profileReply = R"({"email": "a@b.c", "available_micros": 7000})";

} // namespace

TEST_F(GatewayFixture, TokenOperationsSendTheirExactRequests) {
    manager.saveToken("tok");
    gateway.reply("GET /v1/me", 200, profileReply);
    gateway.reply("GET /v1/ai/models", 200, R"({"credit_unit_micros": 1000, "providers": [], "aliases": ["a"]})");
    gateway.reply("PUT /v1/app-budgets", 200, R"({"app": "Kill", "daily_limit_credits": 5})");
    // The key spells the app name plainly, while the path expected further down is the encoded
    // form that the request carries.
    gateway.reply("DELETE /v1/app-budgets/A/B ?", 204, "");

    EXPECT_EQ(manager.fetchProfile().email, "a@b.c");
    EXPECT_EQ(manager.fetchAvailableAIProviders().aliases, std::vector<std::string>{"a"});
    // The name goes out trimmed: " Kill\n" is sent as "Kill", as the body check at the end of the
    // test shows.
    EXPECT_EQ(manager.saveAppBudget(" Kill\n", 5, std::nullopt, std::nullopt)->dailyLimitCredits, 5);
    manager.deleteAppBudget("A/B ?");

    auto requests = gateway.requests();
    ASSERT_EQ(requests.size(), 4u);
    // The app name has to stay a single path segment. In "A/B ?" the slash becomes %2F, the blank
    // %20 and the question mark %3F; left as it is, the slash would add a segment and the question
    // mark would begin a query.
    const std::pair<const char*, const char*> expected[] = {{"GET", "/v1/me"},
                                                            {"GET", "/v1/ai/models"},
                                                            {"PUT", "/v1/app-budgets"},
                                                            {"DELETE", "/v1/app-budgets/A%2FB%20%3F"}};
    for (std::size_t index = 0; index < requests.size(); ++index) {
        EXPECT_EQ(requests[index].method, expected[index].first);
        EXPECT_EQ(requests[index].path, expected[index].second);
        EXPECT_EQ(requests[index].headers["Authorization"], "Bearer tok");
        EXPECT_EQ(requests[index].headers["X-Quorl-App"], appHeader);
        // Index 2 is the PUT, the one request here with a body, so it alone declares a content
        // type.
        EXPECT_EQ(requests[index].headers.count("Content-Type"), index == 2 ? 1u : 0u);
    }
    EXPECT_EQ(requests[2].headers["Content-Type"], "application/json");
    // A limit that was not given is sent as an explicit null, but a threshold that was not given
    // is left out of the body. Comparing parsed documents keeps member order and spacing out of
    // the check.
    EXPECT_EQ(Json::parse(requests[2].body),
              Json::parse(R"({"app": "Kill", "daily_limit_credits": 5, "monthly_limit_credits": null})"));
}

TEST_F(GatewayFixture, BudgetBodiesAndReplies) {
    manager.saveToken("tok");
    struct Case {
        std::optional<double> daily, monthly, threshold;
        const char* body;
    };
    // Limits that are zero, negative or not given all become null. The threshold tells two cases
    // apart: not given means no member, zero means a null member. So {3, -1, 0} sends 3 for the
    // day, null for the month and null for the threshold.
    const Case cases[] = {
        {0, std::nullopt, std::nullopt, R"({"app": "A", "daily_limit_credits": null, "monthly_limit_credits": null})"},
        {3, -1, 0,
         R"({"app": "A", "daily_limit_credits": 3, "monthly_limit_credits": null,
             "low_balance_threshold_credits": null})"},
        {std::nullopt, 9, 2.5,
         R"({"app": "A", "daily_limit_credits": null, "monthly_limit_credits": 9,
             "low_balance_threshold_credits": 2.5})"},
    };
    gateway.reply("PUT /v1/app-budgets", 200, "{}");
    for (const auto& c : cases) {
        // The reply "{}" names no app, so the call succeeds but returns an empty optional.
        EXPECT_FALSE(manager.saveAppBudget("A", c.daily, c.monthly, c.threshold));
        EXPECT_EQ(Json::parse(gateway.requests().back().body), Json::parse(c.body));
    }
    // A budget may be wrapped in "budget" or in "app_budget". In the third row "budget" is present
    // but is a number, and the result is empty: the lookup does not move on to "app_budget". A
    // reply that cannot be read as a budget also gives an empty result instead of an error, since
    // the status already said that the save worked.
    const std::pair<const char*, std::optional<std::string>> replies[] = {
        {R"({"budget": {"app": "inner"}})", "inner"},
        {R"({"app_budget": {"app": "second"}})", "second"},
        {R"({"budget": 3, "app_budget": {"app": "skipped"}})", std::nullopt},
        {R"([1, 2])", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const auto& [body, app] : replies) {
        // Registering the same key again replaces the earlier reply. The status 201 is accepted
        // just as 200 is.
        gateway.reply("PUT /v1/app-budgets", 201, body);
        auto budget = manager.saveAppBudget("A", 1, 1, std::nullopt);
        EXPECT_EQ(budget ? std::optional<std::string>(budget->app) : std::nullopt, app) << body;
    }
}

TEST_F(GatewayFixture, TokenChoiceAndChecksBeforeSending) {
    // No token has been saved yet, so the operation fails before it has anything to send.
    EXPECT_EQ(creditsError([&] { manager.fetchProfile(); }).kind(), ZorvCreditsError::Kind::notSignedIn);
    // The token check comes before the name check.
    EXPECT_EQ(creditsError([&] { manager.saveAppBudget("  ", 1, 1, 1); }).kind(), ZorvCreditsError::Kind::notSignedIn);
    EXPECT_TRUE(gateway.requests().empty());
    manager.saveToken("tok");
    // The name is blank once trimmed. The 400 is made up locally, as the empty request list below
    // confirms.
    EXPECT_EQ(creditsError([&] { manager.saveAppBudget(" \n", 1, 1, 1); }),
              ZorvCreditsError::serverError(400, "Missing app identifier."));
    EXPECT_EQ(creditsError([&] { manager.deleteAppBudget(""); }),
              ZorvCreditsError::serverError(400, "Missing app identifier."));
    EXPECT_TRUE(gateway.requests().empty());

    // A token passed in wins over the saved one even when it is empty. If the empty string fell
    // back to the saved token, the header checked below would read "Bearer tok".
    gateway.reply("GET /v1/me", 200, profileReply);
    (void)manager.fetchProfile(std::string());
    EXPECT_TRUE(only().hasAuthorization);
    // "Bearer " with nothing after it (the server may drop the trailing blank).
    const auto authorization = only().headers["Authorization"];
    EXPECT_TRUE(authorization == "Bearer " || authorization == "Bearer") << authorization;
}

TEST_F(GatewayFixture, StatusMapping) {
    manager.saveToken("tok");
    // For an operation that uses the account token, 401 has a kind of its own; other failing
    // statuses become a server error that keeps the status and the body.
    gateway.reply("GET /v1/me", 401, "nope");
    EXPECT_EQ(creditsError([&] { manager.fetchProfile(); }).kind(), ZorvCreditsError::Kind::unauthorized);
    // The line break in the body becomes a blank, so the message fits on one line. The markup is
    // kept as plain text.
    gateway.reply("GET /v1/me", 503, "down\nfor <b>maintenance</b>");
    EXPECT_EQ(creditsError([&] { manager.fetchProfile(); }),
              ZorvCreditsError::serverError(503, "down for <b>maintenance</b>"));
    // A success status with a body of the wrong shape gives a JsonReadError, which is not a
    // ZorvCreditsError, so these two checks cannot go through creditsError.
    gateway.reply("GET /v1/me", 200, R"({"email": 5})");
    EXPECT_THROW(manager.fetchProfile(), json::JsonReadError);
    gateway.reply("GET /v1/ai/models", 200, "{}");
    EXPECT_THROW(manager.fetchAvailableAIProviders(), json::JsonReadError);
    // A connection code refused with 401 is a server error, not an expired session.
    gateway.reply("POST /v1/connect/token", 401, "bad code");
    EXPECT_EQ(creditsError([&] { manager.redeemConnectCode("c", "v"); }),
              ZorvCreditsError::serverError(401, "bad code"));
    // An empty access token counts as a failure although the status was a success, and the error
    // still reports that 200.
    gateway.reply("POST /v1/connect/token", 200, R"({"access_token": ""})");
    EXPECT_EQ(creditsError([&] { manager.redeemConnectCode("c", "v"); }).status(), 200);
}

TEST_F(GatewayFixture, DeviceSignInStartAndPolls) {
    gateway.reply("POST /v1/device/code", 200,
                  R"({"device_code": "dc", "user_code": "UC", "verification_uri": "https://v",
                      "verification_uri_complete": "https://v?u=UC", "expires_in": 600, "interval": 5})");
    EXPECT_EQ(manager.startDeviceSignIn("ZorvKill").userCode, "UC");
    auto start = only();
    EXPECT_EQ(start.path, "/v1/device/code");
    // The client name on the wire is the given name with " Linux" added.
    EXPECT_EQ(Json::parse(start.body), Json({{"client", "ZorvKill Linux"}}));
    EXPECT_EQ(start.headers["Content-Type"], "application/json");
    // Signing in starts without a token, so neither the Authorization header nor the app header
    // that token operations send is present.
    EXPECT_FALSE(start.hasAuthorization);
    EXPECT_EQ(start.headers.count("X-Quorl-App"), 0u);

    struct Case {
        int status;
        const char* body;
        ZorvDevicePollResult result;
    };
    // The error word in the body decides the result, not the HTTP status: "invalid_grant" arrives
    // with 200 and still counts as expired, the same result as "expired_token" with 400. The
    // approved result carries the token exactly as received, blanks included, while the saved copy
    // checked after the loop is trimmed.
    const Case cases[] = {
        {400, R"({"error": "authorization_pending"})", ZorvDevicePollResult::pending()},
        {429, R"({"error": "slow_down"})", ZorvDevicePollResult::slowDown()},
        {403, R"({"error": "access_denied"})", ZorvDevicePollResult::denied()},
        {400, R"({"error": "expired_token"})", ZorvDevicePollResult::expired()},
        {200, R"({"error": "invalid_grant"})", ZorvDevicePollResult::expired()},
        {200, R"({"access_token": "  tok  "})", ZorvDevicePollResult::approved("  tok  ")},
    };
    for (const auto& c : cases) {
        gateway.reply("POST /v1/device/token", c.status, c.body);
        EXPECT_EQ(manager.pollDeviceSignIn("dc"), c.result) << c.body;
    }
    EXPECT_EQ(manager.savedToken(), "tok"); // stored trimmed
    EXPECT_EQ(Json::parse(gateway.requests().back().body), Json({{"device_code", "dc"}}));
    gateway.reply("POST /v1/device/token", 200, R"({"access_token": ""})");
    EXPECT_EQ(creditsError([&] { manager.pollDeviceSignIn("dc"); }).status(), 200);
    // An error word that the poll does not know becomes a server error with the raw body as its
    // text, so the caller stops instead of taking it for pending.
    gateway.reply("POST /v1/device/token", 400, R"({"error": "other"})");
    EXPECT_EQ(creditsError([&] { manager.pollDeviceSignIn("dc"); }),
              ZorvCreditsError::serverError(400, R"({"error": "other"})"));
}

TEST_F(GatewayFixture, SignOutClearsTheTokenWhateverHappens) {
    manager.saveToken("tok");
    // The gateway fails the logout with 500, yet the saved token is gone afterwards. The request
    // still carried "Bearer tok", so the token is read before it is cleared.
    gateway.reply("POST /v1/logout", 500, "");
    manager.signOut();
    EXPECT_FALSE(manager.savedToken());
    EXPECT_EQ(only().path, "/v1/logout");
    EXPECT_EQ(only().headers["Authorization"], "Bearer tok");
    manager.signOut(); // no token: nothing sent
    EXPECT_EQ(gateway.requests().size(), 1u);

    // An unreachable gateway, then one that does not form an address.
    for (const char* address : {"http://127.0.0.1:1", "http://bad host"}) {
        ZorvCreditsAccountManager other(folder / "other", std::nullopt, std::string(address), ZorvHTTPSession::shared(),
                                        nullptr, defaults);
        other.saveToken("t");
        other.signOut();
        EXPECT_FALSE(other.savedToken()) << address;
    }
}

TEST_F(GatewayFixture, AnAddressThatDoesNotFormSendsNothing) {
    ZorvCreditsAccountManager bad(folder / "bad", std::nullopt, std::string("not an address"),
                                  ZorvHTTPSession::shared(), nullptr, defaults);
    // The token is passed in because this manager has none saved; the error can then only be about
    // the address and not about a missing sign-in.
    EXPECT_EQ(creditsError([&] { bad.fetchProfile("t"); }).kind(), ZorvCreditsError::Kind::invalidGatewayURL);
    EXPECT_EQ(creditsError([&] { bad.startDeviceSignIn("x"); }).kind(), ZorvCreditsError::Kind::invalidGatewayURL);
    EXPECT_EQ(creditsError([&] { bad.deleteAppBudget("x", "t"); }).kind(), ZorvCreditsError::Kind::invalidGatewayURL);
}

// A session that only counts what it is asked to send.
struct CountingSession : ZorvHTTPSession {
    // Read after the sign-in paths have run. A value above 0 means a request reached the session
    // before the address was checked.
    int sent = 0;
    ZorvHTTPResponse send(const ZorvHTTPRequest&) override {
        ++sent;
        return {500, "", {}};
    }
};

// Codes, verifiers and tokens never travel in the clear to another machine: with the gateway on plain
// http elsewhere (here through VANTOREL_API_URL) every sign-in path is refused before a byte is sent,
// and no page is opened.
TEST_F(GatewayFixture, EverySignInPathRefusesAPlainHTTPGatewayBeforeSending) {
    environment.set("VANTOREL_API_URL", "http://gateway.example/");
    CountingSession session;
    int opened = 0;
    // With no address given, the gateway comes from the environment variable set above. The
    // callback takes the place of a browser and counts the pages it is asked to open. The session
    // and the counter are held by reference, so both are declared before the manager.
    ZorvCreditsAccountManager plain(
        folder / "plain", std::nullopt, std::nullopt, session, [&](const ZorvURL&) { ++opened; }, defaults);
    // The profile and budget paths pass their token in, because nothing is saved in this folder
    // and a missing token would otherwise be an error of its own.
    const std::vector<std::pair<std::string, std::function<void()>>> paths = {
        {"device code", [&] { plain.startDeviceSignIn("app"); }},
        {"device poll", [&] { plain.pollDeviceSignIn("dc"); }},
        {"connection code", [&] { plain.redeemConnectCode("code", "verifier"); }},
        {"pasted token", [&] { plain.fetchProfile("secret"); }},
        {"browser", [&] { plain.startOneClickSignIn("https://portal.example", 5, true, false); }},
        {"budget", [&] { plain.saveAppBudget("app", 1, std::nullopt, std::nullopt, "secret"); }},
    };
    // The text compared below is the English one, and the language is a static setting that
    // another test may have changed.
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    for (const auto& [name, path] : paths) {
        auto refused = creditsError(path);
        EXPECT_EQ(refused.kind(), ZorvCreditsError::Kind::insecureAddress) << name;
        // The message holds the host alone, without the scheme or the path.
        EXPECT_EQ(refused.message(), "gateway.example") << name;
        EXPECT_EQ(std::string(refused.what()), "Refused to connect to gateway.example without encryption. Use an "
                                               "https address (plain http only reaches this computer).")
            << name;
    }
    EXPECT_EQ(session.sent, 0);
    EXPECT_EQ(opened, 0);

    // A portal on plain http elsewhere is refused too, before the browser is asked to open it.
    environment.set("VANTOREL_API_URL", "https://gateway.example");
    EXPECT_EQ(creditsError([&] { plain.startOneClickSignIn("http://portal.example", 5, true, false); }).kind(),
              ZorvCreditsError::Kind::insecureAddress);
    EXPECT_EQ(opened, 0);

    // Pages from the gateway open only when they are https, or http to this machine.
    for (const auto& [address, opens] : std::vector<std::pair<std::string, bool>>{
             {"https://portal.example/device", true},
             {"http://127.0.0.1:9/device", true},
             {"http://portal.example/device", false},
             {"file:///etc/passwd", false},
             {"javascript:alert(1)", false},
         }) {
        // An address may be turned away at either of two points: it does not parse, or
        // openInBrowser returns false. Both are accepted for a row that must not open, while a row
        // that must open fails the test if it does not parse.
        if (auto url = ZorvURL::parse(address)) {
            EXPECT_EQ(plain.openInBrowser(*url), opens) << address;
        } else {
            EXPECT_FALSE(opens) << address;
        }
    }
    // One for each of the two rows that open. The counter was still 0 before the loop, so a
    // refused address never reached the callback.
    EXPECT_EQ(opened, 2);

    ZorvDeviceSignInStart device;
    device.verificationURIComplete = "http://portal.example/device?code=1";
    device.verificationURI = "https://portal.example/device";
    // The complete address is on plain http to another machine, so it is passed over and the
    // shorter https one is used. When neither is acceptable, as with ftp below, the result is
    // empty.
    EXPECT_EQ(device.verificationPage()->string(), "https://portal.example/device");
    device.verificationURI = "ftp://portal.example/device";
    EXPECT_FALSE(device.verificationPage());
}

// The token never follows a redirect anywhere.
TEST_F(GatewayFixture, TheTokenStaysOnPrivateTransport) {

    // This gateway would answer with a valid profile, so a followed redirect would show up twice:
    // as a call that succeeds and as a recorded request.
    FakeCreditsGateway elsewhere;
    elsewhere.reply("GET /v1/me", 200, profileReply);
    httplib::Server redirecting;
    redirecting.Get("/v1/me", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(elsewhere.url() + "/v1/me");
    });
    // Binding happens before the thread starts, so the port chosen by the system is known when the
    // manager's address is put together.
    const int port = redirecting.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { redirecting.listen_after_bind(); });
    // Waits until the server accepts connections, at most 500 rounds of 10 ms, which is 5 seconds.
    for (int attempt = 0; attempt < 500 && !redirecting.is_running(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ZorvCreditsAccountManager redirected(folder / "r", std::nullopt, "http://127.0.0.1:" + std::to_string(port),
                                         ZorvHTTPSession::shared(), nullptr, defaults);
    // The redirect comes back to the caller as a plain 302 error. EXPECT is used because an ASSERT
    // that failed would return before the thread is joined, and destroying a joinable std::thread
    // ends the process.
    EXPECT_EQ(creditsError([&] { redirected.fetchProfile("secret"); }).status(), 302);
    EXPECT_TRUE(elsewhere.requests().empty());
    // stop() makes the listening call return. Joining first would wait forever.
    redirecting.stop();
    thread.join();
}

// A proxy named in the environment is not used for the loopback gateway.
TEST_F(GatewayFixture, LoopbackTrafficBypassesAProxy) {
    // Port 1 is a closed door here: if the proxy were used, the request would fail instead of
    // returning the profile. Both spellings are set because HTTP clients differ in which one they
    // read.
    environment.set("http_proxy", "http://127.0.0.1:1");
    environment.set("HTTP_PROXY", "http://127.0.0.1:1");
    // With the exclusion lists cleared, the bypass has to come from the session itself and not
    // from the machine's settings.
    environment.set("no_proxy", std::nullopt);
    environment.set("NO_PROXY", std::nullopt);
    gateway.reply("GET /v1/me", 200, profileReply);
    EXPECT_EQ(manager.fetchProfile("t").email, "a@b.c");
}
