/*
 * Talks to the ZorvAgentBrowser companion over HTTP on the loopback address, to fetch a page's
 * text or open a link. `ephemeralWebLookup` and `openExternalLink` both go through `call`, which
 * reads the token file afresh, checks the path and the listener's owner, and only then sends.
 * `checkHealth` goes without the token and those checks. Failures leave `call` and the lookup as
 * exceptions, while the health check and link opening turn them into a plain negative result. An
 * agent opened here is released afterwards, in the background for a lookup and before returning
 * for a link.
 */
#include "ZorvKitCloud/ZorvAgentBrowserBridge.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/Sockets.hpp"

#include <chrono>
#include <cmath>

namespace zorv {
namespace {

using Json = nlohmann::json;

constexpr const char* missingTokenMessage = "ZorvAgentBrowser API token not found (~/.zorvagentbrowser/token).";
constexpr const char* exposedTokenMessage =
    "ZorvAgentBrowser API token file is readable by other users (~/.zorvagentbrowser/token).";
constexpr const char* invalidPathMessage = "Invalid ZorvAgentBrowser endpoint path.";
constexpr const char* invalidLinkMessage = "Only http and https links can be opened in ZorvAgentBrowser.";

// These four are in seconds; `milliseconds` converts them for the request.
constexpr double healthTimeout = 1.5;
constexpr double lookupTimeout = 30;
constexpr double linkOpenTimeout = 8;
constexpr double linkReleaseTimeout = 4;

// Negative values become zero and the rest is rounded to the nearest millisecond, so 1.5 gives
// 1500.
std::chrono::milliseconds milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(std::llround(std::max(seconds, 0.0) * 1000)));
}

// The characters a URL path (with its query) may hold as they are; anything else would change what
// the request line says, or is not a URL at all.
bool isPathCharacter(char c) {
    // The range test rejects space, control characters such as CR and LF, DEL and non-ASCII bytes.
    // Such text has to arrive percent-encoded; '%' itself passes.
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) {
        return false;
    }
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
    case '#':
        return false;
    default:
        return true;
    }
}

// The leading slash matters because the path is appended straight after the port: "80/x" would
// otherwise extend the port number, but becomes "/80/x". An empty path becomes "/".
std::optional<std::string> endpointPath(std::string_view path) {
    std::string normalized = path.starts_with('/') ? std::string(path) : "/" + std::string(path);
    for (char c : normalized) {
        if (!isPathCharacter(c)) {
            return std::nullopt;
        }
    }
    return normalized;
}

// Whether a link names a web page: an http or https URL with something after the scheme.
bool isWebLink(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon + 3 >= url.size()) {
        return false;
    }
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme) {
        // `std::tolower` is undefined for negative values, hence the cast to unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "http" || scheme == "https";
}

// A body that is no JSON object becomes an empty one, so callers can look up keys without checking
// the type.
Json objectOf(const std::string& body) {
    auto parsed = cloudJSON::parse(body);
    return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

std::optional<std::string> nonEmptyString(const Json& object, const char* key) {
    auto found = object.find(key);
    // The type test has to come first, since `get_ref` throws for a value that is not a string.
    if (found != object.end() && found->is_string() && !found->get_ref<const std::string&>().empty()) {
        return found->get<std::string>();
    }
    return std::nullopt;
}

// `exposed` tells a refused token from a missing one, so that `call` can give the fitting message.
struct TokenRead {
    std::optional<std::string> token;
    bool exposed = false;
};

TokenRead tokenAt(const std::filesystem::path& file) {
    auto read = platform::files::readPrivateFile(file);
    // Checked before the contents, so a token other users can read is refused even when it is well
    // formed.
    if (read.readableByOthers) {
        return {std::nullopt, true};
    }
    if (!read.contents) {
        return {};
    }
    std::string token = text::trimmed(*read.contents);
    // The length is measured after trimming, so a trailing line break does not count towards the
    // minimum.
    if (token.size() < ZorvAgentBrowserBridge::minimumTokenLength) {
        return {};
    }
    return {std::move(token), false};
}

// The token may only go to a listener of this user: with none there the connection would fail
// anyway, and another user's listener must never see it.
void requireOwnListener(std::uint16_t port) {
    // With no listener the caller gets a transport error, as for a failed connection; another
    // user's listener gives a 403 bridge error. Returning normally is the one outcome that lets
    // `call` go on to send the token.
    switch (platform::sockets::loopbackListener(port)) {
    case platform::sockets::LoopbackListener::thisUser:
        return;
    case platform::sockets::LoopbackListener::none:
        throw ZorvHTTPTransportError("Could not connect to ZorvAgentBrowser on 127.0.0.1:" + std::to_string(port) + ".",
                                     ZorvHTTPTransportError::Reason::couldNotConnect);
    case platform::sockets::LoopbackListener::anotherUser:
        break;
    }
    throw ZorvAgentBrowserBridgeError(403, "The listener on 127.0.0.1:" + std::to_string(port) +
                                               " is not this user's ZorvAgentBrowser.");
}

} // namespace

// Copies of a bridge share the session and the executor. The session is held by plain pointer, so
// it must outlive every copy, including those held by background releases.
ZorvAgentBrowserBridge::ZorvAgentBrowserBridge(std::uint16_t port, std::optional<std::filesystem::path> baseDirectory,
                                               ZorvHTTPSession& session, std::shared_ptr<ZorvExecutor> executor)
    : port_(port),
      baseDirectory_(baseDirectory ? std::move(*baseDirectory) : platform::paths::home() / ".zorvagentbrowser"),
      session_(&session), executor_(std::move(executor)) {}

ZorvAgentBrowserBridge& ZorvAgentBrowserBridge::shared() {
    // Created once at first use, even with several threads calling, and never deleted, so code
    // still running at process exit can use it.
    static auto* bridge = new ZorvAgentBrowserBridge();
    return *bridge;
}

std::string ZorvAgentBrowserBridge::baseAddress() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

// A missing, too short or exposed token all read as none here; the reason is kept just for `call`.
std::optional<std::string> ZorvAgentBrowserBridge::readToken() const {
    return tokenAt(tokenFileURL()).token;
}

ZorvAgentBrowserHealth ZorvAgentBrowserBridge::checkHealth() const {
    ZorvHTTPRequest request;
    request.method = "GET";
    request.url = baseAddress() + "/api/health";
    request.timeout = milliseconds(healthTimeout);
    // A redirect is not followed, so its status is not 200 and it counts as not running.
    request.followRedirects = false;
    try {
        const auto reply = session_->send(request);
        // An unreadable body becomes JSON null, which the object test below rejects.
        const Json body = cloudJSON::parse(reply.body).value_or(Json());
        if (reply.statusCode != 200 || !body.is_object()) {
            return {};
        }
        auto ok = body.find("ok");
        // The flag must be a real boolean: {"ok": 1} counts as not running, and `get<bool>` is
        // never reached for it.
        if (ok == body.end() || !ok->is_boolean() || !ok->get<bool>()) {
            return {};
        }
        auto version = body.find("version");
        return {true, version != body.end() && version->is_string() ? std::optional(version->get<std::string>())
                                                                    : std::nullopt};
    } catch (const std::exception&) {
        return {};
    }
}

// Token, path and listener are checked in that order, and nothing is sent unless all three pass.
// Bridge errors carry an HTTP-like status: 401 for the token, 400 for the path, 403 for a foreign
// listener, 502 for no response, otherwise the companion's own status. Transport errors pass
// through unchanged.
Json ZorvAgentBrowserBridge::call(std::string_view path, std::string_view method, const std::optional<Json>& body,
                                  double timeoutSeconds) const {
    auto token = tokenAt(tokenFileURL());
    if (!token.token) {
        throw ZorvAgentBrowserBridgeError(401, token.exposed ? exposedTokenMessage : missingTokenMessage);
    }
    auto normalizedPath = endpointPath(path);
    if (!normalizedPath) {
        throw ZorvAgentBrowserBridgeError(400, invalidPathMessage);
    }
    requireOwnListener(port_);

    ZorvHTTPRequest request;
    request.method = std::string(method);
    request.url = baseAddress() + *normalizedPath;
    request.timeout = milliseconds(timeoutSeconds);
    request.followRedirects = false; // the token is for the companion alone
    request.headers = {{"Authorization", "Bearer " + *token.token}, {"Content-Type", "application/json"}};
    // A body given with "GET" is silently left out; the comparison is case-sensitive.
    if (body && method != "GET") {
        request.body = body->dump();
    }
    const auto reply = session_->send(request);
    if (reply.statusCode == 0) {
        throw ZorvAgentBrowserBridgeError(502, "No HTTP response from ZorvAgentBrowser.");
    }
    // Parsed before the status is judged, because both outcomes use it. A success whose body is no
    // object returns an empty one.
    Json object = objectOf(reply.body);
    if (reply.statusCode >= 200 && reply.statusCode <= 299) {
        return object;
    }
    // A 409 with {"error": "busy"} throws 409 "busy"; without a text under that key the message is
    // "HTTP 409".
    auto error = object.find("error");
    throw ZorvAgentBrowserBridgeError(reply.statusCode, error != object.end() && error->is_string()
                                                            ? error->get<std::string>()
                                                            : "HTTP " + std::to_string(reply.statusCode));
}

void ZorvAgentBrowserBridge::releaseInBackground(const std::string& agentId) const {
    // The bridge and the agent id are captured by value, because the task may run after the caller
    // and its strings are gone.
    executor_->background([bridge = *this, agentId] {
        try {
            bridge.call("/api/agent/release", "POST", Json{{"agentId", agentId}, {"deleteProfile", true}},
                        lookupTimeout);
        } catch (const std::exception&) {
            // The companion keeps a profile whose release failed; nobody waits for this answer.
        }
    });
}

// Opens the page for `agentId` and returns its text, from the opening reply if it is there, else
// from a separate snapshot call. Both calls block, each with a 30 second timeout. An empty text
// counts as absent, so the final sentence is returned when neither reply holds any.
std::string ZorvAgentBrowserBridge::ephemeralWebLookup(const std::string& url, const std::string& agentId) const {
    if (!isWebLink(url)) {
        throw ZorvAgentBrowserBridgeError(400, invalidLinkMessage);
    }
    const Json opened = call("/api/agent/open", "POST",
                             Json{{"agentId", agentId},
                                  {"url", url},
                                  {"ephemeral", true},
                                  {"snapshot", true},
                                  {"tokenMode", "max"},
                                  {"focus", false},
                                  {"aiClient", "zorvomni"}},
                             lookupTimeout);
    // Declared after the open succeeded, so a failed open releases nothing. From here on each way
    // out queues the release, including an exception from the snapshot call.
    struct ReleaseOnExit {
        const ZorvAgentBrowserBridge& bridge;
        const std::string& agentId;
        ~ReleaseOnExit() { bridge.releaseInBackground(agentId); }
    } release{*this, agentId};

    auto snapshot = opened.find("snapshot");
    // The opening request asked for a snapshot, so a usable one here saves the second call.
    if (snapshot != opened.end() && snapshot->is_object()) {
        if (auto text = nonEmptyString(*snapshot, "compactText")) {
            return *text;
        }
    }
    const Json reply =
        call("/api/agent/snapshot", "POST", Json{{"agentId", agentId}, {"format", "compact"}}, lookupTimeout);
    if (auto text = nonEmptyString(reply, "compactText")) {
        return *text;
    }
    if (auto text = nonEmptyString(reply, "text")) {
        return *text;
    }
    return "Loaded " + url + " via ZorvAgentBrowser.";
}

bool ZorvAgentBrowserBridge::openExternalLink(const std::string& url, const std::string& agentId,
                                              bool bringToFront) const {
    // The link is checked first, so an unsuitable one causes no network traffic. The short health
    // check then keeps an absent companion from costing the longer open timeout.
    if (!isWebLink(url) || !checkHealth().running) {
        return false;
    }
    try {
        call("/api/agent/open", "POST",
             Json{{"agentId", agentId}, {"url", url}, {"focus", bringToFront}, {"aiClient", "zorvomni"}},
             linkOpenTimeout);
    } catch (const std::exception&) {
        return false;
    }
    try {
        // Unlike the lookup's release, this one does not ask for the profile to be deleted, and it
        // runs before returning. The three timeouts on this path add up to 1.5 + 8 + 4 = 13.5
        // seconds.
        call("/api/agent/release", "POST", Json{{"agentId", agentId}}, linkReleaseTimeout);
    } catch (const std::exception&) {
        // The link is open; a failed release leaves the profile to the companion.
    }
    return true;
}

} // namespace zorv
