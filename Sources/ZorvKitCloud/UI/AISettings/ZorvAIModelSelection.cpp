/*
 * Translates between model rows and the host's AI configuration in both directions. configFor
 * writes a row's API id, id or Ollama tag into the configuration's model, and isRowSelected
 * compares those same three fields with it, so a new way of naming a model has to be added to
 * both. Comparisons ignore case by lower-casing the wanted text once and folding the row's text as
 * it is compared. Addresses built from the catalog document must pass isPrivateEndpoint before
 * they enter a configuration. Apart from the constant identifier lists nothing is kept between
 * calls, so results depend on the arguments and the built-in addresses.
 */
#include "ZorvKitCloud/UI/AISettings/ZorvAIModelSelection.hpp"

#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"

#include <algorithm>

namespace zorv {

namespace {

// Used by configFor both when the catalog lists no such provider and when the address built from
// it is refused. The base ends without a slash because the path brings its own.
constexpr std::string_view lmStudioFallbackBase = "http://127.0.0.1:1234/v1";
constexpr std::string_view lmStudioFallbackPath = "/chat/completions";

// Lets a base and a path that starts with a slash be joined with exactly one: "host/v1/" becomes
// "host/v1". Text made of slashes alone ends up empty, where the empty checks stop both loops.
std::string withoutEdgeSlashes(std::string_view text) {
    while (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// `text` lower-cased is `lowered`; ASCII text is compared in place, without a copy.
bool lowercasedEquals(std::string_view text, std::string_view lowered) {
    // The cast matters where char is signed: a byte of a multi-byte character would be negative
    // there and pass for ASCII.
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        return text::lowercased(text) == lowered;
    }
    // Folding ASCII keeps the length, so different sizes settle the answer, and the loop below can
    // index `lowered` without running past its end.
    if (text.size() != lowered.size()) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        // Only `text` is folded, so a capital letter in `lowered` could not match: callers must
        // lower-case it first. 'G' becomes 'G' - 'A' + 'a', which is 'g'.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lowered[index]) {
            return false;
        }
    }
    return true;
}

std::string creditsEndpoint() {
    return ZorvCreditsAccountManager::resolvedGatewayURL(std::nullopt) + std::string(ZorvAIProviders::creditsChatPath);
}

} // namespace

// The lists are static, so the returned reference stays valid after the call. Their order is the
// order of preference that resolve follows.
const std::vector<std::string>& ZorvAIModelSelection::identifiers(Pick pick) {
    static const std::vector<std::string> automatic = {"vantorel/vantorel-auto", "vantorel-auto", "openai/gpt-5-mini"};
    static const std::vector<std::string> fast = {"openai/gpt-5-mini", "google/gemini-2.5-flash"};
    static const std::vector<std::string> capable = {"anthropic/claude-sonnet-4-5", "openai/gpt-5",
                                                     "google/gemini-2.5-pro"};
    static const std::vector<std::string> free = {"ollama/qwen3:8b", "ollama/llama3.2", "ollama/gemma3:12b"};
    switch (pick) {
    case Pick::automatic:
        return automatic;
    case Pick::fastEconomical:
        return fast;
    case Pick::mostCapable:
        return capable;
    case Pick::freeLocal:
        break;
    }
    return free;
}

std::optional<ZorvUnifiedModelRowItem> ZorvAIModelSelection::resolve(Pick pick,
                                                                     const std::vector<ZorvUnifiedModelRowItem>& rows) {
    // An installed local row wins whatever its id is. With none installed the search goes on
    // through the free list, so the row returned may be one that is not installed.
    if (pick == Pick::freeLocal) {
        for (const auto& row : rows) {
            if (row.isLocal && row.isInstalledLocally) {
                return row;
            }
        }
    }
    for (const auto& identifier : identifiers(pick)) {
        const std::string wanted = text::lowercased(identifier);
        // Identifiers form the outer loop, so preference beats row order: for the automatic pick a
        // late "vantorel-auto" row wins over an "openai/gpt-5-mini" row at the top.
        for (const auto& row : rows) {
            if (lowercasedEquals(row.id, wanted) || lowercasedEquals(row.apiModelId, wanted)) {
                return row;
            }
        }
    }
    return std::nullopt;
}

std::string ZorvAIModelSelection::selectedKey(const ZorvAIConfig& config) {
    return text::lowercased(text::trimmed(config.model));
}

bool ZorvAIModelSelection::isRowSelected(const ZorvUnifiedModelRowItem& row, const ZorvAIConfig& config) {
    return isRowSelected(row, selectedKey(config));
}

bool ZorvAIModelSelection::isRowSelected(const ZorvUnifiedModelRowItem& row, std::string_view selectedKey) {
    return lowercasedEquals(row.apiModelId, selectedKey) || lowercasedEquals(row.id, selectedKey) ||
           (row.ollamaTag && lowercasedEquals(*row.ollamaTag, selectedKey));
}

std::string ZorvAIModelSelection::activeModelLabel(const std::vector<ZorvUnifiedModelRowItem>& rows,
                                                   const ZorvAIConfig& config) {
    // The key is trimmed and lower-cased once here, not again for each row.
    const std::string key = selectedKey(config);
    for (const auto& row : rows) {
        if (isRowSelected(row, key)) {
            return row.displayName;
        }
    }
    return config.model.empty() ? "Vantorel Auto" : config.model;
}

bool ZorvAIModelSelection::isPrivateEndpoint(std::string_view endpoint) {
    const auto url = ZorvURL::parse(endpoint);
    return url && url->isPrivateTransport();
}

std::string ZorvAIModelSelection::endpointHost(std::string_view endpoint) {
    const auto url = ZorvURL::parse(endpoint);
    return url ? text::lowercased(url->host()) : std::string();
}

std::optional<std::string> ZorvAIModelSelection::ownKeyHostChange(const ZorvAIConfig& next,
                                                                  const std::optional<std::string>& savedKeyHost) {
    // Without a saved host there is nothing to compare, and the other providers do not use the
    // user's own key.
    if (next.provider != ZorvAIProvider::openAI || !savedKeyHost) {
        return std::nullopt;
    }
    const std::string host = endpointHost(next.endpointURL);
    // Hosts alone are compared, so another path on the same host is no change. An address that
    // does not parse gives an empty string here, which callers must tell apart from nullopt.
    if (host == text::lowercased(*savedKeyHost)) {
        return std::nullopt;
    }
    return host;
}

ZorvAIConfig ZorvAIModelSelection::configFor(const ZorvUnifiedModelRowItem& row, const ZorvAIConfig& current,
                                             const ZorvAIModelCatalogDocument& document) {
    // Tested first, so a managed row goes to the gateway whatever its other flags or the current
    // provider say.
    if (row.isVantorelManaged) {
        return {ZorvAIProvider::vantorelCredits, creditsEndpoint(), row.apiModelId};
    }
    if (row.isLocal) {
        if (text::equalsIgnoringCase(row.providerId, "ollama")) {
            return {ZorvAIProvider::ollamaLocal, std::string(ZorvAIProviders::ollamaChatURL),
                    row.ollamaTag.value_or(row.apiModelId)};
        }
        const auto spec = document.provider(row.providerId);
        const std::string base =
            withoutEdgeSlashes(spec ? std::string_view(spec->defaultBaseUrl) : lmStudioFallbackBase);
        const std::string path = spec ? spec->chatPath : std::string(lmStudioFallbackPath);
        std::string endpoint = base + path;
        // The whole address is replaced, not just its base, so a path from the catalog is not
        // joined to the built-in server.
        if (!isPrivateEndpoint(endpoint)) {
            endpoint = std::string(lmStudioFallbackBase) + std::string(lmStudioFallbackPath);
        }
        return {ZorvAIProvider::openAI, endpoint, row.apiModelId};
    }
    // While credits are the provider a cloud row keeps the user on them, and the gateway is given
    // the row's id, not its API model id.
    if (current.provider == ZorvAIProvider::vantorelCredits) {
        return {ZorvAIProvider::vantorelCredits, creditsEndpoint(), row.id};
    }
    std::string endpoint(ZorvAIProviders::openAIChatCompletionsURL);
    // The catalog's address replaces OpenAI's only if the provider is listed, speaks the
    // "openai-compatible" format and has a private address.
    if (const auto spec = document.provider(row.providerId); spec && spec->apiFormat == "openai-compatible") {
        const std::string fromCatalog = withoutEdgeSlashes(spec->defaultBaseUrl) + spec->chatPath;
        if (isPrivateEndpoint(fromCatalog)) {
            endpoint = fromCatalog;
        }
    }
    return {ZorvAIProvider::openAI, endpoint, row.apiModelId};
}

} // namespace zorv
