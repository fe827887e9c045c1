/*
 * Maps each AI provider to its raw text, shown name, default endpoint and default model, and
 * carries the provider and a whole `ZorvAIConfig` through JSON. `make` fills gaps in a config from
 * `defaultEndpoint` and `defaultModel`, while the JSON reader fills in nothing and needs every
 * key. The texts in `rawValue` are what stored JSON holds, so changing one makes earlier records
 * that name that provider unreadable.
 */
#include "ZorvKitCloud/ZorvAIProvider.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvCreditsAddresses.hpp"

namespace zorv {

std::string_view rawValue(ZorvAIProvider provider) {
    switch (provider) {
    case ZorvAIProvider::ollamaLocal:
        return "ollamaLocal";
    case ZorvAIProvider::openAI:
        return "openAI";
    case ZorvAIProvider::vantorelCredits:
        return "vantorelCredits";
    }
    return "ollamaLocal";
}

bool fromRawValue(std::string_view text, ZorvAIProvider& provider) {
    for (auto candidate : ZorvAIProviders::allCases) {
        if (rawValue(candidate) == text) {
            provider = candidate;
            return true;
        }
    }
    return false;
}

// The language is read at each call, so a name the caller keeps does not follow a later change of
// language.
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
        // `creditsChatPath` brings its own leading slash, so it is joined to the gateway address
        // without a separator.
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

// Without this overload nlohmann would write the enum as its number: `openAI` would become 1
// instead of "openAI".
void to_json(nlohmann::json& json, ZorvAIProvider provider) {
    json = std::string(rawValue(provider));
}

void from_json(const nlohmann::json& json, ZorvAIProvider& provider) {
    provider = json::read<ZorvAIProvider>(json);
}

ZorvAIConfig ZorvAIConfig::make(ZorvAIProvider provider, std::optional<std::string> endpointURL,
                                std::optional<std::string> model) {
    // Each default is worked out only when its argument is absent, so a given endpoint spares the
    // gateway lookup. An empty string counts as given.
    return {provider, endpointURL ? std::move(*endpointURL) : defaultEndpoint(provider),
            model ? std::move(*model) : defaultModel(provider)};
}

void to_json(nlohmann::json& json, const ZorvAIConfig& config) {
    json = nlohmann::json{{"provider", config.provider}, {"endpointURL", config.endpointURL}, {"model", config.model}};
}

void from_json(const nlohmann::json& json, ZorvAIConfig& config) {
    // Decoding into a local first means that a throw at any key leaves the caller's config as it
    // was.
    ZorvAIConfig decoded;
    decoded.provider = json::required<ZorvAIProvider>(json, "provider");
    decoded.endpointURL = json::required<std::string>(json, "endpointURL");
    decoded.model = json::required<std::string>(json, "model");
    config = std::move(decoded);
}

} // namespace zorv
