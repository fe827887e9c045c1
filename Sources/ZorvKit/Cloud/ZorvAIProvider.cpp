/*
 * Gives each AI provider its stored text, shown name, default endpoint and default model, and
 * moves providers and configurations to and from JSON. The stored texts stand in rawValue alone:
 * parsing searches through it and both JSON directions depend on it, so changing one of its
 * strings makes configurations saved with the old one unreadable. ZorvAIConfig::make fills gaps
 * with the defaults, while reading JSON fills none and throws instead.
 */
#include "ZorvKit/Cloud/ZorvAIProvider.hpp"

#include "ZorvKit/Cloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKit/Cloud/ZorvCreditsAddresses.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"

namespace zorv {

std::string rawValue(ZorvAIProvider provider) {
    switch (provider) {
    case ZorvAIProvider::ollamaLocal:
        return "ollamaLocal";
    case ZorvAIProvider::openAI:
        return "openAI";
    case ZorvAIProvider::vantorelCredits:
        return "vantorelCredits";
    }
    // Reached only by a value outside the enumerators, which is then stored as the local provider.
    return "ollamaLocal";
}

std::optional<ZorvAIProvider> aiProviderFromRawValue(std::string_view text) {
    // The comparison is exact, so "openai" finds nothing. A provider that is not in allCases could
    // be written but not read back.
    for (auto provider : ZorvAIProviders::allCases) {
        if (rawValue(provider) == text) {
            return provider;
        }
    }
    return std::nullopt;
}

std::string displayName(ZorvAIProvider provider) {
    const std::string host(ZorvCreditsAddresses::portalHostName);
    switch (provider) {
    case ZorvAIProvider::ollamaLocal:
        return zorvText("Local Ollama (100% Offline)", "Yerel Ollama (%100 Çevrimdışı)", {}, ZorvLanguage::current());
    case ZorvAIProvider::openAI:
        return zorvText("OpenAI-Compatible (BYO Key)", "OpenAI Uyumlu (Kendi Anahtarın)", {}, ZorvLanguage::current());
    case ZorvAIProvider::vantorelCredits:
        return zorvText("Vantorel Credits (" + host + ")", "Vantorel Kredisi (" + host + ")", {},
                        ZorvLanguage::current());
    }
    return {};
}

std::string defaultEndpoint(ZorvAIProvider provider) {
    switch (provider) {
    case ZorvAIProvider::ollamaLocal:
        return std::string(ZorvAIProviders::ollamaChatURL);
    case ZorvAIProvider::openAI:
        return std::string(ZorvAIProviders::openAIChatCompletionsURL);
    case ZorvAIProvider::vantorelCredits:
        // The address and the path are joined as they are; no slash is added between them.
        return ZorvCreditsAccountManager::resolvedGatewayURL(std::nullopt) +
               std::string(ZorvAIProviders::creditsChatPath);
    }
    return {};
}

std::string defaultModel(ZorvAIProvider provider) {
    switch (provider) {
    case ZorvAIProvider::ollamaLocal:
        return "llama3.2";
    case ZorvAIProvider::openAI:
        return "gpt-4o-mini";
    case ZorvAIProvider::vantorelCredits:
        return "vantorel-auto";
    }
    return {};
}

void to_json(nlohmann::json& json, ZorvAIProvider provider) {
    json = rawValue(provider);
}

void from_json(const nlohmann::json& json, ZorvAIProvider& provider) {
    // get throws by itself when the JSON value is not a string, so the search sees only text.
    auto found = aiProviderFromRawValue(json.get<std::string>());
    if (!found) {
        // Thrown before the assignment, so `provider` keeps its former value.
        throw nlohmann::json::other_error::create(501, "unknown AI provider", &json);
    }
    provider = *found;
}

ZorvAIConfig ZorvAIConfig::make(ZorvAIProvider provider, std::optional<std::string> endpointURL,
                                std::optional<std::string> model) {
    // Only an absent value takes the default; an empty string counts as given and is kept. The
    // default follows the provider passed in, not an earlier configuration.
    return {provider, endpointURL ? std::move(*endpointURL) : defaultEndpoint(provider),
            model ? std::move(*model) : defaultModel(provider)};
}

void to_json(nlohmann::json& json, const ZorvAIConfig& config) {
    json = nlohmann::json{{"provider", config.provider}, {"endpointURL", config.endpointURL}, {"model", config.model}};
}

void from_json(const nlohmann::json& json, ZorvAIConfig& config) {
    // Everything is decoded into a local first. A missing key or a wrong type throws on the way
    // and leaves `config` as it was, never half filled.
    ZorvAIConfig decoded;
    decoded.provider = json.at("provider").get<ZorvAIProvider>();
    decoded.endpointURL = json.at("endpointURL").get<std::string>();
    decoded.model = json.at("model").get<std::string>();
    config = std::move(decoded);
}

} // namespace zorv
