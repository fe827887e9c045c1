#include "ZorvKit/Cloud/ZorvLoopbackHTTP.hpp"

#include "ZorvKit/Cloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKit/Cloud/ZorvCreditsError.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace zorv {

using text::repairUtf8;
using text::trimmed;

ZorvLoopbackCancelSignal::ZorvLoopbackCancelSignal() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        readFD_ = ends[0];
        writeFD_ = ends[1];
    }
}

ZorvLoopbackCancelSignal::~ZorvLoopbackCancelSignal() {
    closePipe();
}

void ZorvLoopbackCancelSignal::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    if (writeFD_ >= 0) {
        const char byte = 1;
        (void)!::write(writeFD_, &byte, 1);
    }
}

bool ZorvLoopbackCancelSignal::isCancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

int ZorvLoopbackCancelSignal::readFD() const {
    std::lock_guard guard(lock_);
    return readFD_;
}

void ZorvLoopbackCancelSignal::closePipe() {
    std::lock_guard guard(lock_);
    for (int* end : {&readFD_, &writeFD_}) {
        if (*end >= 0) {
            ::close(*end);
            *end = -1;
        }
    }
}

namespace ZorvLoopbackHTTP {

namespace {

constexpr std::size_t maximumRequestBytes = 8192;

[[noreturn]] void failStep(int fd, std::string_view en, std::string_view tr) {
    if (fd >= 0) {
        ::close(fd);
    }
    throw ZorvCreditsError::signInFailed(zorvText(en, tr));
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string result;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            result += text[index];
            continue;
        }
        if (index + 2 >= text.size()) {
            return std::nullopt;
        }
        int high = hexValue(text[index + 1]);
        int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        result += static_cast<char>(high * 16 + low);
        index += 2;
    }
    if (repairUtf8(result) != result) {
        return std::nullopt;
    }
    return result;
}

struct Target {
    std::string path;
    std::map<std::string, std::string> items; // items with a value; a repeated name keeps its last value
};

// The target as "http://127.0.0.1" followed by it would read: a path from "/", then a query.
std::optional<Target> parseTarget(std::string_view target) {
    if (target.empty() || target.front() != '/' || !ZorvURL::parse("http://127.0.0.1" + std::string(target))) {
        return std::nullopt;
    }
    if (auto fragment = target.find('#'); fragment != std::string_view::npos) {
        target = target.substr(0, fragment);
    }
    Target parsed;
    const auto question = target.find('?');
    auto path = percentDecoded(target.substr(0, question));
    if (!path) {
        return std::nullopt;
    }
    parsed.path = *path;
    if (question == std::string_view::npos) {
        return parsed;
    }
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            continue; // a name without a value
        }
        auto name = percentDecoded(item.substr(0, equals));
        auto value = percentDecoded(item.substr(equals + 1));
        if (!name || !value) {
            return std::nullopt;
        }
        parsed.items[*name] = *value;
    }
    return parsed;
}

std::string itemOrEmpty(const Target& target, const std::string& name) {
    auto found = target.items.find(name);
    return found == target.items.end() ? std::string() : found->second;
}

void answerAndClose(int fd, std::string_view reply) {
    writeRawResponse(fd, reply);
    ::close(fd);
}

void setSocketTimeouts(int fd) {
    timeval five{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &five, sizeof five);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &five, sizeof five);
}

enum class Wait { ready, idle };

// One poll of the listener and the cancel pipe.
Wait waitForConnection(int listenFD, ZorvLoopbackCancelSignal& signal, std::chrono::steady_clock::duration left) {
    const int pipeFD = signal.readFD();
    pollfd fds[2] = {{listenFD, POLLIN, 0}, {pipeFD, POLLIN, 0}};
    const auto milliseconds =
        std::clamp<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 100, 60'000);
    const int result = ::poll(fds, pipeFD >= 0 ? 2 : 1, static_cast<int>(milliseconds));
    if (result < 0) {
        if (errno == EINTR) {
            return Wait::idle;
        }
        throw ZorvCreditsError::signInFailed("Loopback poll error (" + std::to_string(errno) + ").");
    }
    if (signal.isCancelled() || (pipeFD >= 0 && (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0)) {
        throw ZorvCreditsError::signInCancelled();
    }
    if (result == 0 || (fds[0].revents & POLLIN) == 0) {
        return Wait::idle;
    }
    return Wait::ready;
}

// Handles one browser connection: none when the wait goes on, else the hit.
std::optional<ZorvLoopbackCallbackHit> handleConnection(int client, std::string_view expectedState,
                                                        ZorvLanguage language) {
    setSocketTimeouts(client);
    auto requestTarget = readRequestTarget(client);
    if (!requestTarget) {
        ::close(client);
        return std::nullopt;
    }
    auto target = parseTarget(*requestTarget);
    if (!target) {
        answerAndClose(client, pageResponse(Page::invalidRequest, language));
        return std::nullopt;
    }
    if (target->path == "/favicon.ico" || target->path == "/robots.txt") {
        answerAndClose(client, emptyResponse);
        return std::nullopt;
    }
    const std::string error = itemOrEmpty(*target, "error");
    if (!error.empty()) {
        auto description = target->items.find("error_description");
        const std::string detail =
            creditsDisplayableText(description != target->items.end() ? description->second : error);
        answerAndClose(client, pageResponse(Page::declined, language, detail));
        throw ZorvCreditsError::signInFailed(detail);
    }
    const std::string code = trimmed(itemOrEmpty(*target, "code"));
    const std::string state = trimmed(itemOrEmpty(*target, "state"));
    if (code.empty()) {
        answerAndClose(client, pageResponse(Page::missingCode, language));
        return std::nullopt;
    }
    // The state must come back as it was sent: a callback without it could have been forged by any
    // page the browser visits.
    if (!constantTimeEquals(state, expectedState)) {
        answerAndClose(client, pageResponse(Page::stateMismatch, language));
        throw ZorvCreditsError::signInFailed(zorvText("OAuth state mismatch during loopback sign-in.",
                                                      "Geri çağrı güvenlik doğrulaması başarısız oldu.", {}, language));
    }
    return ZorvLoopbackCallbackHit{code, client};
}

} // namespace

Listener bindEphemeralLoopback() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failStep(-1, "Could not open local loopback socket.", "Yerel bağlantı soketi açılamadı.");
    }
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        failStep(fd, "Could not bind loopback callback port.", "Yerel geri çağrı portu bağlanamadı.");
    }
    if (::listen(fd, 8) != 0) {
        failStep(fd, "Could not listen on loopback callback port.", "Yerel geri çağrı portu dinlenemedi.");
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0 || ntohs(bound.sin_port) == 0) {
        failStep(fd, "Could not determine assigned loopback port.", "Atanan yerel port okunamadı.");
    }
    return Listener{fd, ntohs(bound.sin_port)};
}

std::optional<std::string> readRequestTarget(int fd) {
    std::string buffer;
    char chunk[1024];
    while (buffer.size() < maximumRequestBytes) {
        const auto wanted = std::min(sizeof chunk, maximumRequestBytes - buffer.size());
        const ssize_t got = ::recv(fd, chunk, wanted, 0);
        if (got <= 0) {
            break;
        }
        buffer.append(chunk, static_cast<std::size_t>(got));
        if (buffer.find("\r\n") != std::string::npos && repairUtf8(buffer) == buffer) {
            break;
        }
    }
    if (buffer.empty() || repairUtf8(buffer) != buffer) {
        return std::nullopt;
    }
    const std::string line = buffer.substr(0, buffer.find("\r\n"));
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= line.size()) {
        const auto space = line.find(' ', start);
        const auto end = space == std::string::npos ? line.size() : space;
        if (end > start) {
            pieces.push_back(line.substr(start, end - start));
        }
        if (space == std::string::npos) {
            break;
        }
        start = space + 1;
    }
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    return pieces[1];
}

void writeRawResponse(int fd, std::string_view text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t wrote = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(wrote);
    }
}

ZorvLoopbackCallbackHit blockingAcceptLoop(int listenFD, std::string_view expectedState, double timeoutSeconds,
                                           ZorvLoopbackCancelSignal& cancelSignal) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                             std::min(std::max(timeoutSeconds, 1.0), 1e9)));
    const ZorvLanguage language = ZorvLanguage::current();
    if (cancelSignal.isCancelled()) {
        throw ZorvCreditsError::signInCancelled();
    }
    while (true) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) {
            throw ZorvCreditsError::signInTimedOut();
        }
        if (waitForConnection(listenFD, cancelSignal, left) == Wait::ready) {
            const int client = ::accept4(listenFD, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                    throw ZorvCreditsError::signInFailed("Loopback accept error (" + std::to_string(errno) + ").");
                }
            } else if (auto hit = handleConnection(client, expectedState, language)) {
                return *hit;
            }
        }
        if (cancelSignal.isCancelled()) {
            throw ZorvCreditsError::signInCancelled();
        }
    }
}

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

std::string pageResponse(Page page, ZorvLanguage language, std::string_view detail) {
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
    const std::string html = htmlPage(title, message, accent);
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Bad Request") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + std::to_string(html.size()) +
           "\r\nConnection: close\r\n\r\n" + html;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace ZorvLoopbackHTTP

} // namespace zorv
