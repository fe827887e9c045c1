/*
 * Sends a system and a user prompt to a chat endpoint and returns the reply whole or as a stream.
 * Both ways begin with buildRequest, which settles the credential first, so a bad endpoint or
 * missing key throws before anything is sent. complete then waits for the reply and reads its
 * text; completeStreaming runs runStream on the work pool, which feeds bytes to a reader and ends
 * the channel. Failed statuses go through parseHTTPError, and for vantorelCredits the balance
 * found in headers or JSON goes to notifyBilling.
 */
#include "ZorvKitCloud/ZorvAIClient.hpp"
#include "ZorvKitCloud/ZorvAIStreamReader.hpp"

#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"

#include <charconv>
#include <cmath>

namespace zorv {

namespace {

using Json = nlohmann::json;

// Scheme, host and port of an address, with the scheme's default port filled in, for telling whether
// two addresses reach the same server.
std::string originOf(const ZorvURL& url) {
    std::string_view rest(url.string());
    rest.remove_prefix(std::min(rest.size(), rest.find("://") + 3));
    // Only the part before the path, query or fragment can hold a port, so a colon further on must
    // not be seen.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) {
        // Drops user information before the host, whose own colon could be mistaken for a port.
        rest.remove_prefix(at + 1);
    }
    std::string port;
    auto closing = rest.rfind(']');
    auto colon = rest.rfind(':');
    // A bracketed IPv6 host contains colons itself, so only a colon after the closing bracket
    // starts a port.
    if (colon != std::string_view::npos && (closing == std::string_view::npos || colon > closing)) {
        port = std::string(rest.substr(colon + 1));
    }
    if (port.empty()) {
        // Makes an https address without a port equal to the same one with 443 written out.
        port = url.scheme() == "https" ? "443" : url.scheme() == "http" ? "80" : "";
    }
    return url.scheme() + "://" + text::asciiLowercased(url.host()) + ":" + port;
}

// Accepts the text only if all of it is one finite number: "12.5" and " +12.5 " give 12.5, while
// "12abc" and empty text give none.
std::optional<double> numberFromText(std::string_view raw) {
    auto text = text::trimmed(raw);
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0;
    auto begin = text.data();
    if (*begin == '+') {
        // std::from_chars takes a minus sign but not a plus, so the plus is stepped over.
        ++begin;
    }
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    // from_chars also reads words such as "inf" and "nan", hence the check for a finite value.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Takes a JSON number or a string holding one, so 5 and "5" read alike; a missing key or any other
// type gives none.
std::optional<double> numberIn(const Json* object, std::string_view key) {
    if (object == nullptr || !object->is_object()) {
        return std::nullopt;
    }
    auto found = object->find(key);
    if (found == object->end()) {
        return std::nullopt;
    }
    if (found->is_number()) {
        double value = found->get<double>();
        return std::isfinite(value) ? std::optional(value) : std::nullopt;
    }
    if (found->is_string()) {
        return numberFromText(found->get_ref<const std::string&>());
    }
    return std::nullopt;
}

// The result points into the given object, so it is valid only while that object lives unchanged.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> textMember(const Json& object, std::string_view key) {
    auto value = member(object, key);
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

// The "text" of every content part that has one, in order.
std::string joinedPartTexts(const Json& parts, std::string_view separator) {
    std::string joined;
    bool first = true;
    for (const auto& part : parts) {
        if (auto text = textMember(part, "text")) {
            // A flag rather than a test for empty text, so an empty first part still gets its
            // separator: "" and "a" joined by a newline give a newline and "a".
            if (!first) {
                joined += separator;
            }
            joined += *text;
            first = false;
        }
    }
    return joined;
}

// One item that is not an object rejects the whole array, while an empty array passes; callers
// that need an element check for that themselves.
bool isArrayOfObjects(const Json* value) {
    if (value == nullptr || !value->is_array()) {
        return false;
    }
    for (const auto& item : *value) {
        if (!item.is_object()) {
            return false;
        }
    }
    return true;
}

const Json* firstChoice(const Json& object) {
    auto choices = member(object, "choices");
    if (!isArrayOfObjects(choices) || choices->empty()) {
        return nullptr;
    }
    return &choices->front();
}

// Text nested too deeply counts as no object.
std::optional<Json> jsonObject(std::string_view bytes) {
    auto parsed = cloudJSON::parse(bytes);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return parsed;
}

// A whole reply's object; none when it is not one, and the unreadable-reply error when it nests too
// deeply.
std::optional<Json> replyObject(std::string_view bytes) {
    std::optional<Json> parsed;
    try {
        parsed = cloudJSON::read(bytes);
    } catch (const json::JsonReadError&) {
        throw ZorvAIClientError::unreadableResponse();
    }
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    return parsed;
}

bool isSuccess(long status) {
    return status >= 200 && status <= 299;
}

} // namespace

// The session, account manager and pool are kept as pointers and must outlive this client and its
// copies, including the copy a running stream holds.
ZorvAIClient::ZorvAIClient(ZorvHTTPSession& session, ZorvCreditsAccountManager& accountManager,
                           BillingUpdate onBillingUpdate, ZorvWorkPool& pool)
    : session_(&session), accountManager_(&accountManager), onBillingUpdate_(std::move(onBillingUpdate)), pool_(&pool) {
}

// Gives the saved gateway token only for an endpoint with the gateway's own scheme, host and port,
// and only if the gateway address counts as private transport. Paths are not compared. An empty
// token counts as none.
std::optional<std::string> ZorvAIClient::gatewayTokenFor(const std::string& endpoint) const {
    auto endpointURL = ZorvURL::parse(endpoint);
    auto gatewayURL =
        ZorvURL::parse(ZorvCreditsAccountManager::resolvedGatewayURL(accountManager_->gatewayURLOverride()));
    if (!endpointURL || !gatewayURL || !gatewayURL->isPrivateTransport() ||
        originOf(*endpointURL) != originOf(*gatewayURL)) {
        return std::nullopt;
    }
    auto token = accountManager_->savedToken();
    if (!token || token->empty()) {
        return std::nullopt;
    }
    return token;
}

std::optional<std::string> ZorvAIClient::credentialFor(const ZorvAIConfig& config,
                                                       const std::optional<std::string>& apiKey) const {
    auto url = ZorvURL::parse(config.endpointURL);
    if (!url) {
        throw ZorvAIClientError::invalidEndpoint();
    }
    std::optional<std::string> key;
    if (apiKey) {
        // Trimmed before the checks below, so a key of spaces alone counts as missing.
        key = text::trimmed(*apiKey);
    }
    std::optional<std::string> credential;
    switch (config.provider) {
    // No credential is sent here even if a key was given, so the transport check below does not
    // apply.
    case ZorvAIProvider::ollamaLocal:
        break;
    case ZorvAIProvider::openAI:
        if (!key || key->empty()) {
            throw ZorvAIClientError::missingAPIKey();
        }
        credential = key;
        break;
    case ZorvAIProvider::vantorelCredits:
        // A key given by the caller wins; the saved token is only looked up without one.
        credential = key && !key->empty() ? key : gatewayTokenFor(config.endpointURL);
        if (!credential) {
            throw ZorvAIClientError::missingAPIKey();
        }
        break;
    }
    // A key must not cross the network in the clear.
    if (credential && !url->isPrivateTransport()) {
        throw ZorvAIClientError::insecureEndpoint();
    }
    return credential;
}

ZorvHTTPRequest ZorvAIClient::buildRequest(std::string_view systemPrompt, std::string_view userPrompt,
                                           const ZorvAIConfig& config, const std::optional<std::string>& apiKey,
                                           bool streamed) const {
    auto credential = credentialFor(config, apiKey);

    ZorvHTTPRequest request;
    request.method = "POST";
    request.url = config.endpointURL;
    request.timeout = streamed ? streamTimeout : requestTimeout;
    request.maximumResponseBytes = maximumReplyBytes;
    // The credential was checked against this address alone, and a redirect would take the request
    // to one that was not.
    request.followRedirects = false;
    request.headers.emplace_back("Content-Type", "application/json");
    if (streamed && config.provider != ZorvAIProvider::ollamaLocal) {
        request.headers.emplace_back("Accept", "text/event-stream");
    }
    if (credential) {
        request.headers.emplace_back("Authorization", "Bearer " + *credential);
    }
    if (config.provider == ZorvAIProvider::vantorelCredits) {
        request.headers.emplace_back(std::string(ZorvCreditsAccountManager::appHeaderName),
                                     ZorvCreditsAccountManager::currentAppHeader());
    }
    Json body = {{"model", config.model},
                 {"messages", Json::array({Json{{"role", "system"}, {"content", std::string(systemPrompt)}},
                                           Json{{"role", "user"}, {"content", std::string(userPrompt)}}})}};
    if (streamed) {
        body["stream"] = true;
    } else if (config.provider == ZorvAIProvider::ollamaLocal) {
        // Ollama streams unless told otherwise, so a whole reply has to be asked for. For the
        // other providers leaving the field out already means no streaming.
        body["stream"] = false;
    }
    request.body = body.dump(); // invalid UTF-8 in a prompt throws the writer's error
    return request;
}

// A callback given at construction takes the place of the shared store. It runs on the calling
// thread, which for a stream is a pool thread; the store's update is passed to its main line
// instead.
void ZorvAIClient::notifyBilling(const ZorvAIBillingBalance& balance) const {
    if (onBillingUpdate_) {
        onBillingUpdate_(balance.availableUSD, balance.creditsAvailable);
        return;
    }
    auto store = ZorvCreditsAccountStore::shared();
    store->executor().onMain(
        [store, balance] { store->applyLiveBillingBalance(balance.availableUSD, balance.creditsAvailable); });
}

std::string ZorvAIClient::complete(std::string_view systemPrompt, std::string_view userPrompt,
                                   const ZorvAIConfig& config, const std::optional<std::string>& apiKey) const {
    auto request = buildRequest(systemPrompt, userPrompt, config, apiKey, false);
    auto response = session_->send(request);
    // Status 0 means that no response head was received, which is reported as an empty response
    // rather than an HTTP error.
    if (response.statusCode == 0) {
        throw ZorvAIClientError::emptyResponse();
    }
    if (!isSuccess(response.statusCode)) {
        throw parseHTTPError(response.statusCode, response.body);
    }
    std::optional<Json> object;
    std::optional<ZorvAIClientError> unreadable;
    try {
        object = replyObject(response.body);
    } catch (const ZorvAIClientError& error) {
        unreadable = error; // the headers' balance still counts
    }
    if (config.provider == ZorvAIProvider::vantorelCredits) {
        // Done before the reply is judged, so a reply that is unreadable or has no text still
        // updates the balance. Without a JSON object only the headers are read.
        auto balance = extractBillingBalance(&response, object ? &*object : nullptr);
        if (balance.hasAny()) {
            notifyBilling(balance);
        }
    }
    if (unreadable) {
        throw *unreadable;
    }
    if (!object) {
        throw ZorvAIClientError::emptyResponse();
    }
    auto text = replyText(*object);
    // Only a reply with no known text field fails here; one whose text is empty is returned as an
    // empty string.
    if (!text) {
        throw ZorvAIClientError::emptyResponse();
    }
    return *text;
}

ZorvAIStream ZorvAIClient::completeStreaming(std::string systemPrompt, std::string userPrompt, ZorvAIConfig config,
                                             std::optional<std::string> apiKey) const {
    // Shared by the pool task, which fills it, and the returned stream, which reads it, so neither
    // depends on the other staying alive.
    auto channel = std::make_shared<ZorvAIStream::Channel>();
    const bool started =
        pool_->run([client = *this, channel, systemPrompt = std::move(systemPrompt), userPrompt = std::move(userPrompt),
                    config = std::move(config), apiKey = std::move(apiKey), stop = pool_->stopToken()] {
            // A pool that closes stops the stream as its reader would.
            std::stop_callback onStop(stop, [channel] { channel->cancel(); });
            try {
                client.runStream(systemPrompt, userPrompt, config, apiKey, *channel);
                channel->finish();
            } catch (...) {
                // A stream stopped by its reader ends without an error.
                channel->finish(channel->isCancelled() ? nullptr : std::current_exception());
            }
        });
    if (!started) {
        // The pool took no task, so nothing else would ever end the channel; finishing it here
        // keeps the reader from waiting for good.
        channel->finish(std::make_exception_ptr(ZorvHTTPStoppedError()));
    }
    return ZorvAIStream(channel);
}

// Runs on the pool thread until the transfer ends. The sink's callbacks capture locals by
// reference, so they must not be used after this call returns.
void ZorvAIClient::runStream(const std::string& systemPrompt, const std::string& userPrompt, const ZorvAIConfig& config,
                             const std::optional<std::string>& apiKey, ZorvAIStream::Channel& channel) const {
    auto request = buildRequest(systemPrompt, userPrompt, config, apiKey, true);
    long status = 0;
    std::string errorBody;
    ZorvAIBillingBalance billing;
    ZorvAIStreamReader reader(config.provider, channel, billing);

    ZorvHTTPStreamSink sink;
    sink.onHead = [&](const ZorvHTTPResponse& head) {
        // Needed before any body bytes, since onBody uses the status to tell a reply from an error
        // body.
        status = head.statusCode;
        if (isSuccess(status) && config.provider == ZorvAIProvider::vantorelCredits) {
            billing = extractBillingBalance(&head, nullptr);
        }
    };
    sink.onBody = [&](std::string_view bytes) {
        if (!isSuccess(status)) {
            // The collected body never exceeds the limit, so the subtraction cannot wrap. With 10
            // bytes of room and a piece of 50, the first 10 are kept and false ends the transfer.
            errorBody.append(bytes.substr(0, maximumErrorBodyBytes - errorBody.size()));
            return errorBody.size() < maximumErrorBodyBytes;
        }
        return reader.feed(bytes);
    };
    sink.shouldStop = [&] { return channel.isCancelled(); };
    try {
        // A stop has three possible causes: the reader cancelled, the stream reader wanted no
        // more, or the error body was full. Only the first ends the method at once; the others go
        // on to the status checks.
        session_->sendStreaming(request, sink);
    } catch (const ZorvHTTPStoppedError&) {
        if (channel.isCancelled()) {
            return;
        }
        // Otherwise the reader or the error body had all it needed.
    }
    if (status == 0) {
        throw ZorvAIClientError::emptyResponse();
    }
    if (!isSuccess(status)) {
        throw parseHTTPError(status, errorBody);
    }
    reader.finish();
    if (channel.isCancelled()) {
        return;
    }
    // Reported once, after the stream has been read to its end; a cancelled stream returns above
    // and reports no balance.
    if (config.provider == ZorvAIProvider::vantorelCredits && billing.hasAny()) {
        notifyBilling(billing);
    }
}

// Builds the error from whatever the body offers. Status 402 is split into a spent app budget and
// missing credits, and any other status becomes an HTTP error with a shortened message.
ZorvAIClientError ZorvAIClient::parseHTTPError(std::int64_t statusCode, std::string_view data) {
    // A body that is not valid UTF-8 counts as empty text, so raw bytes do not end up in the
    // message.
    std::string bodyText = text::repairUtf8(data) == data ? text::trimmed(data) : std::string();
    std::optional<std::string> code;
    std::optional<std::string> message;
    std::optional<std::string> app;
    if (auto object = jsonObject(data)) {
        auto errorValue = member(*object, "error");
        // Stands in when "error" is missing or not an object, so the lookups below simply find
        // nothing.
        const Json empty = Json::object();
        const Json& error = errorValue && errorValue->is_object() ? *errorValue : empty;
        // The first string found wins, in the order "error", error.code, error.type, "code". So
        // {"error":"x"} gives x, and {"error":{"type":"y"}} gives y.
        code = textMember(*object, "error");
        if (!code) {
            code = textMember(error, "code");
        }
        if (!code) {
            code = textMember(error, "type");
        }
        if (!code) {
            code = textMember(*object, "code");
        }
        message = textMember(*object, "message");
        if (!message) {
            message = textMember(error, "message");
        }
        app = textMember(*object, "app");
        if (!app) {
            app = textMember(error, "app");
        }
    }
    if (statusCode == 402) {
        // The search through the raw text also catches the marker in a body that is not JSON or
        // that holds it in another field.
        bool budget = (code && text::lowercased(*code) == "app_budget_exceeded") ||
                      text::lowercased(bodyText).find("app_budget_exceeded") != std::string::npos;
        if (budget) {
            return ZorvAIClientError::appBudgetExceeded(app, message);
        }
        return ZorvAIClientError::insufficientCredits(message);
    }
    // The message is preferred, then the code, then the whole body; empty strings are passed over.
    std::string chosen = message && !message->empty() ? *message : code && !code->empty() ? *code : bodyText;
    auto boundaries = text::characterBoundaries(chosen);
    if (boundaries.size() > maximumErrorMessageCharacters + 1) {
        // Cuts where a character begins, so the bytes of one character are not split and the
        // message stays valid UTF-8.
        chosen.resize(boundaries[maximumErrorMessageCharacters]);
    }
    return ZorvAIClientError::httpError(statusCode, chosen);
}

// Fills the two amounts separately: the JSON is read first and a header only supplies what is
// still missing. Either pointer may be null, as when a stream has only its head.
ZorvAIBillingBalance ZorvAIClient::extractBillingBalance(const ZorvHTTPResponse* http, const Json* jsonObject) {
    ZorvAIBillingBalance balance;
    if (jsonObject != nullptr) {
        if (auto billing = member(*jsonObject, "vantorel_billing"); billing && billing->is_object()) {
            balance.availableUSD = numberIn(billing, "available_usd");
            if (!balance.availableUSD) {
                if (auto micros = numberIn(billing, "available_micros")) {
                    // Micros are millionths of a dollar, so 2500000 becomes 2.5. They are used
                    // only when the dollar field gives no number.
                    balance.availableUSD = *micros / 1'000'000.0;
                }
            }
            balance.creditsAvailable = numberIn(billing, "credits_available");
        }
    }
    if (http != nullptr) {
        if (!balance.availableUSD) {
            if (auto header = http->header("X-Quorl-Available-Usd")) {
                balance.availableUSD = numberFromText(*header);
            }
        }
        if (!balance.creditsAvailable) {
            if (auto header = http->header("X-Quorl-Credits-Available")) {
                balance.creditsAvailable = numberFromText(*header);
            }
        }
    }
    return balance;
}

// Tries the known reply shapes in turn: the first choice's message, then a top-level message, then
// "response". String content is returned even when empty, while content parts without any text let
// the search go on.
std::optional<std::string> ZorvAIClient::replyText(const Json& object) {
    if (auto choice = firstChoice(object)) {
        if (auto message = member(*choice, "message"); message && message->is_object()) {
            auto content = member(*message, "content");
            if (content && content->is_string()) {
                return text::trimmed(content->get_ref<const std::string&>());
            }
            if (isArrayOfObjects(content)) {
                // Parts of a whole reply are separate blocks, so each starts on a new line.
                auto joined = joinedPartTexts(*content, "\n");
                if (!joined.empty()) {
                    return text::trimmed(joined);
                }
            }
        }
    }
    if (auto message = member(object, "message"); message && message->is_object()) {
        if (auto content = textMember(*message, "content")) {
            return text::trimmed(*content);
        }
    }
    if (auto response = textMember(object, "response")) {
        return text::trimmed(*response);
    }
    return std::nullopt;
}

// Returned untrimmed, unlike replyText: a piece such as " world" needs its leading space to join
// the one before it.
std::optional<std::string> ZorvAIClient::ollamaPiece(const Json& object) {
    if (auto message = member(object, "message"); message && message->is_object()) {
        if (auto content = textMember(*message, "content")) {
            return content;
        }
    }
    return textMember(object, "response");
}

std::optional<std::string> ZorvAIClient::eventStreamPiece(const Json& object) {
    auto choice = firstChoice(object);
    if (choice == nullptr) {
        // An event without choices carries no text; that is not an error, only no piece.
        return std::nullopt;
    }
    if (auto delta = member(*choice, "delta"); delta && delta->is_object()) {
        auto content = member(*delta, "content");
        if (content && content->is_string()) {
            return content->get<std::string>();
        }
        if (isArrayOfObjects(content)) {
            // Joined without a separator, as these are fragments of running text, and a newline
            // would break words apart.
            auto joined = joinedPartTexts(*content, "");
            return joined.empty() ? std::nullopt : std::optional(joined);
        }
    }
    // Reached when the delta gave no text: a full message is tried next, then a plain "text" on
    // the choice.
    if (auto message = member(*choice, "message"); message && message->is_object()) {
        if (auto content = textMember(*message, "content")) {
            return content;
        }
    }
    return textMember(*choice, "text");
}

} // namespace zorv
