#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// Where the kit's AI features send chat completions: a local Ollama server, any OpenAI-compatible
// endpoint with the user's own key, or the maker's credits gateway.
enum class ZorvAIProvider { ollamaLocal, openAI, vantorelCredits };

struct ZorvAIProviders {
    static constexpr std::array<ZorvAIProvider, 3> allCases = {ZorvAIProvider::ollamaLocal, ZorvAIProvider::openAI,
                                                               ZorvAIProvider::vantorelCredits};
    static constexpr std::string_view openAIChatCompletionsURL = "https://api.openai.com/v1/chat/completions";
    static constexpr std::string_view ollamaChatURL = "http://127.0.0.1:11434/api/chat";
    static constexpr std::string_view creditsChatPath = "/v1/ai/chat/completions";
};

// The raw value is what JSON carries; reading one is exact (letter case included).
std::string_view rawValue(ZorvAIProvider provider);
bool fromRawValue(std::string_view text, ZorvAIProvider& provider);
// The raw value.
inline std::string id(ZorvAIProvider provider) {
    return std::string(rawValue(provider));
}
// In the interface language in force.
std::string displayName(ZorvAIProvider provider);
// For the credits provider, formed from the gateway address in force at each call.
std::string defaultEndpoint(ZorvAIProvider provider);
std::string defaultModel(ZorvAIProvider provider);

void to_json(nlohmann::json& json, ZorvAIProvider provider);
// Throws json::JsonReadError for anything but exactly one of the raw values.
void from_json(const nlohmann::json& json, ZorvAIProvider& provider);

// Which provider, endpoint and model a chat completion goes to. The endpoint is used as it stands.
struct ZorvAIConfig {
    ZorvAIProvider provider = ZorvAIProvider::ollamaLocal;
    std::string endpointURL;
    std::string model;

    // An absent endpoint or model takes the provider's default, read once here; a given one is kept
    // as it is, even when empty.
    static ZorvAIConfig make(ZorvAIProvider provider, std::optional<std::string> endpointURL = std::nullopt,
                             std::optional<std::string> model = std::nullopt);

    bool operator==(const ZorvAIConfig&) const = default;
};

void to_json(nlohmann::json& json, const ZorvAIConfig& config);
// All three keys are required; any fault fails the whole record (json::JsonReadError).
void from_json(const nlohmann::json& json, ZorvAIConfig& config);

} // namespace zorv
