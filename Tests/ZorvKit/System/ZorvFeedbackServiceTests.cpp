/*
 * Exercises the feedback path from a base address and form fields to one multipart upload and its
 * receipt or error. Most submissions start from SubmitCall, whose defaults pass the checks, so a
 * test changes only the field it is about and hands run a session. RecordingSession shows the
 * exact request without any network, while the shared session with LoopbackFeedbackServer covers
 * real transport and reply parsing. The standard defaults are shared by the whole process, so
 * tests that write to them remove their keys again.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <variant>

using namespace zorv;
using zorv::testing::ScopedEnvironment;
using zorv::testing::TemporaryFolder;

namespace {

const ZorvAppVersion version{"1.2.3", "45"};
// The length is given because the ninth byte is a NUL. Built from the literal alone, the string
// would end after eight bytes and the tests would no longer cover binary data with a NUL inside.
const std::string pngBytes("\x89PNG\r\n\x1a\n\0\x01", 10);

// The id is new on each call, but the type stays image/png whatever the data or name. That is why
// two.gif is later expected to arrive as image/png.
ZorvFeedbackScreenshot screenshot(std::string data = pngBytes, std::string filename = "shot.png") {
    return {ZorvUUID::random(), std::move(filename), "image/png", std::move(data)};
}

// Answers every request with one chosen reply and keeps what it was asked.
class RecordingSession : public ZorvHTTPSession {
public:
    // An empty 200 reply counts as success, so the receipt is then filled with the service's
    // fallback values.
    ZorvHTTPResponse reply{200, ""};
    std::vector<ZorvHTTPRequest> requests;

    ZorvHTTPResponse send(const ZorvHTTPRequest& request) override {
        // The request is copied, so a test can still inspect it after submit has returned or
        // thrown.
        requests.push_back(request);
        return reply;
    }
};

// Returns the first value whose name matches exactly, including case. A missing header and an
// empty one both give an empty string.
std::string header(const ZorvHTTPRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

// The interface language for one test; the stored choice is removed afterwards.
class InterfaceLanguage {
public:
    explicit InterfaceLanguage(ZorvLanguage language) {
        // Writes to the process-wide defaults, so the choice affects each text looked up there
        // until this object is destroyed.
        platform::Defaults::standard().set(ZorvLanguage::defaultsKey, std::string(language.code()));
    }
    // Being in the destructor, the removal also happens when a failed assertion leaves the test
    // early.
    ~InterfaceLanguage() { platform::Defaults::standard().remove(ZorvLanguage::defaultsKey); }
};

// A submission that succeeds as it stands. The explicit base address ranks above the environment
// and the stored defaults, so neither can redirect a test.
struct SubmitCall {
    std::string email = "user@example.com";
    std::string message = "The process list froze.";
    std::vector<ZorvFeedbackScreenshot> screenshots;
    std::optional<std::string> baseURL = "https://feedback.example.test";
    std::string subject = "Frozen list";
    std::string senderName = "Ada";
    ZorvFeedbackKind kind = ZorvFeedbackKind::bug;
    ZorvLanguage language = ZorvLanguage::en;

    // Const, so one call can be sent repeatedly, as the loopback test does for each reply. A
    // ZorvFeedbackError from submit passes straight through to the test.
    ZorvFeedbackReceipt run(ZorvHTTPSession& session) const {
        return ZorvFeedbackService::submit("Zorv Kill", version, kind, email, senderName, subject, message, screenshots,
                                           language, baseURL, session);
    }
};

} // namespace

TEST(ZorvFeedbackService, BaseAddressComesFromTheFirstUsableSource) {
    struct Case {
        std::optional<std::string> override, environment, stored;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, "https://vantorel.com"},
        {" \n\t", std::nullopt, std::nullopt, "https://vantorel.com"},
        {"https://a.test/", "https://env.test", "https://stored.test", "https://a.test"},
        {" \n https://a.test//\n", std::nullopt, std::nullopt, "https://a.test"},
        {std::nullopt, "  https://env.test/ ", "https://stored.test", "https://env.test"},
        {"", " ", "https://stored.test/", "https://stored.test"},
        {std::nullopt, std::nullopt, "\n", "https://vantorel.com"},
    };
    for (const auto& entry : cases) {
        TemporaryFolder folder;
        // A defaults file in a new folder per case keeps a stored address from one case out of the
        // next, and leaves the standard defaults alone.
        platform::Defaults defaults(folder / "defaults.json");
        if (entry.stored) {
            defaults.set(ZorvFeedbackService::baseURLDefaultsKey, *entry.stored);
        }
        ScopedEnvironment environment;
        // Set for each case, even when the case has no value, because a variable inherited from
        // the shell running the tests would outrank the stored address.
        environment.set("VANTOREL_FEEDBACK_BASE_URL", entry.environment);
        EXPECT_EQ(ZorvFeedbackService::resolvedBaseURL(entry.override, defaults), entry.expected)
            << entry.override.value_or("-") << " / " << entry.environment.value_or("-") << " / "
            << entry.stored.value_or("-");
    }
}

TEST(ZorvFeedbackService, TheStandardDefaultsSupplyTheStoredBaseAddress) {
    ScopedEnvironment environment;
    // The environment ranks above the stored address, so it has to be cleared for the stored one
    // to show.
    environment.set("VANTOREL_FEEDBACK_BASE_URL", std::nullopt);
    platform::Defaults::standard().set(ZorvFeedbackService::baseURLDefaultsKey, "https://stored.test/");
    EXPECT_EQ(ZorvFeedbackService::resolvedBaseURL(std::nullopt), "https://stored.test");
    // FeedbackPageAddress passes no base and expects the built-in address, so a value left here
    // would change its result.
    platform::Defaults::standard().remove(ZorvFeedbackService::baseURLDefaultsKey);
}

TEST(ZorvFeedbackService, AppSlugKeepsLowerCaseLettersMarksAndDigits) {
    // Spaces and punctuation are dropped, not replaced, so "Zorv-Kill 2.0!" becomes "zorvkill20"
    // and a name made only of punctuation becomes empty. The combining accent U+0301 survives as a
    // mark, and the Roman numeral Ⅻ is lowered to ⅻ.
    const std::pair<std::string, std::string> cases[] = {
        {"Zorv Kill", "zorvkill"},     {"Zorv-Kill 2.0!", "zorvkill20"}, {"!!! ...", ""},
        {"Çalışma Ağı", "çalışmaağı"}, {"Cafe\u0301 Ⅻ", "cafe\u0301ⅻ"},
    };
    for (const auto& [name, slug] : cases) {
        EXPECT_EQ(ZorvFeedbackService::normalizedAppSlug(name), slug) << name;
    }
}

TEST(ZorvFeedbackService, DescribesTheSystemFromItsReleaseFileAndArchitecture) {
    // The system name comes from a fixture, but the architecture is that of the machine running
    // the test, so it is looked up and not written out.
    EXPECT_EQ(ZorvFeedbackService::currentOSDescription(zorv::testing::fixturePath("OSRelease/debian.txt")),
              "Debian GNU/Linux 12 (" + platform::os::machineArchitecture() + ")");
    // Pins the encoding with fixed text: a space becomes %20, a slash %2F and parentheses %28 and
    // %29. The page address test builds its expectation with the same function and could not
    // notice a change in it.
    EXPECT_EQ(ZorvURL::percentEncoded("Debian GNU/Linux 12 (x86_64)"), "Debian%20GNU%2FLinux%2012%20%28x86_64%29");
}

TEST(ZorvFeedbackService, FeedbackPageAddress) {
    // The description differs between machines, so the expected addresses are put together from
    // the current one.
    const auto os = ZorvURL::percentEncoded(ZorvFeedbackService::currentOSDescription());
    struct Case {
        std::string appName;
        ZorvAppVersion version;
        ZorvFeedbackKind kind;
        ZorvLanguage language;
        std::optional<std::string> base;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Zorv Kill", version, ZorvFeedbackKind::bug, ZorvLanguage::en, "https://feedback.example.test/",
         "https://feedback.example.test/en/feedback?type=bug&source=desktop_app&os=" + os +
             "&app=zorvkill&version=1.2.3"},
        {"Zorv Kill", version, ZorvFeedbackKind::newApp, ZorvLanguage::tr, "https://feedback.example.test",
         "https://feedback.example.test/tr/geri-bildirim?type=new_app&source=desktop_app&os=" + os +
             "&app=zorvkill&version=1.2.3"},
        {"?!",
         {"", "1"},
         ZorvFeedbackKind::general,
         ZorvLanguage::ptBR,
         "https://feedback.example.test",
         "https://feedback.example.test/pt-BR/feedback?type=general&source=desktop_app&os=" + os},
        {"Zorv", version, ZorvFeedbackKind::feature, ZorvLanguage::en, std::nullopt,
         "https://vantorel.com/en/feedback?type=feature&source=desktop_app&os=" + os + "&app=zorv&version=1.2.3"},
        {"Zorv", version, ZorvFeedbackKind::bug, ZorvLanguage::en, "http://127.0.0.1:8080",
         "http://127.0.0.1:8080/en/feedback?type=bug&source=desktop_app&os=" + os + "&app=zorv&version=1.2.3"},
        // Only a private transport is opened, and only an address that parses.
        {"Zorv", version, ZorvFeedbackKind::bug, ZorvLanguage::en, "http://feedback.example.test", std::nullopt},
        {"Zorv", version, ZorvFeedbackKind::bug, ZorvLanguage::en, "file:///etc", std::nullopt},
        {"Zorv", version, ZorvFeedbackKind::bug, ZorvLanguage::en, "https://bad host.test", std::nullopt},
    };
    for (const auto& entry : cases) {
        auto url =
            ZorvFeedbackService::webFeedbackURL(entry.appName, entry.version, entry.kind, entry.language, entry.base);
        // Compared as optional text, so a refused address and an unexpected one both appear
        // readably in the failure message.
        EXPECT_EQ(url ? std::optional(url->string()) : std::nullopt, entry.expected) << entry.base.value_or("-");
    }
}

TEST(ZorvFeedbackService, MultipartBodyMatchesTheWireFormat) {
    // A quote or line break in a filename would end the quoted value or the header line early. The
    // builder removes them, so this name is sent as shot1.png.
    auto shot = screenshot(pngBytes, "sh\"ot\r\n1.png");
    auto body = ZorvFeedbackService::buildMultipartBody(
        "B-1", {{"type", "bug"}, {"sender_name", ""}, {"message", "Line one\nSatır \"iki\""}},
        {shot, screenshot("GIF")});
    // The blank sender_name has no part at all. Quotes and the line feed in the message stay
    // untouched, because they are in a part's content and not in its header. Both screenshots use
    // the same field name, and the PNG bytes are inserted raw, NUL included.
    const std::string expected = "--B-1\r\n"
                                 "Content-Disposition: form-data; name=\"type\"\r\n\r\n"
                                 "bug\r\n"
                                 "--B-1\r\n"
                                 "Content-Disposition: form-data; name=\"message\"\r\n\r\n"
                                 "Line one\nSatır \"iki\"\r\n"
                                 "--B-1\r\n"
                                 "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"shot1.png\"\r\n"
                                 "Content-Type: image/png\r\n\r\n" +
                                 pngBytes +
                                 "\r\n"
                                 "--B-1\r\n"
                                 "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"shot.png\"\r\n"
                                 "Content-Type: image/png\r\n\r\n"
                                 "GIF\r\n"
                                 "--B-1--\r\n";
    EXPECT_EQ(body, expected);
    // With no parts, only the closing delimiter remains.
    EXPECT_EQ(ZorvFeedbackService::buildMultipartBody("B", {}, {}), "--B--\r\n");
}

TEST(ZorvFeedbackService, SubmitSendsTheCheckedFormAsOneMultipartPost) {
    RecordingSession session;
    SubmitCall call;
    call.email = "  user@example.com \n";
    // White space around the e-mail, message and subject is trimmed before sending, and a sender
    // name made only of spaces leaves its field out.
    call.message = "\n  Bitte mehr Details.  ";
    call.senderName = "  ";
    // Trimmed to "ab", this is under the three characters a subject needs, so a Turkish default
    // built from the app name and the kind replaces it.
    call.subject = " ab ";
    // For a new app idea the slug field carries "new_app" and not the slug of the app sending the
    // form.
    call.kind = ZorvFeedbackKind::newApp;
    call.language = ZorvLanguage::tr;
    // Nothing has to listen on this port, since RecordingSession answers without opening a
    // connection. The trailing slash must not double up in the request address.
    call.baseURL = "http://127.0.0.1:9/";
    call.screenshots = {screenshot()};

    auto receipt = call.run(session);

    // Fatal on failure, because front on an empty vector below would be undefined behaviour.
    ASSERT_EQ(session.requests.size(), 1u);
    const auto& request = session.requests.front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "http://127.0.0.1:9/api/v1/feedback");
    EXPECT_EQ(request.timeout, std::chrono::seconds(25));
    const auto contentType = header(request, "Content-Type");
    const std::string prefix = "multipart/form-data; boundary=";
    // Also fatal, since both substr calls below rely on this prefix being present.
    ASSERT_TRUE(contentType.starts_with(prefix + "ZorvFeedback-")) << contentType;
    const auto boundary = contentType.substr(prefix.size());
    // The boundary ends in a new UUID, so the test can check only its form and must read the
    // actual value back from the header.
    EXPECT_TRUE(ZorvUUID::parse(boundary.substr(std::string("ZorvFeedback-").size())));
    EXPECT_EQ(header(request, "Accept"), "application/json");
    EXPECT_EQ(header(request, "User-Agent"), "Vantorel/Zorv Kill ZorvKit");

    // The order matters, because the whole body is compared byte for byte.
    const ZorvFeedbackService::FormFields fields{
        {"type", "new_app"},
        {"program_slug", "new_app"},
        {"program_name", "Zorv Kill"},
        {"email", "user@example.com"},
        {"subject", "Zorv Kill \u2014 Yeni Program Fikri"},
        {"message", "Bitte mehr Details."},
        {"app_version", "1.2.3"},
        {"os_info", ZorvFeedbackService::currentOSDescription()},
        {"locale", "tr"},
        {"source", "desktop_app"},
    };
    // Rebuilding the body with the boundary that was sent lets the comparison be exact. The
    // builder's own output is checked against literal text in the multipart test.
    EXPECT_EQ(request.body, ZorvFeedbackService::buildMultipartBody(boundary, fields, call.screenshots));
    EXPECT_EQ(request.body.find("sender_name"), std::string::npos);

    // The reply was empty, so the receipt falls back to a fixed code, the number of screenshots
    // sent, and a thank-you text in the language of the call.
    EXPECT_EQ(receipt, (ZorvFeedbackReceipt{"ZORV-FB-OK", 1, "Teşekkürler! Geri bildiriminiz bize ulaştı."}));
}

TEST(ZorvFeedbackService, SubjectOfThreeCharactersIsKeptAndTheOthersSlugIsTheAppName) {
    RecordingSession session;
    SubmitCall call;
    // Exactly three characters once trimmed, the shortest subject that is kept; two characters
    // were replaced by the default in the test above.
    call.subject = " Hey ";
    call.run(session);
    ASSERT_EQ(session.requests.size(), 1u);
    const auto& body = session.requests.front().body;
    // Each search text runs from the field name through the blank line to the closing line break,
    // so it matches the complete value and not just its start.
    EXPECT_NE(body.find("name=\"subject\"\r\n\r\nHey\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"program_slug\"\r\n\r\nzorvkill\r\n"), std::string::npos);
    EXPECT_NE(body.find("name=\"sender_name\"\r\n\r\nAda\r\n"), std::string::npos);
}

TEST(ZorvFeedbackService, ChecksRunInOrderAndAFailedCheckSendsNothing) {
    // Returns the error a call ends with, or nothing on success. It also checks the traffic on
    // both paths: one request after success, none after a failed check.
    auto check = [](const SubmitCall& call) -> std::optional<ZorvFeedbackError> {
        RecordingSession session;
        try {
            call.run(session);
            EXPECT_EQ(session.requests.size(), 1u);
            return std::nullopt;
        } catch (const ZorvFeedbackError& error) {
            EXPECT_TRUE(session.requests.empty());
            return error;
        }
    };
    // Builds a valid call with just the given change, so a case's outcome can be traced to that
    // change.
    auto with = [](auto change) {
        SubmitCall call;
        change(call);
        return call;
    };
    struct Case {
        const char* label;
        SubmitCall call;
        std::optional<ZorvFeedbackError> expected;
    };
    const Case cases[] = {
        {"four-character e-mail", with([](auto& c) { c.email = "a@b."; }), ZorvFeedbackError::invalidEmail()},
        {"no dot", with([](auto& c) { c.email = "ada@example"; }), ZorvFeedbackError::invalidEmail()},
        {"no at", with([](auto& c) { c.email = "ada.example"; }), ZorvFeedbackError::invalidEmail()},
        {"five characters", with([](auto& c) { c.email = " a@b.c "; }), std::nullopt},
        {"bad e-mail and message", with([](auto& c) {
             // Both fields are wrong here, and the expected e-mail error shows that the address is
             // checked ahead of the message.
             c.email = "x";
             c.message = "short";
         }),
         ZorvFeedbackError::invalidEmail()},
        {"nine characters", with([](auto& c) { c.message = "  123456789\n"; }), ZorvFeedbackError::messageTooShort()},
        {"ten characters", with([](auto& c) { c.message = "  1234567890\n"; }), std::nullopt},
        {"six screenshots", with([](auto& c) { c.screenshots.assign(6, screenshot()); }),
         ZorvFeedbackError::tooManyScreenshots(5)},
        {"five screenshots", with([](auto& c) { c.screenshots.assign(5, screenshot()); }), std::nullopt},
        {"one byte too large", with([](auto& c) { c.screenshots = {screenshot(std::string(5'242'881, 'x'))}; }),
         ZorvFeedbackError::screenshotTooLarge(5)},
        {"exactly the limit", with([](auto& c) { c.screenshots = {screenshot(std::string(5'242'880, 'x'))}; }),
         std::nullopt},
        {"unparseable base", with([](auto& c) { c.baseURL = "not an address"; }), ZorvFeedbackError::invalidEndpoint()},
        {"plain http elsewhere", with([](auto& c) { c.baseURL = "http://feedback.example.test"; }),
         ZorvFeedbackError::invalidEndpoint()},
        {"other scheme", with([](auto& c) { c.baseURL = "ftp://feedback.example.test"; }),
         ZorvFeedbackError::invalidEndpoint()},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(check(entry.call), entry.expected) << entry.label;
    }
}

TEST(ZorvFeedbackService, ErrorTextsFollowTheInterfaceLanguage) {
    // These two texts are read before any language is stored, so they are expected in English.
    EXPECT_STREQ(ZorvFeedbackError::networkFailure("timed out").what(),
                 "Could not reach vantorel.com (timed out). You can open the feedback page in your browser instead.");
    EXPECT_STREQ(ZorvFeedbackError::screenshotTooLarge(5).what(), "Each screenshot must be smaller than 5 MB.");
    // From here to the end of the test the stored language is Turkish.
    InterfaceLanguage turkish(ZorvLanguage::tr);
    EXPECT_STREQ(ZorvFeedbackError::tooManyScreenshots(5).what(), "En fazla 5 ekran görüntüsü ekleyebilirsiniz.");
    EXPECT_STREQ(
        ZorvFeedbackError::networkFailure("zaman aşımı").what(),
        "vantorel.com adresine ulaşılamadı (zaman aşımı). Dilerseniz tarayıcıdan göndermeyi deneyebilirsiniz.");
    // A message from the server is passed on as it came, not replaced by a translated text.
    EXPECT_STREQ(ZorvFeedbackError::serverRejected("Quota exceeded").what(), "Quota exceeded");
}

namespace {

// A feedback service on the loopback interface that answers with the reply a test sets and keeps
// the form fields it received.
class LoopbackFeedbackServer {
public:
    struct Received {
        std::string contentType, userAgent, accept;
        // A multimap, because all screenshots arrive under the one name "screenshots[]" and a
        // plain map would keep only one of them.
        std::multimap<std::string, httplib::MultipartFormData> parts;
    };

    LoopbackFeedbackServer() {
        // Runs on a server thread while the test sets replies and reads results on its own, so the
        // lock covers the whole exchange.
        server_.Post("/api/v1/feedback", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard guard(mutex_);
            received_.push_back({request.get_header_value("Content-Type"),
                                 request.get_header_value("User-Agent"),
                                 request.get_header_value("Accept"),
                                 {request.files.begin(), request.files.end()}});
            response.status = status_;
            response.set_content(body_, "application/json");
        });
        // Binding comes before the thread starts, so the port is already known when the
        // constructor returns and baseURL can use it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Started in the constructor body, when the members declared after thread_, such as mutex_
        // and the reply, already exist for the handler to use.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits at most 500 × 10 ms, about five seconds. If the server never starts, the loop
        // still ends and the test finds out through isRunning.
        for (int attempt = 0; attempt < 500 && !server_.is_running(); ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~LoopbackFeedbackServer() {
        // Must come before join: the thread stays in listen_after_bind until the server is
        // stopped, so joining first would wait forever.
        server_.stop();
        thread_.join();
    }

    // The reply stays in force for later requests until it is set again.
    void reply(int status, std::string body) {
        std::lock_guard guard(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // Returns a copy made under the lock, so the caller can go through it without holding the
    // mutex.
    std::vector<Received> received() {
        std::lock_guard guard(mutex_);
        return received_;
    }
    // Ends in a slash on purpose: uploads reach the handler's path only if the service trims it.
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    bool isRunning() { return port_ > 0 && server_.is_running(); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_; // guards the reply and what was received
    int status_ = 200;
    std::string body_;
    std::vector<Received> received_;
};

// A loopback port with nothing listening on it.
int closedLoopbackPort() {
    int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port is left at zero, which asks the system to pick a free one when the socket is bound.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the size of the buffer before writing the actual size back, so it
    // needs a value first.
    socklen_t length = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    // The socket is closed by now and never listened, so a connection to this port is expected to
    // be refused. The port is stored in network byte order and has to be converted.
    return ntohs(address.sin_port);
}

} // namespace

TEST(ZorvFeedbackService, UploadsToALoopbackServiceAndReadsEachKindOfReply) {
    LoopbackFeedbackServer server;
    ASSERT_TRUE(server.isRunning());
    SubmitCall call;
    call.baseURL = server.baseURL();
    // Two screenshots, so a fallback count of 2 can be told apart from the count of 1 that one
    // reply declares.
    call.screenshots = {screenshot(), screenshot("GIF89a", "two.gif")};
    const std::string thanks = "Thank you! Your feedback has been received.";

    struct Case {
        int status;
        std::string body;
        std::variant<ZorvFeedbackReceipt, ZorvFeedbackError> expected;
    };
    // Each reply field falls back separately. The number 7 is no reference code, 1.0 counts as 1
    // but 1.5 is ignored, and an empty message is kept while null gives the thank-you text. A body
    // that is no JSON object leaves all three to the fallbacks. On an error status a non-empty
    // message is used, otherwise "HTTP" and the status. The last body is 14 bytes over the cap,
    // from the JSON around the filler.
    const Case cases[] = {
        {200, R"({"reference_code":"FB-2041","attachments_count":2,"message":"Got it"})",
         ZorvFeedbackReceipt{"FB-2041", 2, "Got it"}},
        {201, R"({"reference_code":7,"attachments_count":1.0,"message":""})", ZorvFeedbackReceipt{"ZORV-FB-OK", 1, ""}},
        {200, R"({"attachments_count":1.5,"message":null})", ZorvFeedbackReceipt{"ZORV-FB-OK", 2, thanks}},
        {200, "<html>thanks</html>", ZorvFeedbackReceipt{"ZORV-FB-OK", 2, thanks}},
        {200, R"(["FB-1"])", ZorvFeedbackReceipt{"ZORV-FB-OK", 2, thanks}},
        {200, "", ZorvFeedbackReceipt{"ZORV-FB-OK", 2, thanks}},
        {500, R"({"message":"Quota exceeded"})", ZorvFeedbackError::serverRejected("Quota exceeded")},
        {500, R"({"message":""})", ZorvFeedbackError::serverRejected("HTTP 500")},
        {503, "Service Unavailable", ZorvFeedbackError::serverRejected("HTTP 503")},
        {302, "", ZorvFeedbackError::serverRejected("HTTP 302")},
        // Sent compressed, so only the decoded size passes the cap.
        {200, R"({"message":")" + std::string(ZorvFeedbackService::maximumReplyBytes, 'a') + R"("})",
         ZorvFeedbackError::networkFailure("The reply is larger than 65536 bytes")},
    };
    for (const auto& entry : cases) {
        server.reply(entry.status, entry.body);
        // Starts as an error that no case expects, so an outcome that was never assigned cannot
        // pass.
        std::variant<ZorvFeedbackReceipt, ZorvFeedbackError> outcome = ZorvFeedbackError::invalidEndpoint();
        try {
            outcome = call.run(ZorvHTTPSession::shared());
        } catch (const ZorvFeedbackError& error) {
            outcome = error;
        }
        EXPECT_EQ(outcome, entry.expected) << entry.status << " " << entry.body;
    }

    // What arrived is the form the service expects, read by an independent multipart parser.
    auto received = server.received();
    // One upload per case, including those that ended in an error, so a failed reply is not
    // retried.
    ASSERT_EQ(received.size(), std::size(cases));
    const auto& first = received.front();
    EXPECT_TRUE(first.contentType.starts_with("multipart/form-data; boundary=ZorvFeedback-")) << first.contentType;
    EXPECT_EQ(first.userAgent, "Vantorel/Zorv Kill ZorvKit");
    EXPECT_EQ(first.accept, "application/json");
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::tuple<std::string, std::string, std::string>> files;
    for (const auto& [name, part] : first.parts) {
        // The parser leaves the filename empty for plain fields, which separates them from the
        // screenshots.
        if (part.filename.empty()) {
            fields.emplace_back(name, part.content);
        } else {
            files.emplace_back(part.filename, part.content_type, part.content);
        }
    }
    // Sorting makes the comparison independent of the order in which the parser hands out the
    // parts.
    std::sort(fields.begin(), fields.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                          {"app_version", "1.2.3"},
                          {"email", "user@example.com"},
                          {"locale", "en"},
                          {"message", "The process list froze."},
                          {"os_info", ZorvFeedbackService::currentOSDescription()},
                          {"program_name", "Zorv Kill"},
                          {"program_slug", "zorvkill"},
                          {"sender_name", "Ada"},
                          {"source", "desktop_app"},
                          {"subject", "Frozen list"},
                          {"type", "bug"},
                      }));
    EXPECT_EQ(files, (std::vector<std::tuple<std::string, std::string, std::string>>{
                         {"shot.png", "image/png", pngBytes}, {"two.gif", "image/png", "GIF89a"}}));
}

TEST(ZorvFeedbackService, AServiceThatCannotBeReachedIsANetworkFailure) {
    SubmitCall call;
    call.baseURL = "http://127.0.0.1:" + std::to_string(closedLoopbackPort());
    // The wording of the reason belongs to the transport and may differ between systems. The test
    // therefore checks only that there is one and that the full message is built around it.
    try {
        call.run(ZorvHTTPSession::shared());
        FAIL() << "the upload reported success";
    } catch (const ZorvFeedbackError& error) {
        EXPECT_EQ(error.kind(), ZorvFeedbackError::Kind::networkFailure);
        EXPECT_FALSE(error.text().empty());
        EXPECT_TRUE(std::string(error.what()).starts_with("Could not reach vantorel.com (" + error.text() + ")."))
            << error.what();
    }
}

namespace {

// A clipboard with set contents: png stands for PNG data already there, image for a picture that
// has to be converted. An unset value means that form is absent.
class ScriptedPasteboard : public platform::Pasteboard {
public:
    std::optional<std::string> png, image;
    std::optional<std::string> pngData() override { return png; }
    std::optional<std::string> imageAsPNG() override { return image; }
};

} // namespace

TEST(ZorvFeedbackService, ScreenshotFromTheClipboardPrefersItsPNG) {
    ScriptedPasteboard pasteboard;
    EXPECT_EQ(ZorvFeedbackService::readScreenshotFromPasteboard(pasteboard), std::nullopt);

    // An empty PNG counts as none, so the converted picture is used instead.
    pasteboard.png = "";
    pasteboard.image = "converted";
    // The filename holds the time of reading, which the test cannot know exactly. Clock readings
    // before and after the call give the range it must lie in.
    const auto before = static_cast<std::int64_t>(secondsSince1970(std::chrono::system_clock::now()));
    auto converted = ZorvFeedbackService::readScreenshotFromPasteboard(pasteboard);
    const auto after = static_cast<std::int64_t>(secondsSince1970(std::chrono::system_clock::now()));
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->data, "converted");
    EXPECT_EQ(converted->mimeType, "image/png");
    ASSERT_TRUE(converted->filename.starts_with("clipboard-") && converted->filename.ends_with(".png"));
    // Cuts out the digits between "clipboard-" (10 characters) and ".png" (4), together the 14
    // subtracted. For "clipboard-1700000000.png", 24 characters long, that leaves the 10 digits of
    // the time.
    auto seconds = std::stoll(converted->filename.substr(10, converted->filename.size() - 14));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    // Both forms are present now, and the PNG wins over the converted picture.
    pasteboard.png = pngBytes;
    auto original = ZorvFeedbackService::readScreenshotFromPasteboard(pasteboard);
    ASSERT_TRUE(original);
    EXPECT_EQ(original->data, pngBytes);
    EXPECT_NE(original->id, converted->id);

    // Without an installed clipboard nothing is read.
    platform::Pasteboard::setGeneral(nullptr);
    // Called without an argument, the reader turns to the general clipboard, which has just been
    // cleared.
    EXPECT_EQ(ZorvFeedbackService::readScreenshotFromPasteboard(), std::nullopt);
}

TEST(ZorvFeedbackService, AppNameFromTheBundleThenTheProcess) {
    ZorvBundleInfo bundle;
    bundle.infoDictionary = {{"CFBundleDisplayName", " Zorv Kill "}, {"CFBundleName", "ZorvKill"}};
    EXPECT_EQ(ZorvFeedbackService::resolvedCurrentAppName(bundle, "Fallback"), "Zorv Kill");
    // A display name that is not text is passed over like a missing one, and the bundle name is
    // trimmed in the same way.
    bundle.infoDictionary = {{"CFBundleDisplayName", 3}, {"CFBundleName", "\nZorvKill"}};
    EXPECT_EQ(ZorvFeedbackService::resolvedCurrentAppName(bundle, "Fallback"), "ZorvKill");
    bundle.infoDictionary = {{"CFBundleDisplayName", "  "}};
    // With no usable bundle name the process name comes next, ahead of the given fallback. The
    // expected text is thus tied to the name of the test program.
    EXPECT_EQ(ZorvFeedbackService::resolvedCurrentAppName(bundle, "Fallback"), "ZorvKitTests");
}

TEST(ZorvFeedbackService, KindRawValuesAreWhatThePageAndUploadSend) {
    std::vector<std::string> raw;
    for (auto kind : allFeedbackKinds) {
        // Each value is converted back as well, so a kind whose two conversions disagree is caught
        // here.
        raw.emplace_back(rawValue(kind));
        ZorvFeedbackKind back{};
        EXPECT_TRUE(fromRawValue(raw.back(), back));
        EXPECT_EQ(back, kind);
    }
    EXPECT_EQ(raw, (std::vector<std::string>{"bug", "feature", "new_app", "general"}));
    ZorvFeedbackKind ignored{};
    // The enumerator's spelling is not accepted; the value sent is "new_app".
    EXPECT_FALSE(fromRawValue("newApp", ignored));
    EXPECT_EQ(title(ZorvFeedbackKind::feature, ZorvLanguage::tr), "Özellik & İyileştirme");
}
