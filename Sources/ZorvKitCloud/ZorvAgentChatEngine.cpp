/*
 * Drives one assistant turn as a loop of model requests and tool runs over a growing JSON list of
 * messages. Each step posts the whole list, reads the reply in one of several known shapes, takes
 * its tool calls from the native field or else from JSON written in the text, runs them through
 * the host's callback and appends the outputs for the next step. The list is local to the turn, so
 * the engine itself stays unchanged between turns. Text is repaired to valid UTF-8 before it joins
 * the list, because the JSON writer throws on broken sequences. The remaining code turns errors
 * and tool calls into short lines for the user.
 */
#include "ZorvKitCloud/ZorvAgentChatEngine.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"
#include "ZorvKitCloud/ZorvAgentText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"

#include <algorithm>
#include <set>

namespace zorv {

namespace {

using Json = nlohmann::json;

// Gives a pointer into `object`, so the result is valid only while that JSON value lives
// unchanged. Null covers both a non-object and a missing key, while a key holding JSON null gives
// a non-null pointer; callers therefore still check the type.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// An empty array passes, since `all_of` holds for no elements; a caller that needs a first element
// must test for emptiness itself.
bool isListOfObjects(const Json* value) {
    if (value == nullptr || !value->is_array()) {
        return false;
    }
    return std::all_of(value->begin(), value->end(), [](const Json& item) { return item.is_object(); });
}

// A missing key and a value of another type both give an empty string, so callers can't tell them
// apart.
std::string stringMember(const Json& object, std::string_view key) {
    auto value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// A message's content: a string, or the texts of its parts joined with line feeds.
std::string contentText(const Json& message) {
    auto content = member(message, "content");
    if (content == nullptr) {
        return {};
    }
    if (content->is_string()) {
        return content->get<std::string>();
    }
    if (!isListOfObjects(content)) {
        return {};
    }
    // The flag, not `joined.empty()`, decides on the separator, so an empty first part still
    // counts: the texts "" and "a" give "\na". Parts without a string text add neither text nor
    // line feed.
    std::string joined;
    bool first = true;
    for (const auto& part : *content) {
        auto text = member(part, "text");
        if (text == nullptr || !text->is_string()) {
            continue;
        }
        if (!first) {
            joined += '\n';
        }
        joined += text->get<std::string>();
        first = false;
    }
    return joined;
}

// Counts characters, not bytes, so a cut can't split a UTF-8 sequence. The marker comes on top of
// the limit: an output of 6001 characters keeps 6000 and then gains the marker line, which tells
// the model that text is missing.
std::string cutOutput(const std::string& output) {
    if (text::characterCount(output) <= ZorvAgentChatEngine::toolOutputCut) {
        return output;
    }
    return agentText::prefixCharacters(output, ZorvAgentChatEngine::toolOutputCut) + "\n…[truncated]";
}

// The words of an argument name, lower-cased: split at anything but letters and digits, between
// letters and digits, and where a capital starts a word ("apiKey", "APIKey" and "api-key" all give
// "api" and "key").
std::vector<std::string> nameWords(std::string_view name) {
    auto isLower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto isUpper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::vector<std::string> words;
    std::string word;
    // Ends the current word. Doing nothing on an empty one keeps runs of separators, as in
    // "api--key", from producing empty words.
    auto flush = [&] {
        if (!word.empty()) {
            words.push_back(text::lowercased(word));
            word.clear();
        }
    };
    for (std::size_t index = 0; index < name.size(); ++index) {
        const char c = name[index];
        if (!isLower(c) && !isUpper(c) && !isDigit(c)) {
            flush();
            continue;
        }
        if (!word.empty()) {
            const char previous = word.back();
            const bool next = index + 1 < name.size() && isLower(name[index + 1]);
            const bool startsWord =
                (isUpper(c) && (isLower(previous) || isDigit(previous) || (isUpper(previous) && next))) ||
                (isDigit(c) != isDigit(previous));
            if (startsWord) {
                flush();
            }
        }
        word += c;
    }
    // The last word has no separator after it, so it must be flushed here or it would be lost.
    flush();
    return words;
}

// Words that mark an argument as secret wherever they stand in its name.
constexpr std::string_view secretWords[] = {
    "apikey",     "auth",        "authorization", "bearer", "card",     "cardnumber", "cc",         "cookie", "cookies",
    "credential", "credentials", "creditcard",    "cvc",    "cvv",      "iban",       "jwt",        "key",    "keys",
    "otp",        "passcode",    "passphrase",    "passwd", "password", "pin",        "privatekey", "pwd",    "secret",
    "secrets",    "session",     "sessionid",     "sid",    "ssn",      "token",      "tokens",     "totp",
};

// Argument names whose values are never shown in a summary: any name holding "password", "secret" or
// "token", and any name with a word of the table, in any letter case.
bool isSecretKey(const std::string& key) {
    // Two tests complement each other. The substring test catches run-together names such as
    // "mypassword", which form a single word. The word test compares whole words, so "user_pin" is
    // masked through "pin", while "pinned" and "author" are not, although they begin with "pin"
    // and "auth".
    auto lower = text::lowercased(key);
    for (std::string_view marker : {"password", "secret", "token"}) {
        if (lower.find(marker) != std::string::npos) {
            return true;
        }
    }
    for (const auto& word : nameWords(key)) {
        if (std::find(std::begin(secretWords), std::end(secretWords), word) != std::end(secretWords)) {
            return true;
        }
    }
    return false;
}

// A null pointer means that the caller gave no way to cancel, so the turn simply goes on.
void throwIfCancelled(const ZorvAgentCancellation* cancellation) {
    if (cancellation != nullptr && cancellation->isCancelled()) {
        throw ZorvAgentCancelledError();
    }
}

// Takes the last ten entries, oldest first: with 13 entries it starts at index 3. The size is
// compared before subtracting because the unsigned difference would wrap for a shorter history.
// Errors and blank entries inside the window are dropped without fetching older ones instead, so
// fewer than ten messages may result.
Json historyMessages(const std::vector<ZorvAgentChatMessage>& history) {
    Json messages = Json::array();
    auto start = history.size() > ZorvAgentChatEngine::historyWindow
                     ? history.size() - ZorvAgentChatEngine::historyWindow
                     : std::size_t{0};
    for (auto index = start; index < history.size(); ++index) {
        const auto& entry = history[index];
        if (entry.isError || agentText::isBlank(entry.text)) {
            continue;
        }
        // The repair comes before the cut, so the characters are counted on valid text and the
        // result can be written as JSON.
        messages.push_back({{"role", entry.role == ZorvAgentChatMessage::Role::assistant ? "assistant" : "user"},
                            {"content", agentText::prefixCharacters(text::repairUtf8(entry.text),
                                                                    ZorvAgentChatEngine::historyTextCut)}});
    }
    return messages;
}

// The answer goes to the model as a tool output, and listing the real names lets it correct itself
// in the next step. It is used only with a non-empty list, because `isOffered` accepts every call
// when no tools are given.
std::string unknownToolOutput(const ZorvAgentToolCall& call, const std::vector<ZorvAgentToolDefinition>& tools) {
    std::string names;
    for (const auto& tool : tools) {
        names += (names.empty() ? "" : ", ") + tool.name;
    }
    return "Unknown tool \"" + call.name + "\". Available tools: " + names + ".";
}

// With an empty list every name passes and the host's executor decides what to do with it.
bool isOffered(const ZorvAgentToolCall& call, const std::vector<ZorvAgentToolDefinition>& tools) {
    return tools.empty() ||
           std::any_of(tools.begin(), tools.end(), [&](const auto& tool) { return tool.name == call.name; });
}

} // namespace

// The billing callback is handed to the client, through which `sendSingleTurn` later reports a
// balance. The session is used both by the client and directly for the model requests.
ZorvAgentChatEngine::ZorvAgentChatEngine(ZorvHTTPSession& session, ZorvCreditsAccountManager& accountManager,
                                         ZorvAIClient::BillingUpdate onBillingUpdate)
    : session_(&session), client_(session, accountManager, std::move(onBillingUpdate)) {}

std::string
ZorvAgentChatEngine::runAgentLoop(const std::string& systemPrompt, const std::vector<ZorvAgentChatMessage>& history,
                                  const std::string& userMessage, const std::vector<ZorvAgentToolDefinition>& tools,
                                  const ZorvAIConfig& config, const std::optional<std::string>& apiKey, int maxSteps,
                                  const StepCallback& onToolStep, const ToolExecutor& executeTool,
                                  const ZorvAgentCancellation* cancellation) const {
    // The order is the system prompt, then the history, then the new user message, so a turn
    // starts with at most 12 messages.
    Json messages = Json::array({Json{{"role", "system"}, {"content", text::repairUtf8(systemPrompt)}}});
    for (auto& entry : historyMessages(history)) {
        messages.push_back(std::move(entry));
    }
    messages.push_back({{"role", "user"}, {"content", text::repairUtf8(userMessage)}});
    Json toolObjects = Json::array();
    for (const auto& tool : tools) {
        toolObjects.push_back(tool.toOpenAIDictionary());
    }
    // Values outside the range are pulled in, not refused: 0 becomes 1 and 50 becomes 14. A step
    // is one round with the model, and a single round may run several tools.
    const int budget = std::clamp(maxSteps, minimumSteps, maximumSteps);

    for (int step = 0; step < budget; ++step) {
        throwIfCancelled(cancellation);
        auto reply = sendSingleTurn(messages, toolObjects, config, apiKey, true, cancellation);
        auto calls = reply.toolCalls;
        // Only a reply without usable native calls is searched for a call written as text. If
        // there is none either, the text is the final answer, with a fixed word in place of a
        // blank one so that the user never gets an empty reply.
        if (calls.empty()) {
            std::optional<ZorvAgentToolCall> fallback;
            try {
                fallback = parseFallbackJSONToolCall(reply.text);
            } catch (const json::JsonReadError&) {
                throw ZorvAIClientError::unreadableResponse();
            }
            if (!fallback) {
                auto text = text::trimmed(reply.text);
                return text.empty() ? zorvText("Done.", "Tamamlandı.") : text;
            }
            calls.push_back(std::move(*fallback));
        }
        const bool native = !reply.rawToolCalls.empty();
        // The assistant's message must enter the list before the results of its calls, since the
        // endpoint matches each tool message to a preceding request by its id. The raw list is
        // sent back as received, and `content` is left out when the reply had no text.
        if (native) {
            Json assistant = {{"role", "assistant"}, {"tool_calls", reply.rawToolCalls}};
            if (!reply.text.empty()) {
                assistant["content"] = reply.text;
            }
            messages.push_back(std::move(assistant));
        } else {
            // Without a native list there is no id to refer to, so the call stays in the
            // transcript as ordinary assistant text and its result follows below as a user
            // message.
            messages.push_back({{"role", "assistant"}, {"content", reply.text}});
        }

        std::optional<std::string> humanOutput;
        for (const auto& call : calls) {
            // Checked again before each call because the previous tool or the step callback may
            // have cancelled the turn. Tools that have already run are not undone.
            throwIfCancelled(cancellation);
            // An exception from `executeTool` is not caught here and ends the turn. A tool that
            // fails normally returns a result instead; only its output text reaches the model, not
            // `ok`, so the text itself has to tell what went wrong.
            auto result = isOffered(call, tools) ? executeTool(call)
                                                 : ZorvAgentToolResult{false, unknownToolOutput(call, tools), false};
            // A tool may hand back any bytes (a page's text, a file); the transcript and the request
            // body take text only, so broken sequences become U+FFFD here and the turn goes on.
            result.output = text::repairUtf8(result.output);
            // Only the model's copy is shortened. `result.output` stays whole, because it may
            // become the answer to the user below.
            auto output = cutOutput(result.output);
            if (onToolStep) {
                onToolStep(ZorvAgentStepRecord(ZorvUUID::random(), call.name, summarizeCall(call), result.ok,
                                               std::chrono::system_clock::now()));
            }
            if (native) {
                messages.push_back(
                    {{"role", "tool"}, {"tool_call_id", call.id}, {"name", call.name}, {"content", output}});
            } else {
                messages.push_back({{"role", "user"}, {"content", "[Tool result for " + call.name + "]:\n" + output}});
            }
            // The remaining calls of this reply still run before the turn ends. If several ask for
            // the user, the last one's output is returned, without another request to the model.
            if (result.requiresHumanAction) {
                humanOutput = result.output;
            }
        }
        if (humanOutput) {
            return *humanOutput;
        }
    }
    // Reached when the last permitted step still ran tools. Their outputs were added to the list,
    // but the model has not seen them.
    return zorvText("Reached maximum tool steps for this turn. Ask a follow-up to continue.",
                    "Bu tur için maksimum araç adımına ulaşıldı. Devam etmek için yeni bir talimat verebilirsiniz.");
}

ZorvAgentChatEngine::SingleTurnResult
ZorvAgentChatEngine::sendSingleTurn(const Json& messages, const Json& tools, const ZorvAIConfig& config,
                                    const std::optional<std::string>& apiKey, bool allowTools,
                                    const ZorvAgentCancellation* cancellation) const {
    // Resolved anew for every request, so each step of a long turn uses the credential that is
    // current at that moment.
    auto credential = client_.credentialFor(config, apiKey);

    ZorvHTTPRequest request;
    request.method = "POST";
    request.url = config.endpointURL;
    request.timeout = ZorvAIClient::requestTimeout;
    request.maximumResponseBytes = ZorvAIClient::maximumReplyBytes;
    // A redirect would carry the conversation and the bearer credential to an address that the
    // credential check never saw, so it is left to fail as a status outside 200 to 299.
    request.followRedirects = false;
    request.headers.emplace_back("Content-Type", "application/json");
    if (credential) {
        request.headers.emplace_back("Authorization", "Bearer " + *credential);
    }
    if (config.provider == ZorvAIProvider::vantorelCredits) {
        request.headers.emplace_back(std::string(ZorvCreditsAccountManager::appHeaderName),
                                     ZorvCreditsAccountManager::currentAppHeader());
    }
    Json body = {{"model", config.model}, {"messages", messages}, {"stream", false}};
    // An empty tool list is left out of the body altogether instead of being sent as an empty
    // array.
    const bool sendsTools = allowTools && !tools.empty();
    if (sendsTools) {
        body["tools"] = tools;
        if (config.provider != ZorvAIProvider::ollamaLocal) {
            body["tool_choice"] = "auto";
        }
    }
    request.body = body.dump(); // every text in it was repaired on its way in

    auto response = send(request, cancellation);
    // Tested before the range check, which would otherwise report status 0, meaning no HTTP reply,
    // as an HTTP error.
    if (response.statusCode == 0) {
        throw ZorvAIClientError::emptyResponse();
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        // Some local models refuse tools outright; one repeat without them.
        if (config.provider == ZorvAIProvider::ollamaLocal && allowTools && response.statusCode == 400 &&
            text::lowercased(response.body).find("tool") != std::string::npos) {
            // Passing false for `allowTools` keeps this condition from holding again, so the
            // recursion is at most one level deep. The choice isn't remembered: the next step of
            // the loop offers the tools again first.
            return sendSingleTurn(messages, Json::array(), config, apiKey, false, cancellation);
        }
        throw ZorvAIClient::parseHTTPError(response.statusCode, response.body);
    }
    std::optional<Json> object;
    // The error is only noted here and thrown after the billing part, so that a charge already
    // made still updates the shown balance even when the reply's body can't be used.
    bool tooDeep = false;
    try {
        object = cloudJSON::read(response.body);
    } catch (const json::JsonReadError&) {
        tooDeep = true; // the headers' balance still counts
    }
    if (config.provider == ZorvAIProvider::vantorelCredits) {
        const bool usable = object && object->is_object();
        // Without a usable object the body is passed as null, and the balance can come from the
        // response headers alone.
        auto balance = ZorvAIClient::extractBillingBalance(&response, usable ? &*object : nullptr);
        if (balance.hasAny()) {
            client_.notifyBilling(balance);
        }
    }
    if (tooDeep) {
        throw ZorvAIClientError::unreadableResponse();
    }
    if (!object || !object->is_object()) {
        throw ZorvAIClientError::emptyResponse();
    }
    // The body was readable, but tool arguments sent as a string are JSON of their own, parsed
    // only now, and may be nested too deep by themselves.
    try {
        return readReply(*object);
    } catch (const json::JsonReadError&) {
        throw ZorvAIClientError::unreadableResponse();
    }
}

// Tries three reply shapes in order: the message of the first entry in `choices`, a top-level
// `message`, and a plain `response` string. The first shape that fits wins even when its text is
// empty, so a reply holding only tool calls is accepted. An object with none of them counts as an
// empty response.
ZorvAgentChatEngine::SingleTurnResult ZorvAgentChatEngine::readReply(const Json& object) {
    SingleTurnResult result;
    auto choices = member(object, "choices");
    if (isListOfObjects(choices) && !choices->empty()) {
        if (auto message = member(choices->front(), "message"); message && message->is_object()) {
            result.text = contentText(*message);
            std::tie(result.toolCalls, result.rawToolCalls) = parseNativeToolCalls(*message);
            return result;
        }
    }
    if (auto message = member(object, "message"); message && message->is_object()) {
        result.text = stringMember(*message, "content");
        std::tie(result.toolCalls, result.rawToolCalls) = parseNativeToolCalls(*message);
        return result;
    }
    if (auto text = member(object, "response"); text && text->is_string()) {
        result.text = text->get<std::string>();
        return result;
    }
    throw ZorvAIClientError::emptyResponse();
}

// Both paths give the caller the same kind of response with its full body. Transport errors pass
// through unchanged, apart from a stop caused by a cancellation.
ZorvHTTPResponse ZorvAgentChatEngine::send(const ZorvHTTPRequest& request,
                                           const ZorvAgentCancellation* cancellation) const {
    if (cancellation == nullptr) {
        return session_->send(request);
    }
    // Read piece by piece so a cancellation stops a model call that is still waiting for its reply.
    std::string body;
    ZorvHTTPStreamSink sink;
    // Returning true asks for the next piece. The sink refers to the local `body`, so it must not
    // outlive this call.
    sink.onBody = [&body](std::string_view bytes) {
        body.append(bytes);
        return true;
    };
    sink.shouldStop = [cancellation] { return cancellation->isCancelled(); };
    ZorvHTTPResponse response;
    try {
        response = session_->sendStreaming(request, sink);
    } catch (const ZorvHTTPStoppedError&) {
        // A cancellation never resets, so if it caused the stop this check throws the cancelled
        // error. A stop for another reason reaches the rethrow.
        throwIfCancelled(cancellation);
        throw;
    }
    // The pieces went to the sink, so the collected text is put where callers of a normal request
    // expect it.
    response.body = std::move(body);
    return response;
}

std::pair<std::vector<ZorvAgentToolCall>, std::vector<Json>>
ZorvAgentChatEngine::parseNativeToolCalls(const Json& message) {
    std::vector<ZorvAgentToolCall> calls;
    std::vector<Json> raw;
    auto list = member(message, "tool_calls");
    if (!isListOfObjects(list)) {
        return {calls, raw};
    }
    // All entries are copied, including those skipped below, so the two returned lists may differ
    // in length and must not be paired by index. The loop reads from this copy, which owns what
    // `member` points to.
    raw.assign(list->begin(), list->end());
    for (const auto& element : raw) {
        auto function = member(element, "function");
        if (function == nullptr || !function->is_object()) {
            continue;
        }
        auto name = member(*function, "name");
        if (name == nullptr || !name->is_string()) {
            continue;
        }
        auto id = member(element, "id");
        ZorvAgentToolCall call;
        // A call without a string id gets a random one, so that each parsed call has an id of its
        // own.
        call.id = id && id->is_string() ? id->get<std::string>() : ZorvUUID::random().string();
        call.name = name->get<std::string>();
        if (auto arguments = member(*function, "arguments")) {
            // Arguments arrive either as a string holding JSON, such as "{\"path\":\"a\"}", or
            // directly as an object. If the string doesn't hold an object, the call is kept
            // without arguments and the tool has to deal with that.
            if (arguments->is_string()) {
                auto parsed = cloudJSON::read(arguments->get_ref<const std::string&>());
                if (parsed && parsed->is_object()) {
                    call.arguments = anySendableObject(*parsed);
                }
            } else if (arguments->is_object()) {
                call.arguments = anySendableObject(*arguments);
            }
        }
        calls.push_back(std::move(call));
    }
    return {calls, raw};
}

std::optional<ZorvAgentToolCall> ZorvAgentChatEngine::parseFallbackJSONToolCall(std::string_view text) {
    auto trimmed = text::trimmed(text);
    // A cheap test that lets ordinary answers through without parsing them. It may also match a
    // nested key; the lookup of the top-level "tool" further down decides.
    if (trimmed.find("\"tool\"") == std::string::npos) {
        return std::nullopt;
    }
    std::optional<std::string> candidate;
    static constexpr std::string_view openingFence = "```json";
    // A fenced block may stand anywhere in the text, and only the first one is looked at. The
    // search for the closing fence starts behind the opening one, or it would find the opening
    // backticks again.
    if (auto opening = trimmed.find(openingFence); opening != std::string::npos) {
        auto start = opening + openingFence.size();
        if (auto closing = trimmed.find("```", start); closing != std::string::npos) {
            candidate = text::trimmed(std::string_view(trimmed).substr(start, closing - start));
        }
    }
    // Without a complete fence the whole text has to be the object. Prose before or after a bare
    // object makes this fail, and the caller then shows the text as the final answer.
    if (!candidate && trimmed.starts_with('{') && trimmed.ends_with('}')) {
        candidate = trimmed;
    }
    if (!candidate) {
        return std::nullopt;
    }
    auto object = cloudJSON::read(*candidate);
    if (!object || !object->is_object()) {
        return std::nullopt;
    }
    auto tool = member(*object, "tool");
    if (tool == nullptr || !tool->is_string() || agentText::isBlank(tool->get<std::string>())) {
        return std::nullopt;
    }
    ZorvAgentToolCall call;
    call.id = ZorvUUID::random().string();
    call.name = text::trimmed(tool->get<std::string>());
    if (auto arguments = member(*object, "arguments"); arguments && arguments->is_object()) {
        call.arguments = anySendableObject(*arguments);
    }
    return call;
}

std::string ZorvAgentChatEngine::friendlyErrorMessage(const std::exception& error, ZorvLanguage language) {
    // The client's errors already carry a text for the user, so they are answered before the
    // searches below can match something in their wording.
    if (auto client = dynamic_cast<const ZorvAIClientError*>(&error)) {
        return client->localizedDescription(language);
    }
    std::string description = error.what();
    auto lower = text::lowercased(description);
    // The transport's own wording differs between versions ("Couldn't connect to server"): a refused or
    // unreachable connection is known by its reason.
    auto transport = dynamic_cast<const ZorvHTTPTransportError*>(&error);
    const bool notConnected =
        transport != nullptr && transport->reason() == ZorvHTTPTransportError::Reason::couldNotConnect;
    // This search runs before the one for sign-in problems, so a description matching both is
    // reported as a connection problem.
    for (std::string_view marker : {"11434", "1234", "could not connect", "connection refused"}) {
        if (notConnected || lower.find(marker) != std::string::npos) {
            return zorvText("Could not reach your local AI server (Ollama / LM Studio). Start it or switch to "
                            "Vantorel Credits in AI Settings.",
                            "Yerel AI motoruna (Ollama / LM Studio) ulaşılamadı. Uygulamanın açık olduğundan emin "
                            "olun veya AI Ayarları'ndan Vantorel Kredisi seçin.",
                            {}, language);
        }
    }
    for (std::string_view marker : {"401", "unauthorized", "invalid_api_key"}) {
        if (lower.find(marker) != std::string::npos) {
            return zorvText("Authentication failed. Check your Vantorel sign-in or API key in Settings → AI "
                            "Assistant.",
                            "Kimlik doğrulama başarısız. Ayarlar → AI Asistan bölümünden Vantorel oturumunuzu veya "
                            "API anahtarınızı kontrol edin.",
                            {}, language);
        }
    }
    // With no known pattern the error's own text is returned, which is not translated.
    return description;
}

std::string ZorvAgentChatEngine::summarizeCall(const ZorvAgentToolCall& call) {
    if (call.arguments.empty()) {
        return call.name;
    }
    // The map orders keys by their UTF-8 bytes, which is Unicode code-point order.
    std::string rendered;
    std::size_t shown = 0;
    for (const auto& [key, value] : call.arguments) {
        // Stops after two pairs. Arguments mode, token and url of a tool named open give
        // "open(mode=fast, token=••••)", and url is not shown.
        if (shown == summaryPairs) {
            break;
        }
        std::string text;
        if (isSecretKey(key)) {
            // The mask has a fixed length, so it doesn't reveal how long the value is.
            text = "••••";
        } else {
            // A value without a string form is shown as a lone ellipsis. A longer text keeps 36
            // characters and gains an ellipsis, 37 in all.
            text = value.stringValue().value_or("…");
            if (text::characterCount(text) > summaryValueCut) {
                text = agentText::prefixCharacters(text, summaryValueCut) + "…";
            }
        }
        rendered += (shown == 0 ? "" : ", ") + key + "=" + text;
        ++shown;
    }
    return call.name + "(" + rendered + ")";
}

} // namespace zorv
