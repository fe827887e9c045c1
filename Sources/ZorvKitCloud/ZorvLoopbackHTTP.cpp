/*
 * Receives the browser's redirect at the end of a sign-in and hands the code it carries to the
 * waiting caller. An httplib server runs on its own thread, and its handlers meet the caller in
 * one Shared object, guarded by one mutex and one condition variable. The exchange goes both ways:
 * a handler stores the code and then blocks, while waitForCode() returns that code and answer()
 * later chooses the page the handler sends. The caller therefore waits, redeems the code, answers,
 * and only then destroys the server.
 */
#include "ZorvKitCloud/ZorvLoopbackHTTP.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvCreditsError.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <httplib.h>
#include <openssl/crypto.h>
#include <optional>
#include <thread>

namespace zorv {

using text::repairUtf8;
using text::trimmed;

// The waker is copied under the lock but run after it is released. waitForCode() holds the Shared
// lock while it asks isCancelled() for this one, and the waker takes the Shared lock, so running
// it in here would take the two locks in opposite orders and could deadlock.
void ZorvLoopbackCancelSignal::cancel() {
    std::function<void()> waker;
    {
        std::lock_guard guard(lock_);
        cancelled_ = true;
        waker = waker_;
    }
    if (waker) {
        waker();
    }
}

bool ZorvLoopbackCancelSignal::isCancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

void ZorvLoopbackCancelSignal::setWaker(std::function<void()> waker) {
    std::lock_guard guard(lock_);
    waker_ = std::move(waker);
}

namespace ZorvLoopbackHTTP {

namespace {

// How long the browser that brought the code waits for its page: longer than the code's redemption.
constexpr auto answerWait = std::chrono::seconds(90);

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Every "%" of the target starts an escape of two hexadecimal digits.
bool hasWellFormedEscapes(std::string_view target) {
    for (std::size_t index = target.find('%'); index != std::string_view::npos; index = target.find('%', index + 1)) {
        // The bound is tested before the digits are read: in "a%4" the sign is at index 1, and 1 +
        // 2 reaches the size 3, so the cut-off escape is refused without reading past the end.
        if (index + 2 >= target.size() || !isHexDigit(target[index + 1]) || !isHexDigit(target[index + 2])) {
            return false;
        }
    }
    return true;
}

bool isText(std::string_view bytes) {
    return repairUtf8(bytes) == bytes;
}

// The last value of a query item (a repeated name keeps its last value), or the empty text.
std::string lastItem(const httplib::Request& request, const std::string& name) {
    auto [first, last] = request.params.equal_range(name);
    std::string value;
    for (auto item = first; item != last; ++item) {
        value = item->second;
    }
    return value;
}

void setPage(httplib::Response& response, const PageReply& page) {
    response.status = page.status;
    response.set_content(page.html, "text/html; charset=utf-8");
}

} // namespace

// What the listener's threads and the waiting sign-in share.
struct CallbackServer::Shared {
    // Set by the constructor and not changed afterwards, which is why handlers read it and the
    // language without the lock.
    std::string expectedState;
    ZorvLanguage language;
    std::mutex lock; // guards everything below
    std::condition_variable changed;
    // At most one of code and failure is ever set: fail() and handle() each check both under the
    // lock before storing, so the first outcome stands.
    std::optional<std::string> code;
    std::optional<ZorvCreditsError> failure;
    // Empty until the caller of waitForCode() has decided which page the blocked handler sends.
    std::optional<Page> answer;
    // Set by the destructor to release a handler that is still waiting for its answer.
    bool closing = false;

    Shared(std::string state, ZorvLanguage language) : expectedState(std::move(state)), language(language) {}

    // Once a code or an earlier failure is stored, a new error is dropped, so a late callback
    // cannot undo a sign-in that is already being redeemed.
    void fail(ZorvCreditsError error) {
        std::lock_guard guard(lock);
        if (!failure && !code) {
            failure = std::move(error);
        }
        changed.notify_all();
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        // Browsers ask for such files on their own; returning here keeps those requests from being
        // taken for a callback without a code.
        if (request.path == "/favicon.ico" || request.path == "/robots.txt") {
            response.status = 204;
            return;
        }
        // The target must read as a URL path and query, and every decoded piece as text.
        const bool readable = hasWellFormedEscapes(request.target) &&
                              ZorvURL::parse("http://127.0.0.1" + request.target).has_value() && isText(request.path) &&
                              std::all_of(request.params.begin(), request.params.end(),
                                          [](const auto& item) { return isText(item.first) && isText(item.second); });
        // An unreadable request gets a page but does not call fail(), so the wait goes on and a
        // proper callback can still arrive.
        if (!readable) {
            setPage(response, pageReply(Page::invalidRequest, language));
            return;
        }
        const std::string error = lastItem(request, "error");
        if (!error.empty()) {
            const std::string description = lastItem(request, "error_description");
            // The description is preferred because it is written for people; the bare error value
            // is used only when there is none. The same text goes to the browser page and into the
            // thrown error.
            const std::string detail = creditsDisplayableText(description.empty() ? error : description);
            setPage(response, pageReply(Page::declined, language, detail));
            fail(ZorvCreditsError::signInFailed(detail));
            return;
        }
        // Trimming comes before the test, so a code made only of spaces counts as missing.
        const std::string code = trimmed(lastItem(request, "code"));
        if (code.empty()) {
            setPage(response, pageReply(Page::missingCode, language));
            return;
        }
        // The state must come back as it was sent: a callback without it could have been forged by any
        // page the browser visits.
        if (!constantTimeEquals(trimmed(lastItem(request, "state")), expectedState)) {
            setPage(response, pageReply(Page::stateMismatch, language));
            fail(ZorvCreditsError::signInFailed(zorvText("OAuth state mismatch during loopback sign-in.",
                                                         "Geri çağrı güvenlik doğrulaması başarısız oldu.", {},
                                                         language)));
            return;
        }
        std::unique_lock guard(lock);
        // The check and the store below happen under one hold of the lock, so of two callbacks
        // arriving together only one can deliver its code. The other gets the invalid-request page
        // at once instead of waiting.
        if (this->code || failure || closing) {
            guard.unlock();
            setPage(response, pageReply(Page::invalidRequest, language));
            return;
        }
        this->code = code;
        changed.notify_all();
        // Waiting releases the lock, which lets waitForCode() take the code and answer() store the
        // page. The predicate also covers an answer given before this point, which ends the wait
        // immediately.
        changed.wait_for(guard, answerWait, [this] { return answer.has_value() || closing; });
        // With no answer, because the time ran out or the server is closing, the browser is told
        // the code was refused and is not left without a page.
        const Page page = answer.value_or(Page::codeRefused);
        guard.unlock();
        setPage(response, pageReply(page, language));
    }
};

// Both live on the heap behind a pointer, so the address the listening thread uses stays the same
// until the destructor has joined it.
struct CallbackServer::Running {
    httplib::Server server;
    std::thread thread;
};

// Everything is configured before the port is bound, and the thread starts last, so port() is
// valid as soon as construction ends. The handler holds its own reference to Shared and does not
// depend on the CallbackServer object. A failed bind throws before any thread exists, which leaves
// nothing to stop.
CallbackServer::CallbackServer(std::string expectedState, ZorvLanguage language)
    : shared_(std::make_shared<Shared>(std::move(expectedState), language)), running_(std::make_unique<Running>()) {
    auto& server = running_->server;
    // A browser brings one callback, and perhaps a favicon request beside it.
    server.new_task_queue = [] { return new httplib::ThreadPool(4); };
    // One request per connection, so an idle browser connection does not keep a worker of the
    // small pool occupied.
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_payload_max_length(8192);
    // The pattern names no callback path; handle() recognises a callback by its query items.
    server.Get(".*", [shared = shared_](const httplib::Request& request, httplib::Response& response) {
        shared->handle(request, response);
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    // A failed bind is reported as a negative port. The upper bound makes the cast to 16 bits
    // below lossless.
    if (port <= 0 || port > 65535) {
        throw ZorvCreditsError::signInFailed(
            zorvText("Could not bind loopback callback port.", "Yerel geri çağrı portu bağlanamadı.", {}, language));
    }
    port_ = static_cast<std::uint16_t>(port);
    running_->thread = std::thread([&server] { server.listen_after_bind(); });
}

// The closing flag must be set before the server is stopped and joined. The listening thread ends
// only after its workers do, and a handler still waiting for an answer would otherwise hold the
// join for up to 90 seconds. An answer stored just before destruction is still the page chosen,
// since handle() looks at it first.
CallbackServer::~CallbackServer() {
    {
        std::lock_guard guard(shared_->lock);
        shared_->closing = true;
        shared_->changed.notify_all();
    }
    running_->server.stop();
    if (running_->thread.joinable()) {
        running_->thread.join();
    }
}

// Each pass checks cancellation, code, failure and deadline in that order. A cancellation
// therefore wins over a code that has already arrived, and a code that is present at the deadline
// is returned and not reported as a timeout.
std::string CallbackServer::waitForCode(double timeoutSeconds, ZorvLoopbackCancelSignal& cancelSignal) {
    using Clock = std::chrono::steady_clock;
    // The wait is kept between 1 second and 1e9 seconds: 0 becomes 1, and 1e12 becomes 1e9. The
    // upper end keeps the conversion to clock ticks from overflowing, as 1e9 seconds is 1e18
    // nanoseconds and a signed 64-bit count ends near 9.2e18.
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                             std::min(std::max(timeoutSeconds, 1.0), 1e9)));
    // Taking the lock before notifying closes a gap: the waiting thread holds it from its
    // isCancelled() check until it sleeps, so a cancellation in between cannot be missed. The
    // captured reference keeps Shared alive for a cancel() that copied the waker just before it
    // was cleared.
    cancelSignal.setWaker([shared = shared_] {
        std::lock_guard guard(shared->lock);
        shared->changed.notify_all();
    });
    // Clears the waker on every way out, including the throws. It is declared before the guard, so
    // it is destroyed after the Shared lock has been released.
    struct ClearWaker {
        ZorvLoopbackCancelSignal& signal;
        ~ClearWaker() { signal.setWaker({}); }
    } clearWaker{cancelSignal};

    std::unique_lock guard(shared_->lock);
    while (true) {
        if (cancelSignal.isCancelled()) {
            throw ZorvCreditsError::signInCancelled();
        }
        if (shared_->code) {
            // A copy is returned and the stored code stays, so later callbacks are still
            // recognised as surplus.
            return *shared_->code;
        }
        if (shared_->failure) {
            throw *shared_->failure;
        }
        if (Clock::now() >= deadline) {
            throw ZorvCreditsError::signInTimedOut();
        }
        // Waking early does no harm, because the loop checks every condition again.
        shared_->changed.wait_until(guard, deadline);
    }
}

void CallbackServer::answer(Page page) {
    std::lock_guard guard(shared_->lock);
    shared_->answer = page;
    shared_->changed.notify_all();
}

// Meant for plain text, since existing entities are escaped again: "&lt;" becomes "&amp;lt;".
// Single quotes pass through, so the result suits element text and double-quoted attributes.
std::string htmlEscaped(std::string_view text) {
    std::string result;
    for (char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// Title and message are escaped here, so callers pass them plain. The accent goes into the style
// attribute as it is and must be a fixed colour from the code.
std::string htmlPage(std::string_view title, std::string_view message, std::string_view accent) {
    const std::string escapedTitle = htmlEscaped(title);
    return "<!doctype html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" + escapedTitle +
           "</title></head>\n"
           "<body style=\"font-family:-apple-system,BlinkMacSystemFont,system-ui,sans-serif;background:#0d0e1a;"
           "color:#f8fafc;padding:48px;text-align:center;line-height:1.5\">\n"
           "<div style=\"max-width:460px;margin:0 auto;padding:28px;border-radius:16px;background:rgba(255,255,"
           "255,0.06);border:1px solid rgba(255,255,255,0.14)\">\n"
           "<h2 style=\"color:" +
           std::string(accent) + ";margin:0 0 12px 0\">" + escapedTitle +
           "</h2>\n"
           "<p style=\"color:rgba(255,255,255,0.78);margin:0\">" +
           htmlEscaped(message) + "</p>\n</div>\n</body>\n</html>";
}

// Starts from status 400 and the red accent, and each case changes only what differs; just the
// connected page answers 200. The detail is used by the declined page alone.
PageReply pageReply(Page page, ZorvLanguage language, std::string_view detail) {
    auto text = [language](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, language); };
    std::string title, message, accent = "#ff647c";
    int status = 400;
    switch (page) {
    case Page::connected:
        status = 200;
        accent = "#3ee6a8";
        title = text("✓ Vantorel Account Connected", "✓ Vantorel Hesabı Bağlandı");
        message = text("Your shared credits are ready across all Vantorel apps. You can close this browser tab.",
                       "Ortak kredileriniz tüm Vantorel uygulamalarında kullanıma hazır. Bu tarayıcı sekmesini "
                       "kapatabilirsiniz.");
        break;
    case Page::codeRefused:
        title = text("Connection code expired or invalid", "Bağlantı kodu geçersiz veya süresi doldu");
        message = text("Please return to your Vantorel app and click Connect again.",
                       "Lütfen Vantorel uygulamanıza dönüp yeniden Bağlan düğmesine tıklayın.");
        break;
    case Page::declined:
        title = text("Connection declined", "Bağlantı reddedildi");
        message = std::string(detail);
        break;
    case Page::missingCode:
        accent = "#ffb84d";
        title = text("Missing authorization code", "Yetkilendirme kodu eksik");
        message = text("You can close this tab and try connecting again.",
                       "Bu sekmeyi kapatıp yeniden bağlanmayı deneyebilirsiniz.");
        break;
    case Page::stateMismatch:
        title = text("Connection verification failed", "Bağlantı doğrulanamadı");
        message = text("Security state mismatch. Please close this tab and try again.",
                       "Güvenlik durumu uyuşmadı. Bu sekmeyi kapatıp yeniden deneyebilirsiniz.");
        break;
    case Page::invalidRequest:
        title = text("Invalid request", "Geçersiz istek");
        message = text("You can close this tab and try again.", "Bu sekmeyi kapatıp yeniden deneyebilirsiniz.");
        break;
    }
    return PageReply{status, htmlPage(title, message, accent)};
}

// Texts of different length return at once, so the length is not hidden, only the place of a
// difference. Two empty texts are equal without a call to CRYPTO_memcmp.
bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace ZorvLoopbackHTTP

} // namespace zorv
