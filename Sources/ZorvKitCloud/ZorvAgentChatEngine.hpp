#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/ZorvAIClient.hpp"
#include "ZorvKitCloud/ZorvAgentRecords.hpp"
#include "ZorvKitCloud/ZorvAgentToolDefinition.hpp"

#include <atomic>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

class ZorvCreditsAccountManager;
class ZorvHTTPSession;
struct ZorvHTTPRequest;
struct ZorvHTTPResponse;

// Stops an agent turn from outside, or from inside a callback: the loop checks it before every model
// call and before every tool run, and a model call still waiting for its reply is abandoned. Once cancelled it stays
// so; safe from any thread.
class ZorvAgentCancellation {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

// What a cancelled turn throws.
class ZorvAgentCancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "The agent turn was cancelled."; }
};

// Runs one turn of a tool-calling assistant against a chat-completions endpoint: sends the
// conversation, hands each tool call the model asks for to the host's executor, feeds the outputs
// back and repeats until the model answers in text, a tool asks for the user, or the step budget is
// spent. Keeps no state between calls; the session and the account manager must outlive it.
//
// Requests carry credentials under the AI client's rules (ZorvAIClient::credentialFor): the saved
// gateway token only goes to the resolved gateway, a typed key only over https or to loopback.
class ZorvAgentChatEngine {
public:
    using StepCallback = std::function<void(const ZorvAgentStepRecord&)>;
    using ToolExecutor = std::function<ZorvAgentToolResult(const ZorvAgentToolCall&)>;

    static constexpr std::size_t historyWindow = 10;
    static constexpr std::size_t historyTextCut = 2400;
    static constexpr int minimumSteps = 1;
    static constexpr int maximumSteps = 14;
    static constexpr std::size_t toolOutputCut = 6000;
    static constexpr std::size_t summaryValueCut = 36;
    static constexpr std::size_t summaryPairs = 2;

    // Without `onBillingUpdate`, a credits reply's live balance goes to the shared credits account
    // store on its main line.
    ZorvAgentChatEngine(ZorvHTTPSession& session, ZorvCreditsAccountManager& accountManager,
                        ZorvAIClient::BillingUpdate onBillingUpdate = {});

    // Blocks for the whole turn and gives its final text. Throws ZorvAIClientError, the transport's
    // error, the JSON writer's error, or ZorvAgentCancelledError; a failing tool is no error. A reply
    // (or a tool call in it) nested deeper than the kit reads ends the turn with the client's
    // unreadable-reply error.
    // A call naming a tool that was not offered (when any were) is answered with a failure and never
    // reaches `executeTool`.
    std::string runAgentLoop(const std::string& systemPrompt, const std::vector<ZorvAgentChatMessage>& history,
                             const std::string& userMessage, const std::vector<ZorvAgentToolDefinition>& tools,
                             const ZorvAIConfig& config, const std::optional<std::string>& apiKey, int maxSteps,
                             const StepCallback& onToolStep, const ToolExecutor& executeTool,
                             const ZorvAgentCancellation* cancellation = nullptr) const;

    // The native tool calls of a reply message and its raw `tool_calls` list (unusable entries kept).
    // Throws json::JsonReadError for arguments nested deeper than cloudJSON::maximumDepth.
    static std::pair<std::vector<ZorvAgentToolCall>, std::vector<nlohmann::json>>
    parseNativeToolCalls(const nlohmann::json& message);
    // A tool call written as JSON text ({"tool": …, "arguments": {…}}, bare or in a json fence).
    // Throws json::JsonReadError for text nested deeper than cloudJSON::maximumDepth.
    static std::optional<ZorvAgentToolCall> parseFallbackJSONToolCall(std::string_view text);

    // A text the user can act on, in the given language.
    static std::string friendlyErrorMessage(const std::exception& error, ZorvLanguage language);
    // One line naming the tool and its first two arguments by key, with secret values masked.
    static std::string summarizeCall(const ZorvAgentToolCall& call);

private:
    struct SingleTurnResult {
        std::string text;
        std::vector<ZorvAgentToolCall> toolCalls;
        std::vector<nlohmann::json> rawToolCalls;
    };

    static SingleTurnResult readReply(const nlohmann::json& object);
    SingleTurnResult sendSingleTurn(const nlohmann::json& messages, const nlohmann::json& tools,
                                    const ZorvAIConfig& config, const std::optional<std::string>& apiKey,
                                    bool allowTools, const ZorvAgentCancellation* cancellation) const;
    ZorvHTTPResponse send(const ZorvHTTPRequest& request, const ZorvAgentCancellation* cancellation) const;

    ZorvHTTPSession* session_;
    ZorvAIClient client_;
};

} // namespace zorv
