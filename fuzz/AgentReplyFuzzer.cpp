// What a chat endpoint answers the agent and the AI client: a whole reply (its text, its balance, its
// tool calls and their arguments), a tool call written as text, a failed reply's body, and a stored
// agent value. Every tool call read must summarize and read back as it was written.
#include "FuzzInput.hpp"
#include "ZorvKitCloud/AnySendableValue.hpp"
#include "ZorvKitCloud/ZorvAIClient.hpp"
#include "ZorvKitCloud/ZorvAgentChatEngine.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"

namespace {

using Json = nlohmann::json;
using zorv::AnySendableValue;
using zorv::fuzz::require;

// Both ways of reading a tool call, the native list and the text fallback, end here, so a call has
// to meet the same properties whichever parser produced it.
void checkCall(const zorv::ZorvAgentToolCall& call) {
    require(zorv::ZorvAgentChatEngine::summarizeCall(call).starts_with(call.name), "a summary names its tool");
    const auto value = AnySendableValue::object(call.arguments);
    require(value.depth() <= AnySendableValue::maximumDepth, "no argument nests past the limit");
    require(AnySendableValue::decodeStored(value.encodeStored()) == value, "arguments read back as stored");
    require(AnySendableValue::fromFoundation(value.toFoundation()) == value, "arguments convert back and forth");
}

// A JsonReadError is an accepted outcome for a malformed message and ends only this message. A
// broken property still stops the run, because require aborts instead of throwing.
void readMessage(const Json& message) {
    try {
        auto [calls, raw] = zorv::ZorvAgentChatEngine::parseNativeToolCalls(message);
        // Entries may be dropped, so three raw entries may give two calls, but never four.
        require(calls.size() <= raw.size(), "every call comes from an entry of the list");
        for (const auto& call : calls) {
            checkCall(call);
        }
    } catch (const zorv::json::JsonReadError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = zorv::fuzz::text(data, size);
    std::optional<Json> reply;
    try {
        reply = zorv::cloudJSON::read(input);
    } catch (const zorv::json::JsonReadError&) {
        // Plain malformed text has to come back as an empty result. A throw is accepted only when
        // the nesting, measured separately on the raw text, exceeds the limit; reply then stays
        // empty and the object checks below are skipped.
        require(zorv::cloudJSON::nestingDepth(input) > zorv::cloudJSON::maximumDepth,
                "only text nested past the limit is refused for it");
    }
    if (reply && reply->is_object()) {
        (void)zorv::ZorvAIClient::replyText(*reply);
        (void)zorv::ZorvAIClient::eventStreamPiece(*reply);
        (void)zorv::ZorvAIClient::ollamaPiece(*reply);
        (void)zorv::ZorvAIClient::extractBillingBalance(nullptr, &*reply);
        if (auto message = reply->find("message"); message != reply->end()) {
            readMessage(*message);
        }
        if (auto choices = reply->find("choices"); choices != reply->end() && choices->is_array()) {
            for (const auto& choice : *choices) {
                // Elements of the list can be of any JSON type, and at() throws on a non-object or
                // a missing key, so both are ruled out first.
                if (choice.is_object() && choice.contains("message")) {
                    readMessage(choice.at("message"));
                }
            }
        }
        try {
            const auto stored = AnySendableValue::decodeStored(*reply);
            require(AnySendableValue::decodeStored(stored.encodeStored()) == stored, "a stored value reads back");
        } catch (const zorv::json::JsonReadError&) {
        }
    }
    // The fallback parser takes the raw text, so it runs even when the input as a whole was not
    // JSON.
    try {
        if (auto call = zorv::ZorvAgentChatEngine::parseFallbackJSONToolCall(input)) {
            checkCall(*call);
        }
    } catch (const zorv::json::JsonReadError&) {
    }
    for (std::int64_t status : {402, 500}) {
        (void)zorv::ZorvAIClient::parseHTTPError(status, input);
    }
    return 0;
}
