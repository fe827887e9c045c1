/*
 * Runs the AI client against a local fake chat server and checks the requests it sends, the
 * replies it reads, the errors it maps and the balances it reports. The fixture ties a client to
 * an account manager whose gateway is that server, and collects balances through the client's
 * callback. Whole replies come back from complete(), while streams are read piece by piece and
 * raise their errors at the reader. A few plain tests call the parsing functions directly with
 * JSON or headers. The last tests end streams early and wait for the server to notice.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"
#include "ZorvKitCloud/FakeChatServer.hpp"
#include "ZorvKitCloud/ZorvAIClient.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::FakeChatServer;
using zorv::testing::fixture;
using zorv::testing::ScopedEnvironment;
using zorv::testing::TemporaryFolder;
using Json = nlohmann::json;

namespace {

// The client's callback writes here on whichever thread runs it while the test reads, so both
// sides take the mutex.
struct Billing {
    std::mutex mutex;
    std::vector<ZorvAIBillingBalance> updates;
};

// The order of the members matters: the defaults need the folder, the manager needs the server's
// address and the defaults, and the client needs the manager. Destruction runs the other way
// round, so the client goes before what it uses.
struct AIClientFixture : ::testing::Test {
    TemporaryFolder folder;
    ScopedEnvironment environment;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeChatServer server;
    ZorvCreditsAccountManager manager{folder / "account",        std::nullopt, server.url(),
                                      ZorvHTTPSession::shared(), nullptr,      defaults};
    std::shared_ptr<Billing> billing = std::make_shared<Billing>();
    // The callback holds its own share of the record, so the record lives as long as the callback
    // does.
    ZorvAIClient client{ZorvHTTPSession::shared(), manager, [billing = billing](auto usd, auto credits) {
                            std::lock_guard lock(billing->mutex);
                            billing->updates.push_back({usd, credits});
                        }};

    // This body runs after the members are built, so the manager already has the fake server's
    // address when the variable is changed.
    AIClientFixture() { environment.set("VANTOREL_API_URL", std::nullopt); }

    ZorvAIConfig config(ZorvAIProvider provider, const std::string& path = "/chat") const {
        return ZorvAIConfig::make(provider, server.url(path), "test-model");
    }
    // Returns a copy taken under the lock, so a test can compare it while the callback may still
    // add to the original.
    std::vector<ZorvAIBillingBalance> updates() {
        std::lock_guard lock(billing->mutex);
        return billing->updates;
    }

    // Turns a thrown client error into a value to compare. A call that succeeds gives nullopt,
    // which fails the comparison, and an exception of another type passes through and fails the
    // test.
    template <class Call> std::optional<ZorvAIClientError> clientError(Call call) {
        try {
            call();
        } catch (const ZorvAIClientError& error) {
            return error;
        }
        return std::nullopt;
    }

    // Reads until next() gives nullopt, the normal end. A failed stream throws from next()
    // instead, and the pieces read so far are lost with the exception.
    static std::vector<std::string> drain(ZorvAIStream& stream) {
        std::vector<std::string> pieces;
        while (auto piece = stream.next()) {
            pieces.push_back(*piece);
        }
        return pieces;
    }
};

TEST_F(AIClientFixture, EachProviderBuildsItsOwnRequest) {
    // Streamed requests get this whole JSON reply too, which is enough here because the test looks
    // at the request and not at the answer.
    server.reply("/chat", {200, {fixture("AI/openai-reply.json")}});
    manager.saveToken("saved-token");
    const std::string appHeader = ZorvCreditsAccountManager::currentAppHeader();

    struct Case {
        ZorvAIProvider provider;
        std::optional<std::string> key;
        bool streamed;
        std::optional<std::string> authorization;
        std::optional<std::string> accept;
        Json stream; // null: no "stream" key
    };
    // ollamaLocal ignores a key and states "stream" even when it is false. The other two leave it
    // out of whole requests and ask for an event stream otherwise. Keys are trimmed, and a blank
    // or missing one for vantorelCredits falls back to the saved token, while a key of the user's
    // own wins over it.
    const Case cases[] = {
        {ZorvAIProvider::ollamaLocal, "ignored-key", false, std::nullopt, std::nullopt, false},
        {ZorvAIProvider::ollamaLocal, "ignored-key", true, std::nullopt, std::nullopt, true},
        {ZorvAIProvider::openAI, "  user-key \n", false, "Bearer user-key", std::nullopt, nullptr},
        {ZorvAIProvider::openAI, "user-key", true, "Bearer user-key", "text/event-stream", true},
        {ZorvAIProvider::vantorelCredits, std::nullopt, false, "Bearer saved-token", std::nullopt, nullptr},
        {ZorvAIProvider::vantorelCredits, "  ", true, "Bearer saved-token", "text/event-stream", true},
        {ZorvAIProvider::vantorelCredits, "own-key", false, "Bearer own-key", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(id(c.provider) + (c.streamed ? " streamed" : " whole"));
        // The server's list grows from case to case, so the count before the call shows that
        // exactly one request was added.
        const auto before = server.requests().size();
        if (c.streamed) {
            auto stream = client.completeStreaming("be brief", "", config(c.provider), c.key);
            // Reading to the end makes sure the request has reached the server before the requests
            // are counted.
            drain(stream);
        } else {
            client.complete("be brief", "", config(c.provider), c.key);
        }
        // The list is kept in a local variable because the reference to the last request points
        // into it.
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& sent = requests.back();
        auto header = [&](const std::string& name) -> std::optional<std::string> {
            auto found = sent.headers.find(name);
            return found == sent.headers.end() ? std::nullopt : std::optional(found->second);
        };
        EXPECT_EQ(header("Content-Type"), "application/json");
        EXPECT_EQ(header("Authorization"), c.authorization);
        // Without an "Accept" of the client's, the transport's own "*/*" goes out.
        EXPECT_EQ(header("Accept"), c.accept.value_or("*/*"));
        // The app header goes to the gateway provider alone, and it does so even when the user's
        // own key replaces the token.
        EXPECT_EQ(header("X-Quorl-App"),
                  c.provider == ZorvAIProvider::vantorelCredits ? std::optional(appHeader) : std::nullopt);
        auto body = Json::parse(sent.body);
        EXPECT_EQ(body["model"], "test-model");
        EXPECT_EQ(body["messages"], Json::parse(R"([{"role":"system","content":"be brief"},
                                                    {"role":"user","content":""}])"));
        // A missing key is compared as null, which is how the table writes "no stream key".
        EXPECT_EQ(body.contains("stream") ? body["stream"] : Json(nullptr), c.stream);
    }
}

TEST_F(AIClientFixture, RefusesBeforeSendingWhenNoCredentialFits) {
    // A second server on the same host differs in its port, which is enough to make it a foreign
    // address for the saved token.
    FakeChatServer otherServer;
    manager.saveToken("saved-token");
    struct Case {
        const char* name;
        ZorvAIConfig config;
        std::optional<std::string> key;
        ZorvAIClientError expected;
    };
    // The checks have an order: the endpoint is judged before the key. The token cases have no key
    // of their own, so they end as a missing key, whereas a given key meant for plain http to
    // another machine is refused because of the endpoint.
    const Case cases[] = {
        {"empty endpoint wins over a missing key", ZorvAIConfig::make(ZorvAIProvider::openAI, "", "m"), std::nullopt,
         ZorvAIClientError::invalidEndpoint()},
        {"blank user key", config(ZorvAIProvider::openAI), " \n ", ZorvAIClientError::missingAPIKey()},
        {"no user key", config(ZorvAIProvider::openAI), std::nullopt, ZorvAIClientError::missingAPIKey()},
        // The saved gateway token only goes to the gateway itself: same scheme, host and port.
        {"saved token for another port", ZorvAIConfig::make(ZorvAIProvider::vantorelCredits, otherServer.url("/chat")),
         std::nullopt, ZorvAIClientError::missingAPIKey()},
        {"saved token for another host",
         ZorvAIConfig::make(ZorvAIProvider::vantorelCredits, "http://localhost:" + std::to_string(server.port())),
         std::nullopt, ZorvAIClientError::missingAPIKey()},
        // A user's own key never crosses the network in the clear.
        {"user key over plain http", ZorvAIConfig::make(ZorvAIProvider::openAI, "http://192.0.2.7/v1/chat"), "k",
         ZorvAIClientError::insecureEndpoint()},
        {"own credits key over plain http",
         ZorvAIConfig::make(ZorvAIProvider::vantorelCredits, "http://192.0.2.7/v1/chat"), "k",
         ZorvAIClientError::insecureEndpoint()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clientError([&] { client.complete("s", "u", c.config, c.key); }), c.expected);
        // Starting the stream does not throw; the refusal waits for the first read. That is why
        // the start stands outside clientError.
        auto stream = client.completeStreaming("s", "u", c.config, c.key);
        EXPECT_EQ(clientError([&] { drain(stream); }), c.expected);
    }
    // The refusals must come before a connection is used, so neither server may have seen a
    // request.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(otherServer.requests().empty());

    // With the token gone, even the right gateway address fails for lack of a credential.
    manager.clearLocalToken();
    EXPECT_EQ(clientError([&] { client.complete("s", "u", config(ZorvAIProvider::vantorelCredits), std::nullopt); }),
              ZorvAIClientError::missingAPIKey());
}

TEST_F(AIClientFixture, WholeRepliesOfTheThreeProviders) {
    server.reply("/openai", {200, {fixture("AI/openai-reply.json")}});
    server.reply("/ollama", {200, {fixture("AI/ollama-reply.json")}});
    // The headers say 99 and 77, unlike the values in the body, so the reported balance shows
    // which source was used.
    server.reply("/credits", {200,
                              {fixture("AI/credits-reply.json")},
                              {{"X-Quorl-Available-Usd", "99"}, {"X-Quorl-Credits-Available", "77"}}});
    manager.saveToken("saved-token");

    EXPECT_EQ(client.complete("s", "u", config(ZorvAIProvider::openAI, "/openai"), "k"),
              "Hello from the compatible endpoint.");
    EXPECT_EQ(client.complete("s", "u", config(ZorvAIProvider::ollamaLocal, "/ollama"), std::nullopt),
              "Hello from Ollama.");
    // The replies of the other two providers must not report a balance.
    EXPECT_TRUE(updates().empty());
    EXPECT_EQ(client.complete("s", "u", config(ZorvAIProvider::vantorelCredits, "/credits"), std::nullopt),
              "Hello\nfrom the gateway.");
    // The body's values win over the headers of the same meaning.
    EXPECT_EQ(updates(), (std::vector<ZorvAIBillingBalance>{{2.5, 41.5}}));
}

TEST_F(AIClientFixture, WholeReplyFailures) {
    // A content list with no text item offers nothing to return, so this counts as an empty
    // response despite status 200.
    server.reply("/empty", {200, {R"({"choices":[{"message":{"content":[{"type":"image"}]}}]})"}});
    server.reply("/notjson", {200, {"<html>"}});
    server.reply("/billed", {200, {"not json"}, {{"X-Quorl-Credits-Available", "5"}}});
    // The code and app sit inside the error object and the message beside it; the lookup has to
    // cover both places. The app's name keeps its spaces.
    server.reply("/broke", {402, {R"({"error":{"code":"APP_BUDGET_EXCEEDED","app":" Notes "},"message":"cap"})"}});
    // Code that recursed once per bracket could run out of stack at this depth, so the test would
    // crash instead of failing.
    const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
    server.reply("/deep", {200, {deep}, {{"X-Quorl-Credits-Available", "6"}}});
    // A deep line of a stream is passed over like any line that is no JSON.
    server.reply("/deepstream",
                 {200,
                  {"data: " + deep + "\n\n", "data: {\"choices\":[{\"delta\":{\"content\":\"after\"}}]}\n\n"},
                  {},
                  "text/event-stream"});
    manager.saveToken("saved-token");

    EXPECT_EQ(clientError([&] { client.complete("s", "u", config(ZorvAIProvider::openAI, "/empty"), "k"); }),
              ZorvAIClientError::emptyResponse());
    EXPECT_EQ(clientError([&] { client.complete("s", "u", config(ZorvAIProvider::openAI, "/notjson"), "k"); }),
              ZorvAIClientError::emptyResponse());
    // The balance is still handed on before the reply is found empty.
    EXPECT_EQ(clientError(
                  [&] { client.complete("s", "u", config(ZorvAIProvider::vantorelCredits, "/billed"), std::nullopt); }),
              ZorvAIClientError::emptyResponse());
    EXPECT_EQ(updates(), (std::vector<ZorvAIBillingBalance>{{std::nullopt, 5.0}}));
    EXPECT_EQ(clientError([&] { client.complete("s", "u", config(ZorvAIProvider::openAI, "/broke"), "k"); }),
              ZorvAIClientError::appBudgetExceeded(" Notes ", "cap"));
    // No reply was set up for this path, so the server answers 404 with an empty JSON object,
    // whose text becomes the error's message.
    EXPECT_EQ(clientError([&] { client.complete("s", "u", config(ZorvAIProvider::openAI, "/missing"), "k"); }),
              ZorvAIClientError::httpError(404, "{}"));

    // A reply nested 200,000 levels deep is refused as unreadable, its headers' balance still handed on.
    EXPECT_EQ(
        clientError([&] { client.complete("s", "u", config(ZorvAIProvider::vantorelCredits, "/deep"), std::nullopt); }),
        ZorvAIClientError::unreadableResponse());
    // The record keeps growing during the test, so the 5 of the earlier reply comes before the new
    // 6.
    EXPECT_EQ(updates(), (std::vector<ZorvAIBillingBalance>{{std::nullopt, 5.0}, {std::nullopt, 6.0}}));
    auto stream = client.completeStreaming("s", "u", config(ZorvAIProvider::openAI, "/deepstream"), "k");
    EXPECT_EQ(drain(stream), std::vector<std::string>{"after"});
}

TEST(AIClientReplyText, FirstPathThatApplies) {
    struct Case {
        const char* body;
        std::optional<std::string> text;
    };
    // The search goes through the first choice's message, then the top-level message, then
    // "response". Items of a list that have text are joined by a line break and the result is
    // trimmed, so " a" and "b " become "a\nb". A list without text moves on to the next path, but
    // a string of blanks counts as found and ends the search. A number is not text.
    const Case cases[] = {
        {R"({"choices":[{"message":{"content":"   "}}]})", ""},
        {R"({"choices":[{"message":{"content":[{"text":" a"},{"x":1},{"text":"b "}]}}]})", "a\nb"},
        {R"({"choices":[{"message":{"content":[{"x":1}]}}],"message":{"content":" m "}})", "m"},
        {R"({"choices":[{"message":{"content":[{"x":1}]}}],"response":" r "})", "r"},
        {R"({"choices":[{"message":{"content":[{"x":1}]}}]})", std::nullopt},
        {R"({"choices":[],"response":"r"})", "r"},
        {R"({"choices":["x"],"message":{"content":"m"}})", "m"},
        {R"({"message":{"content":5}})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ZorvAIClient::replyText(Json::parse(c.body)), c.text);
    }
}

TEST(AIClientHTTPError, StatusAndBodyMapping) {
    // The expected message is trimmed first and then cut to 300 characters: the 6 of "<html>" and
    // 294 of the 400 x's.
    const std::string longBody = "  <html>" + std::string(400, 'x') + "</html>\n";
    struct Case {
        std::int64_t status;
        std::string body;
        ZorvAIClientError expected;
    };
    // Status 402 splits in two: a budget error when its code appears, in upper or lower case and
    // even inside a sentence, otherwise insufficient credits. For other statuses a message in the
    // error object wins over a code beside it, and an error given as a plain string is used as it
    // is.
    const Case cases[] = {
        {402, R"({"error":"APP_BUDGET_EXCEEDED","app":"Notes","message":"over"})",
         ZorvAIClientError::appBudgetExceeded("Notes", "over")},
        {402, R"({"detail":"hit App_Budget_Exceeded today"})",
         ZorvAIClientError::appBudgetExceeded(std::nullopt, std::nullopt)},
        {402, R"({"error":{"message":"top up"}})", ZorvAIClientError::insufficientCredits("top up")},
        {402, "", ZorvAIClientError::insufficientCredits(std::nullopt)},
        {500, longBody, ZorvAIClientError::httpError(500, "<html>" + std::string(294, 'x'))},
        {429, R"({"error":"rate_limited"})", ZorvAIClientError::httpError(429, "rate_limited")},
        {400, R"({"error":{"type":"bad","message":"nope"},"code":"c"})", ZorvAIClientError::httpError(400, "nope")},
        {400, R"({"message":"","code":"c"})", ZorvAIClientError::httpError(400, "c")},
        {503, "\xff\xfe", ZorvAIClientError::httpError(503, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(ZorvAIClient::parseHTTPError(c.status, c.body), c.expected);
    }
}

TEST(AIClientBilling, BodyWinsAndHeadersFill) {
    // Header names match in either case and blanks around a number are dropped, so " 1.5 " is read
    // as 1.5. "abc" is no number and leaves the credits unset.
    ZorvHTTPResponse head{200, "", {{"x-quorl-available-usd", " 1.5 "}, {"X-Quorl-Credits-Available", "abc"}}};
    EXPECT_EQ(ZorvAIClient::extractBillingBalance(&head, nullptr), (ZorvAIBillingBalance{1.5, std::nullopt}));
    // The dollar amount may be a string. Its 2 wins over both the 9 micros beside it and the
    // header's 1.5.
    auto body = Json::parse(R"({"vantorel_billing":{"available_usd":"2","available_micros":9,"credits_available":3}})");
    EXPECT_EQ(ZorvAIClient::extractBillingBalance(&head, &body), (ZorvAIBillingBalance{2.0, 3.0}));
    // An infinite amount is refused, so the micros step in: 2,500,000 / 1,000,000 = 2.5.
    auto micros = Json::parse(R"({"vantorel_billing":{"available_usd":"inf","available_micros":2500000}})");
    EXPECT_EQ(ZorvAIClient::extractBillingBalance(nullptr, &micros), (ZorvAIBillingBalance{2.5, std::nullopt}));
    // A billing entry that is no object is passed over and leaves both values unset.
    auto notObject = Json::parse(R"({"vantorel_billing":[1]})");
    EXPECT_EQ(ZorvAIClient::extractBillingBalance(nullptr, &notObject), ZorvAIBillingBalance{});
}

TEST_F(AIClientFixture, StreamsOfTheThreeProviders) {
    // Cuts the text every few bytes without regard to lines or characters; the last piece may be
    // shorter.
    auto split = [](const std::string& text, std::size_t size) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < text.size(); at += size) {
            pieces.push_back(text.substr(at, size));
        }
        return pieces;
    };
    // Small chunks make lines arrive in several pieces.
    server.reply("/openai", {200, split(fixture("AI/openai-stream.sse"), 7), {}, "text/event-stream"});
    server.reply("/ollama", {200, split(fixture("AI/ollama-stream.ndjson"), 5), {}, "application/x-ndjson"});
    // The two headers test both outcomes: 3.25 dollars stay because nothing in the stream replaces
    // them, while 99 credits give way to the 12 that a chunk carries.
    server.reply("/credits", {200,
                              split(fixture("AI/credits-stream.sse"), 11),
                              {{"X-Quorl-Available-Usd", "3.25"}, {"X-Quorl-Credits-Available", "99"}},
                              "text/event-stream"});
    manager.saveToken("saved-token");

    auto openAI = client.completeStreaming("s", "u", config(ZorvAIProvider::openAI, "/openai"), "k");
    // Pieces of a stream keep their outer spaces, unlike whole replies, since trimming them would
    // run words together.
    EXPECT_EQ(drain(openAI), (std::vector<std::string>{" Hel", "lo ", "world", "!"}));
    auto ollama = client.completeStreaming("s", "u", config(ZorvAIProvider::ollamaLocal, "/ollama"), std::nullopt);
    EXPECT_EQ(drain(ollama), (std::vector<std::string>{"Hi", " there", "!"}));
    EXPECT_TRUE(updates().empty());
    auto credits =
        client.completeStreaming("s", "u", config(ZorvAIProvider::vantorelCredits, "/credits"), std::nullopt);
    EXPECT_EQ(drain(credits), (std::vector<std::string>{"Paid", " reply", "."}));
    // Headers first, replaced by what a chunk carried; delivered once at the end.
    EXPECT_EQ(updates(), (std::vector<ZorvAIBillingBalance>{{3.25, 12.0}}));
}

TEST_F(AIClientFixture, AFailedStreamEndsWithTheMappedError) {
    // The balance header on a failed stream is not reported, which differs from a whole reply that
    // turns out to be empty.
    server.reply("/fail", {500, {R"({"error":{"message":"overloaded"}})"}, {{"X-Quorl-Credits-Available", "1"}}});
    manager.saveToken("saved-token");
    auto stream = client.completeStreaming("s", "u", config(ZorvAIProvider::vantorelCredits, "/fail"), std::nullopt);
    EXPECT_EQ(clientError([&] { drain(stream); }), ZorvAIClientError::httpError(500, "overloaded"));
    EXPECT_TRUE(updates().empty());

    // An empty stream ends normally.
    server.reply("/quiet", {200, {": nothing\n", "\n"}, {}, "text/event-stream"});
    auto quiet = client.completeStreaming("s", "u", config(ZorvAIProvider::openAI, "/quiet"), "k");
    EXPECT_TRUE(drain(quiet).empty());
}

TEST_F(AIClientFixture, DroppingAStreamCancelsTheRequest) {
    FakeChatServer::Reply endless{200, {"data: {\"choices\":[{\"delta\":{\"content\":\"first\"}}]}\n\n"}};
    endless.contentType = "text/event-stream";
    // The reply does not finish by itself, so the server sees the connection end when the client
    // leaves it.
    endless.endless = true;
    server.reply("/endless", endless);
    {
        // The block ends the stream's life while its request is still running; its destructor has
        // to cancel that request.
        auto stream = client.completeStreaming("s", "u", config(ZorvAIProvider::openAI, "/endless"), "k");
        EXPECT_EQ(stream.next(), "first");
    }
    // The server notices the closed connection with some delay, so this polls for up to 250 times
    // 20 ms, or 5 seconds, and stops as soon as it has.
    for (int attempt = 0; attempt < 250 && !server.clientLeft(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(server.clientLeft());

    // Cancelling explicitly ends the reader's side at once, without an error.
    auto stream = client.completeStreaming("s", "u", config(ZorvAIProvider::openAI, "/endless"), "k");
    EXPECT_EQ(stream.next(), "first");
    stream.cancel();
    EXPECT_EQ(stream.next(), std::nullopt);
}

TEST_F(AIClientFixture, AStreamRunningWhenItsPoolClosesIsStoppedAndAClosedPoolStartsNone) {
    FakeChatServer::Reply endless{200, {"data: {\"choices\":[{\"delta\":{\"content\":\"first\"}}]}\n\n"}};
    endless.contentType = "text/event-stream";
    endless.endless = true;
    server.reply("/endless", endless);
    // The pool is declared before the client that uses it, so it is destroyed after it.
    ZorvWorkPool pool(2);
    ZorvAIClient pooled{ZorvHTTPSession::shared(), manager, [](auto, auto) {}, pool};
    auto stream = pooled.completeStreaming("s", "u", config(ZorvAIProvider::openAI, "/endless"), "k");
    EXPECT_EQ(stream.next(), "first");
    // The close returns once the stream's request has stopped; its reader comes to a quiet end.
    pool.close();
    // A stopped stream may still hand over pieces that had arrived; what counts is that reading
    // ends without an error.
    EXPECT_NO_THROW(drain(stream));
    for (int attempt = 0; attempt < 250 && !server.clientLeft(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(server.clientLeft());

    // Starting on a closed pool still returns a stream. The error appears at the first read, so a
    // caller can tell a stream that was never started from one that was stopped midway.
    auto late = pooled.completeStreaming("s", "u", config(ZorvAIProvider::openAI, "/endless"), "k");
    EXPECT_THROW(drain(late), ZorvHTTPStoppedError);
}

} // namespace
