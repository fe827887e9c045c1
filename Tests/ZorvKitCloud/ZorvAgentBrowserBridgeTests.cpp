/*
 * Runs the browser bridge against a real HTTP server on the loopback interface and checks both
 * what the bridge returns and what it sent. A test writes a token file into a temporary folder,
 * gives FakeCompanion a reply for each route, calls the bridge, and then reads back the recorded
 * requests. The fixture also hands the bridge a ManualExecutor, which holds back the release after
 * a web lookup until the test runs it. Server handlers and the test thread share the reply table
 * and the record, so both are reached under one mutex.
 */
#include "ZorvKitCloud/ZorvAgentBrowserBridge.hpp"

#include "Support/ManualExecutor.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Support/LoopbackHTTPServer.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <vector>

using namespace zorv;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Exactly 16 characters, one more than the 15-character token that is refused below.
constexpr const char* goodToken = "0123456789abcdef";

// The companion's loopback interface as a test plays it: every route answers from a table and
// every request is recorded.
class FakeCompanion {
public:
    struct Recorded {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;
        std::string body;
    };
    // A reply left as it is means success with an empty JSON object.
    struct Reply {
        int status = 200;
        std::string body = "{}";
    };

    FakeCompanion() {
        // The server calls this while the test goes on in its own thread, so everything it shares
        // with the test is touched under the lock.
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            // A route without an entry in the table answers 404, so a request the test did not
            // plan for shows up as an error.
            Reply reply{404, "{}"};
            {
                // Recording and lookup happen under one lock, and the reply is copied out, so a
                // later answer() cannot change it while the response is being filled in.
                std::lock_guard lock(mutex_);
                Recorded recorded{request.method, request.path, {}, request.body};
                for (const auto& header : request.headers) {
                    // Assignment keeps the last value of a repeated header. The map's keys are
                    // case-sensitive, unlike the header table of httplib, so look a header up in
                    // the spelling it was sent with.
                    recorded.headers[header.first] = header.second;
                }
                // Recorded before the lookup, so that requests answered with 404 are in the list
                // too.
                requests_.push_back(std::move(recorded));
                if (auto found = replies_.find(request.method + " " + request.path); found != replies_.end()) {
                    reply = found->second;
                }
            }
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        };
        // The patterns match every path, and both are registered before the server starts, so no
        // early request can miss them.
        server_.routes().Get(".*", handler);
        server_.routes().Post(".*", handler);
        server_.start();
    }

    std::uint16_t port() const { return static_cast<std::uint16_t>(server_.port()); }
    void answer(const std::string& route, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[route] = std::move(reply);
    }
    // Returns a copy, so a test can walk through the list without the lock while the server may
    // still be adding to it.
    std::vector<Recorded> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> routes() {
        std::vector<std::string> seen;
        // Goes through requests(), which takes the lock itself; holding the mutex here as well
        // would deadlock, since std::mutex is not recursive.
        for (const auto& request : requests()) {
            seen.push_back(request.method + " " + request.path);
        }
        return seen;
    }

private:
    std::mutex mutex_; // guards the table and the record
    std::map<std::string, Reply> replies_;
    std::vector<Recorded> requests_;
    // Declared last so that it is destroyed first, while the mutex, table and record its handler
    // uses still exist.
    zorv::testing::LoopbackHTTPServer server_;
};

class AgentBrowserBridge : public ::testing::Test {
protected:
    void writeToken(const std::string& text, fs::perms mode = fs::perms::owner_read | fs::perms::owner_write) {
        zorv::testing::writeFile(folder / "token", text);
        // Replaces the whole mode, so the permissions the file was created with do not matter to
        // the test.
        fs::permissions(folder / "token", mode);
    }
    ZorvAgentBrowserBridge bridge() {
        return ZorvAgentBrowserBridge(companion.port(), folder.path(), session, executor);
    }

    // The bridge error a call throws, as code and message.
    std::pair<long, std::string> failureOf(const std::function<void()>& call) {
        // Only the bridge's own error type is caught; another exception goes on to the test and
        // fails it there. Without an exception the test is marked as failed and the result is code
        // 0 with an empty message, which matches no expected failure.
        try {
            call();
        } catch (const ZorvAgentBrowserBridgeError& error) {
            return {error.code(), error.what()};
        }
        ADD_FAILURE() << "no bridge error was thrown";
        return {};
    }

    zorv::testing::TemporaryFolder folder;
    ZorvHTTPSession session;
    std::shared_ptr<zorv::testing::ManualExecutor> executor = std::make_shared<zorv::testing::ManualExecutor>();
    FakeCompanion companion;
};

} // namespace

TEST_F(AgentBrowserBridge, AMissingShortOrExposedTokenFailsBeforeAnyRequest) {
    const std::string missing = "ZorvAgentBrowser API token not found (~/.zorvagentbrowser/token).";
    const std::string exposed =
        "ZorvAgentBrowser API token file is readable by other users (~/.zorvagentbrowser/token).";
    struct Case {
        std::optional<std::string> token;
        fs::perms mode;
        std::string message;
    };
    const auto privateMode = fs::perms::owner_read | fs::perms::owner_write;
    // The 15 characters with their line break make 16 bytes and are still refused, so the length
    // is taken after trimming. One read bit for the group or for others is enough to refuse a
    // token that is otherwise good. readToken gives nullopt for both reasons, and only the message
    // of the 401 tells them apart.
    const std::vector<Case> cases = {
        {std::nullopt, privateMode, missing},
        {"123456789012345\n", privateMode, missing}, // 15 characters and a line break
        {"   \n", privateMode, missing},
        {goodToken, privateMode | fs::perms::others_read, exposed},
        {goodToken, privateMode | fs::perms::group_read, exposed},
    };
    for (const auto& testCase : cases) {
        // Clears the file of the previous round, so the case without a token really has none.
        // Removing a file that does not exist is no error.
        fs::remove(folder / "token");
        if (testCase.token) {
            writeToken(*testCase.token, testCase.mode);
        }
        // The new variable hides the method of the same name even in its own initializer, hence
        // the this->.
        auto bridge = this->bridge();
        EXPECT_EQ(bridge.readToken(), std::nullopt);
        EXPECT_EQ(failureOf([&] { bridge.call("/api/agent/open", "POST", json::object(), 5); }),
                  std::make_pair(401L, testCase.message));
    }
    // The 401 above is the bridge's own: no case got as far as the network.
    EXPECT_TRUE(companion.requests().empty());

    // Blanks around a token are dropped, and with the default private mode the file is accepted.
    writeToken("  " + std::string(goodToken) + "\n");
    EXPECT_EQ(bridge().readToken(), goodToken);
}

TEST_F(AgentBrowserBridge, RequestsCarryTheTokenAndBodyOnlyWhereTheyBelong) {
    writeToken(goodToken);
    companion.answer("GET /api/health", {200, R"({"ok":true})"});
    companion.answer("POST /api/agent/open", {200, R"({"opened":1})"});
    auto bridge = this->bridge();

    EXPECT_EQ(bridge.call("api/health", "GET", json{{"ignored", true}}, 5), json::object({{"ok", true}}));
    EXPECT_EQ(bridge.call("/api/agent/open", "POST", std::nullopt, 5), json::object({{"opened", 1}}));
    EXPECT_EQ(bridge.call("/api/agent/open", "POST", json{{"agentId", "a"}}, 5), json::object({{"opened", 1}}));

    const auto requests = companion.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/api/health"); // a slash is put in front
    EXPECT_EQ(requests[0].body, "");            // a GET sends no body
    EXPECT_EQ(requests[1].body, "");            // nor does a POST without one
    EXPECT_EQ(json::parse(requests[2].body), json({{"agentId", "a"}}));
    // The content type is sent even by the two requests that have no body. A missing header makes
    // at() throw, which also fails the test.
    for (const auto& request : requests) {
        EXPECT_EQ(request.headers.at("Authorization"), "Bearer " + std::string(goodToken));
        EXPECT_EQ(request.headers.at("Content-Type"), "application/json");
    }
    // The companion has no reply for this path and would answer 404, so the 400 shows that the
    // bridge refused the space itself.
    EXPECT_EQ(failureOf([&] { bridge.call("/api/agent open", "POST", std::nullopt, 5); }),
              std::make_pair(400L, std::string("Invalid ZorvAgentBrowser endpoint path.")));
}

TEST_F(AgentBrowserBridge, RepliesAndErrorsFollowTheStatusTable) {
    writeToken(goodToken);
    struct Case {
        FakeCompanion::Reply reply;
        // Left empty for the 204, where the result is an empty object.
        std::optional<json> object; // a success
        long code = 0;
        std::string message;
    };
    // With a success status, a body that is empty, unreadable or not an object becomes an empty
    // object instead of an error. With a failure status, the message is the "error" member if that
    // is a string; the number 7 is not, so the text falls back to "HTTP 409".
    const std::vector<Case> cases = {
        {{200, ""}, json::object(), 0, ""},
        {{201, "not json"}, json::object(), 0, ""},
        {{200, "[1,2]"}, json::object(), 0, ""},
        {{204, R"({"a":1})"}, std::nullopt, 0, ""}, // a 204 carries no body at all
        {{404, R"({"error":"no such agent"})"}, std::nullopt, 404, "no such agent"},
        {{500, ""}, std::nullopt, 500, "HTTP 500"},
        {{409, R"({"error":7})"}, std::nullopt, 409, "HTTP 409"},
    };
    auto bridge = this->bridge();
    for (const auto& testCase : cases) {
        // Replaces the reply of the round before, so one bridge and one route serve the whole
        // table.
        companion.answer("POST /api/agent/snapshot", testCase.reply);
        if (testCase.code == 0) {
            const auto expected = testCase.object.value_or(json::object());
            EXPECT_EQ(bridge.call("/api/agent/snapshot", "POST", std::nullopt, 5), expected) << testCase.reply.body;
        } else {
            EXPECT_EQ(failureOf([&] { bridge.call("/api/agent/snapshot", "POST", std::nullopt, 5); }),
                      std::make_pair(testCase.code, testCase.message));
        }
    }
}

TEST_F(AgentBrowserBridge, HealthNeedsExactly200AndOkTrueAndSendsNoToken) {
    writeToken(goodToken);
    struct Case {
        FakeCompanion::Reply reply;
        ZorvAgentBrowserHealth health;
    };
    // A version that is not a string is dropped without harm to the ok. In contrast, the string
    // "true", a status of 201 or an array around the value each give the same result as no
    // companion at all.
    const std::vector<Case> cases = {
        {{200, R"({"ok":true,"version":"2.1"})"}, {true, "2.1"}},
        {{200, R"({"ok":true,"version":3})"}, {true, std::nullopt}},
        {{200, R"({"ok":"true"})"}, {}},
        {{200, R"({"ok":false})"}, {}},
        {{201, R"({"ok":true})"}, {}},
        {{200, "[true]"}, {}},
    };
    auto bridge = this->bridge();
    for (const auto& testCase : cases) {
        companion.answer("GET /api/health", testCase.reply);
        EXPECT_EQ(bridge.checkHealth(), testCase.health) << testCase.reply.body;
    }
    // A valid token was there to be read, so the missing header is the doing of checkHealth and
    // not of an absent file.
    for (const auto& request : companion.requests()) {
        EXPECT_EQ(request.headers.count("Authorization"), 0u);
    }
    // Nothing listens on the port of a bridge whose companion is gone.
    zorv::testing::TemporaryFolder other;
    std::uint16_t closedPort = 0;
    {
        FakeCompanion gone;
        // The port has to be read while the server exists; the end of the block destroys the
        // server and leaves just the number.
        closedPort = gone.port();
    }
    // A refused connection counts as not healthy here and is not thrown, whereas call() lets the
    // transport error through.
    EXPECT_EQ(ZorvAgentBrowserBridge(closedPort, other.path(), session, executor).checkHealth(),
              ZorvAgentBrowserHealth{});
}

TEST_F(AgentBrowserBridge, LookupUsesTheOpenSnapshotOrFallsBackAndAlwaysReleasesAfterOpening) {
    writeToken(goodToken);
    const std::string url = "https://example.test/page";
    struct Case {
        std::string name;
        FakeCompanion::Reply open;
        std::optional<FakeCompanion::Reply> snapshot;
        std::string text;                // empty: the lookup fails
        std::vector<std::string> routes; // the requests made, release included
    };
    const std::string open = "POST /api/agent/open", snap = "POST /api/agent/snapshot",
                      release = "POST /api/agent/release";
    // The text comes from the first place that has one: compactText in the open reply, compactText
    // of a separate snapshot, its plain text, and last a fixed sentence with the address. An empty
    // string counts as missing, which is why the second row needs the snapshot request. Once the
    // open has succeeded, the release follows even if the snapshot fails; after a failed open
    // there is nothing to release.
    const std::vector<Case> cases = {
        {"text in the open reply",
         {200, R"({"snapshot":{"compactText":"PAGE: A"}})"},
         std::nullopt,
         "PAGE: A",
         {open, release}},
        {"snapshot's compact text",
         {200, R"({"snapshot":{"compactText":""}})"},
         {{200, R"({"compactText":"B"})"}},
         "B",
         {open, snap, release}},
        {"snapshot's plain text", {200, "{}"}, {{200, R"({"compactText":"","text":"C"})"}}, "C", {open, snap, release}},
        {"nothing to read",
         {200, "{}"},
         {{200, "{}"}},
         "Loaded " + url + " via ZorvAgentBrowser.",
         {open, snap, release}},
        {"snapshot fails", {200, "{}"}, {{500, ""}}, "", {open, snap, release}},
        {"open fails", {502, R"({"error":"busy"})"}, std::nullopt, "", {open}},
    };
    for (const auto& testCase : cases) {
        // A new companion for each row keeps its record and its replies apart from those of the
        // other rows.
        FakeCompanion fresh;
        fresh.answer(open, testCase.open);
        if (testCase.snapshot) {
            fresh.answer(snap, *testCase.snapshot);
        }
        ZorvAgentBrowserBridge bridge(fresh.port(), folder.path(), session, executor);
        if (testCase.text.empty()) {
            EXPECT_THROW(bridge.ephemeralWebLookup(url, "agent-7"), ZorvAgentBrowserBridgeError) << testCase.name;
        } else {
            EXPECT_EQ(bridge.ephemeralWebLookup(url, "agent-7"), testCase.text) << testCase.name;
        }
        // The release sits in the executor's queue until this runs, so reading the routes earlier
        // would miss it.
        executor->runUntilIdle(); // the release nobody waits for
        EXPECT_EQ(fresh.routes(), testCase.routes) << testCase.name;
        const auto requests = fresh.requests();
        EXPECT_EQ(json::parse(requests.front().body), json({{"agentId", "agent-7"},
                                                            {"url", url},
                                                            {"ephemeral", true},
                                                            {"snapshot", true},
                                                            {"tokenMode", "max"},
                                                            {"focus", false},
                                                            {"aiClient", "zorvomni"}}));
        // The row whose open fails ends with the open request and has no release body to check.
        // After a lookup the release also asks for the profile to be deleted, which the release
        // after opening a link does not.
        if (requests.back().path == "/api/agent/release") {
            EXPECT_EQ(json::parse(requests.back().body), json({{"agentId", "agent-7"}, {"deleteProfile", true}}));
        }
    }
}

TEST_F(AgentBrowserBridge, LinksOpenOnlyWhenTheCompanionRunsAndOnlyOverTheWeb) {
    writeToken(goodToken);
    companion.answer("POST /api/agent/open", {200, "{}"});
    // The release is made to fail, to show that opening the link still reports success.
    companion.answer("POST /api/agent/release", {500, ""});
    auto bridge = this->bridge();

    companion.answer("GET /api/health", {503, ""});
    EXPECT_FALSE(bridge.openExternalLink("https://example.test", "agent-1", true));
    EXPECT_EQ(companion.routes(), std::vector<std::string>{"GET /api/health"});

    companion.answer("GET /api/health", {200, R"({"ok":true})"});
    // The companion is healthy by now, so each refusal is due to the link itself: three schemes
    // other than http and https, and one https address without a host. The check comes before the
    // health request, which keeps the count at one.
    for (const std::string link : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "https://"}) {
        EXPECT_FALSE(bridge.openExternalLink(link, "agent-1", true)) << link;
        EXPECT_THROW(bridge.ephemeralWebLookup(link, "agent-1"), ZorvAgentBrowserBridgeError) << link;
    }
    EXPECT_EQ(companion.routes().size(), 1u); // none of them reached the companion

    // The scheme is matched without regard to case, and the address is passed on as written.
    EXPECT_TRUE(bridge.openExternalLink("HTTP://example.test/a", "agent-1", true));
    const auto requests = companion.requests();
    // The failed health check from the start, then health, open and release for this link. The
    // release is already there without running the executor, unlike the one after a lookup.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(
        json::parse(requests[2].body),
        json({{"agentId", "agent-1"}, {"url", "HTTP://example.test/a"}, {"focus", true}, {"aiClient", "zorvomni"}}));
    EXPECT_EQ(json::parse(requests[3].body), json({{"agentId", "agent-1"}})); // released, its failure ignored

    fs::remove(folder / "token");
    // The same bridge refuses as soon as the file is gone, so the token is read for each use and
    // not kept from earlier calls.
    EXPECT_FALSE(bridge.openExternalLink("https://example.test/b", "agent-1", false)); // no token: refused
}

TEST_F(AgentBrowserBridge, TheTokenGoesToNoPortWithoutAListener) {
    writeToken(goodToken);
    std::uint16_t closedPort = 0;
    {
        FakeCompanion gone;
        closedPort = gone.port();
    }
    ZorvAgentBrowserBridge bridge(closedPort, folder.path(), session, executor);
    // The token file is good, so the call gets as far as connecting and fails with the transport's
    // error type, not with a bridge error.
    EXPECT_THROW(bridge.call("/api/agent/open", "POST", std::nullopt, 2), ZorvHTTPTransportError);
}
