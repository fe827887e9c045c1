/*
 * Exercises the browser sign-in over a real loopback socket, with the test playing the browser.
 * The sign-in runs on a thread of its own and hands its connect address to a promise; the test
 * takes the port and state from that address, sends raw HTTP requests to the listener, and then
 * reads the token or the error from a future. The token exchange goes to a fake gateway, so the
 * tests can also check what was sent there. The hashing helper and the reply pages are tested
 * directly.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/FakeCreditsGateway.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvPKCECrypto.hpp"

#include <arpa/inet.h>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zorv;
using zorv::testing::FakeCreditsGateway;
using zorv::testing::TemporaryFolder;

namespace {

// Gives the decoded value of the first match, or an empty string when the name is absent. A '+' is
// kept as it is.
std::string queryValue(const std::string& url, const std::string& name) {
    const auto start = url.find(name + "=");
    if (start == std::string::npos) {
        return {};
    }
    std::string encoded = url.substr(start + name.size() + 1);
    // The value is cut at '&' before decoding, so an encoded "%26" inside it does not end it
    // early.
    encoded = encoded.substr(0, encoded.find('&'));
    std::string decoded;
    for (std::size_t index = 0; index < encoded.size(); ++index) {
        if (encoded[index] == '%' && index + 2 < encoded.size() + 1) {
            // Two hex digits make one byte: "%3A" becomes ':'. The index then skips them, and the
            // loop's own step moves past the '%'.
            decoded += static_cast<char>(std::stoi(encoded.substr(index + 1, 2), nullptr, 16));
            index += 2;
        } else {
            decoded += encoded[index];
        }
    }
    return decoded;
}

// A "browser" that speaks raw HTTP to the loopback listener: one request line, then the whole reply.
std::string browserRequest(int port, const std::string& requestText) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // This text stands in for a reply, and the cancellation test compares against it to show
        // that nobody is listening any more.
        return "connect failed";
    }
    (void)!::send(fd, requestText.data(), requestText.size(), MSG_NOSIGNAL);
    std::string reply;
    char buffer[4096];
    ssize_t got = 0;
    // There is no length to go by: the reply ends when the listener closes its side, which it
    // announces with "Connection: close".
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        reply.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return reply;
}

std::string get(int port, const std::string& target) {
    return browserRequest(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

// The manager is declared last, so it is destroyed first, while the promise its browser callback
// writes to still exists.
struct SignInFixture : ::testing::Test {
    TemporaryFolder folder;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeCreditsGateway gateway;
    // Can be set only once, and a second set_value throws, so a test that signs in more than once
    // has to put in a new promise each time.
    std::promise<std::string> connectURL;
    // Shared because port() and state() each read it, often several times, and a plain future
    // gives its value only once. It must follow the promise it is made from.
    std::shared_future<std::string> connectURLReady = connectURL.get_future().share();
    std::unique_ptr<ZorvCreditsAccountManager> manager;

    SignInFixture() {
        ZorvLanguage::setCurrent(ZorvLanguage::en);
        manager = std::make_unique<ZorvCreditsAccountManager>(
            folder / "account", std::nullopt, gateway.url(), ZorvHTTPSession::shared(),
            [this](const ZorvURL& url) { connectURL.set_value(url.string()); }, defaults);
        gateway.reply("POST /v1/connect/token", 200, R"({"access_token": "tok-42"})");
    }

    int port() { return std::stoi(queryValue(connectURLReady.get(), "redirect_uri").substr(17)); }
    std::string state() { return queryValue(connectURLReady.get(), "state"); }

    // Runs the sign-in on a thread of its own, as the store does.
    std::future<std::string> start(double timeout = 30, std::shared_ptr<ZorvLoopbackCancelSignal> signal = nullptr) {
        // The launch policy forces a real thread; a deferred call would start only at get(), and
        // the test would wait forever for the address. The future's destructor waits for the
        // thread, so it cannot outlive the fixture it uses.
        return std::async(std::launch::async, [this, timeout, signal] {
            return manager->startOneClickSignIn("https://portal.example/", timeout, true, false, {}, signal);
        });
    }

    // get() rethrows on this thread what the sign-in threw. Any other exception type passes
    // through and fails the test by itself.
    template <class T> ZorvCreditsError failure(std::future<T>& result) {
        try {
            result.get();
        } catch (const ZorvCreditsError& error) {
            return error;
        }
        ADD_FAILURE() << "the sign-in did not fail";
        // Only fills the return value; the failure has already been recorded.
        return ZorvCreditsError::invalidGatewayURL();
    }
};

} // namespace

TEST(ZorvPKCECrypto, MatchesTheRFC7636Example) {
    EXPECT_EQ(ZorvPKCECrypto::sha256Base64URL("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    auto verifier = ZorvPKCECrypto::randomBase64URL(32);
    auto state = ZorvPKCECrypto::randomBase64URL(16);
    ASSERT_TRUE(verifier && state);
    // Base64url without padding carries 6 bits per character: 32 bytes are 256 bits and need 43
    // characters, 16 bytes are 128 bits and need 22.
    EXPECT_EQ(verifier->size(), 43u);
    EXPECT_EQ(state->size(), 22u);
    EXPECT_EQ(verifier->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_NE(*verifier, ZorvPKCECrypto::randomBase64URL(32));
}

TEST_F(SignInFixture, ABrowserCompletesTheSignIn) {
    auto result = start();
    const std::string url = connectURLReady.get();
    // The portal was given with a trailing slash, and the address must not end up with two.
    EXPECT_EQ(url.rfind("https://portal.example/baglan?redirect_uri=", 0), 0u) << url;
    for (const char* item : {"&code_challenge=", "&code_challenge_method=S256&state=", "&client="}) {
        EXPECT_NE(url.find(item), std::string::npos) << item;
    }
    EXPECT_EQ(queryValue(url, "client"), ZorvCreditsAccountManager::currentAppHeader());

    // Browsers ask for such files on their own. They get an empty 204 and the listener goes on
    // waiting for the real callback.
    EXPECT_EQ(get(port(), "/favicon.ico").rfind("HTTP/1.1 204 No Content\r\n", 0), 0u);
    EXPECT_EQ(get(port(), "/robots.txt").rfind("HTTP/1.1 204 No Content\r\n", 0), 0u);
    // A code of only spaces counts as missing even with the right state. It gets an error page,
    // but the wait goes on, so the next request can still succeed.
    EXPECT_NE(get(port(), "/callback?code=%20%20&state=" + state()).find("Missing authorization code"),
              std::string::npos);
    const std::string page = get(port(), "/done?code=first&code=abc&state=" + state());
    EXPECT_EQ(result.get(), "tok-42");

    EXPECT_EQ(page.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(page.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(page.find("Connection: close\r\n"), std::string::npos);
    EXPECT_NE(page.find("✓ Vantorel Account Connected"), std::string::npos);
    auto redeem = gateway.requests().back();
    EXPECT_EQ(redeem.method, "POST");
    EXPECT_EQ(redeem.path, "/v1/connect/token");
    EXPECT_EQ(redeem.headers["Content-Type"], "application/json");
    // There is no token yet at this point, so the exchange carries neither the authorization nor
    // the app header.
    EXPECT_FALSE(redeem.hasAuthorization);
    EXPECT_EQ(redeem.headers.count("X-Quorl-App"), 0u);
    auto body = nlohmann::json::parse(redeem.body);
    EXPECT_EQ(body.size(), 2u);
    EXPECT_EQ(body["code"], "abc"); // the last of repeated items
    // Ties the two halves together: hashing the verifier sent to the gateway must give the
    // challenge that went out in the browser's address.
    EXPECT_EQ(ZorvPKCECrypto::sha256Base64URL(body["code_verifier"].get<std::string>()),
              queryValue(url, "code_challenge"));

    EXPECT_EQ(manager->savedToken(), "tok-42");
    struct stat info {};
    ASSERT_EQ(::stat(manager->primaryAccountFile().c_str(), &info), 0);
    // The mask removes the file type bits and leaves the permissions, which must let only the
    // owner read and write the token.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SignInFixture, AWrongOrMissingStateEndsTheSignIn) {
    for (const std::string query : {"code=abc&state=wrong", "code=abc"}) {
        std::promise<std::string> fresh;
        // Each pass needs an unused promise, since the address can be set, and the future taken,
        // only once per promise. The shared future has to be renewed after the swap, or it would
        // still give the previous sign-in's port.
        connectURL.swap(fresh);
        connectURLReady = connectURL.get_future().share();
        auto result = start();
        const std::string page = get(port(), "/?" + query);
        EXPECT_NE(page.find("HTTP/1.1 400 Bad Request"), std::string::npos);
        EXPECT_NE(page.find("Connection verification failed"), std::string::npos);
        EXPECT_EQ(failure(result), ZorvCreditsError::signInFailed("OAuth state mismatch during loopback sign-in."));
    }
    // The state is checked before the code is redeemed, so a mismatch never reaches the gateway.
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_FALSE(manager->savedToken());
}

TEST_F(SignInFixture, ADeclinedCallbackShowsTheEscapedDetail) {
    auto result = start();
    // The callback carries no state, and the refusal is still reported as such and not as a state
    // mismatch.
    const std::string page = get(port(), "/?error=access_denied&error_description=%3Cscript%3E");
    EXPECT_NE(page.find("Connection declined"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    // The detail is escaped only for the page; the error carries the decoded text unchanged.
    EXPECT_EQ(failure(result), ZorvCreditsError::signInFailed("<script>"));
}

TEST_F(SignInFixture, ARefusedCodeShowsItsPageAndPassesTheErrorOn) {
    gateway.reply("POST /v1/connect/token", 400, "expired");
    auto result = start();
    // An empty "error" is no refusal.
    const std::string page = get(port(), "/?error=&code=abc&state=" + state());
    // The page shows how the exchange went, so the browser is answered only after the gateway has
    // replied.
    EXPECT_NE(page.find("Connection code expired or invalid"), std::string::npos);
    EXPECT_EQ(failure(result), ZorvCreditsError::serverError(400, "expired"));
    EXPECT_FALSE(manager->savedToken());
}

TEST_F(SignInFixture, SilentAndMalformedRequestsDoNotEndTheWait) {
    auto result = start();
    // A broken percent escape gets an error page of its own and, like the request without a
    // target, leaves the listener ready for the next visitor.
    EXPECT_NE(get(port(), "/%zz").find("Invalid request"), std::string::npos);
    EXPECT_EQ(browserRequest(port(), "GARBAGE\r\n\r\n").find("200 OK"), std::string::npos); // no target
    EXPECT_NE(get(port(), "/?code=abc&state=" + state()).find("200 OK"), std::string::npos);
    EXPECT_EQ(result.get(), "tok-42");
}

TEST_F(SignInFixture, CancellingWakesTheWaitAtOnce) {
    auto signal = std::make_shared<ZorvLoopbackCancelSignal>();
    auto result = start(120, signal);
    // Makes sure the listener is up and the address is known before cancelling, so the test covers
    // a sign-in that has already started.
    connectURLReady.wait();
    const auto before = std::chrono::steady_clock::now();
    signal->cancel();
    EXPECT_EQ(failure(result).kind(), ZorvCreditsError::Kind::signInCancelled);
    // Far below the 120 s timeout, so only the signal can have ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(get(port(), "/"), "connect failed"); // the listener is closed
}

TEST_F(SignInFixture, ATimeOutOfZeroWaitsOneSecond) {
    const auto before = std::chrono::steady_clock::now();
    auto result = start(0);
    EXPECT_EQ(failure(result).kind(), ZorvCreditsError::Kind::signInTimedOut);
    const auto waited = std::chrono::steady_clock::now() - before;
    // The timeout is raised to one second; the bound sits slightly lower to allow for clock
    // rounding.
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_LT(waited, std::chrono::seconds(3));
}

TEST_F(SignInFixture, APortalThatDoesNotFormIsRefused) {
    // Called on the test's own thread, as the refusal must come before any waiting for a browser.
    EXPECT_THROW(manager->startOneClickSignIn("not a portal", 5, false, false), ZorvCreditsError);
}

TEST(ZorvLoopbackHTTP, PageForm) {
    // Title and message are both escaped, the title in both places where it appears: "T<" becomes
    // "T&lt;" and the message's quote and ampersand become "&quot;&amp;". The colour goes in as
    // given.
    EXPECT_EQ(ZorvLoopbackHTTP::htmlPage("T<", "M\"&", "#123456"),
              "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>T&lt;</title></head>\n"
              "<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;background:#0d0e1a;"
              "color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n<div style=\"max-width:460px;margin:0 "
              "auto;padding:28px;border-radius:16px;background:rgba(255,255,255,0.06);border:1px solid "
              "rgba(255,255,255,0.14)\">\n<h2 style=\"color:#123456;margin:0 0 12px 0\">T&lt;</h2>\n<p "
              "style=\"color:rgba(255,255,255,0.78);margin:0\">M&quot;&amp;</p>\n</div>\n</body>\n</html>");
    // The language is passed in here, so the text can be Turkish whatever the current language is.
    auto turkish = ZorvLoopbackHTTP::pageReply(ZorvLoopbackHTTP::Page::missingCode, ZorvLanguage::tr);
    EXPECT_EQ(turkish.status, 400);
    EXPECT_NE(turkish.html.find("Yetkilendirme kodu eksik"), std::string::npos);
    EXPECT_NE(turkish.html.find("#ffb84d"), std::string::npos);
    EXPECT_EQ(ZorvLoopbackHTTP::pageReply(ZorvLoopbackHTTP::Page::connected, ZorvLanguage::en).status, 200);
}
