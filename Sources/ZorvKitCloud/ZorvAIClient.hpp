#pragma once

#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"
#include "ZorvKitCloud/ZorvAIClientError.hpp"
#include "ZorvKitCloud/ZorvAIProvider.hpp"
#include "ZorvKitCloud/ZorvAIStream.hpp"

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

class ZorvCreditsAccountManager;

// The live balance the credits gateway reports with a reply.
struct ZorvAIBillingBalance {
    std::optional<double> availableUSD;
    std::optional<double> creditsAvailable;

    bool hasAny() const { return availableUSD || creditsAvailable; }
    bool operator==(const ZorvAIBillingBalance&) const = default;
};

// Sends one chat turn (a system and a user prompt) to the provider a configuration names and gives
// back the reply, whole or piece by piece. Holds no state of its own: copies share the session and the
// account manager, which must outlive every call and stream.
//
// Credentials stay where they belong: the saved gateway token is only attached when the endpoint has
// the resolved gateway's scheme, host and port (and that gateway is reached over https or loopback
// http); a caller's own key only travels over https, or plain http to this machine's loopback
// interface. Requests that carry a credential never follow a redirect, and replies are capped in size.
class ZorvAIClient {
public:
    using BillingUpdate = std::function<void(std::optional<double> availableUSD, std::optional<double> credits)>;

    static constexpr std::chrono::seconds requestTimeout{90};
    static constexpr std::chrono::seconds streamTimeout{180};
    static constexpr std::size_t maximumReplyBytes = 8 * 1024 * 1024;
    static constexpr std::size_t maximumErrorBodyBytes = 8192;
    static constexpr std::size_t maximumErrorMessageCharacters = 300;

    // Without `onBillingUpdate`, live balances go to the shared credits account store on its main line.
    // Streams run on `pool` (the kit's shared pool unless given), which must outlive the client.
    ZorvAIClient(ZorvHTTPSession& session, ZorvCreditsAccountManager& accountManager,
                 BillingUpdate onBillingUpdate = {}, ZorvWorkPool& pool = ZorvWorkPool::shared());

    // Blocks until the whole reply is in. Throws ZorvAIClientError, the transport's
    // ZorvHTTPTransportError, or the JSON writer's error.
    std::string complete(std::string_view systemPrompt, std::string_view userPrompt, const ZorvAIConfig& config,
                         const std::optional<std::string>& apiKey) const;

    // Starts the request at once on the client's pool and returns its pieces as they come. When the pool
    // closes first the stream is stopped, as its reader's `cancel` stops it; a pool already closed gives
    // a stream that ends at once with ZorvHTTPStoppedError.
    ZorvAIStream completeStreaming(std::string systemPrompt, std::string userPrompt, ZorvAIConfig config,
                                   std::optional<std::string> apiKey) const;

    // The credential a request to the configured endpoint carries: none for the local server, the typed
    // key (trimmed) for an OpenAI-compatible endpoint, the typed key or else the saved gateway token for
    // the credits gateway, under the rules above. Throws invalidEndpoint, missingAPIKey, or insecureEndpoint
    // for a credential to an address that is neither https nor this machine's loopback interface.
    std::optional<std::string> credentialFor(const ZorvAIConfig& config,
                                             const std::optional<std::string>& apiKey) const;
    // Hands a live balance on to whoever takes it (see the constructor).
    void notifyBilling(const ZorvAIBillingBalance& balance) const;

    static ZorvAIClientError parseHTTPError(std::int64_t statusCode, std::string_view data);
    static ZorvAIBillingBalance extractBillingBalance(const ZorvHTTPResponse* http, const nlohmann::json* jsonObject);

    // The reply text of a whole reply, or none.
    static std::optional<std::string> replyText(const nlohmann::json& object);
    // The text piece of one line of Ollama's stream, or none.
    static std::optional<std::string> ollamaPiece(const nlohmann::json& object);
    // The text piece of one event-stream chunk, or none.
    static std::optional<std::string> eventStreamPiece(const nlohmann::json& object);

private:
    ZorvHTTPRequest buildRequest(std::string_view systemPrompt, std::string_view userPrompt, const ZorvAIConfig& config,
                                 const std::optional<std::string>& apiKey, bool streamed) const;
    std::optional<std::string> gatewayTokenFor(const std::string& endpoint) const;
    void runStream(const std::string& systemPrompt, const std::string& userPrompt, const ZorvAIConfig& config,
                   const std::optional<std::string>& apiKey, ZorvAIStream::Channel& channel) const;

    ZorvHTTPSession* session_;
    ZorvCreditsAccountManager* accountManager_;
    BillingUpdate onBillingUpdate_;
    ZorvWorkPool* pool_;
};

} // namespace zorv
