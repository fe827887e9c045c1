#pragma once

#include "ZorvKitCloud/UI/AISettings/ZorvUnifiedModelRows.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"
#include "ZorvKitCloud/ZorvAIProvider.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// How a chosen model becomes the host's AI configuration, which row is the configured one, and the
// four quick picks of the settings card.
struct ZorvAIModelSelection {
    enum class Pick { automatic, fastEconomical, mostCapable, freeLocal };

    ZorvAIModelSelection() = delete;

    // The first identifier of the list (in list order) that is some row's id or API model id,
    // ignoring case; the free pick prefers the first installed local row.
    static std::optional<ZorvUnifiedModelRowItem> resolve(Pick pick, const std::vector<ZorvUnifiedModelRowItem>& rows);
    static const std::vector<std::string>& identifiers(Pick pick);

    // The configured model, trimmed and lower-cased, is the row's API id, id or Ollama tag.
    static bool isRowSelected(const ZorvUnifiedModelRowItem& row, const ZorvAIConfig& config);
    // The same against the configured model as `selectedKey` gives it, for going through many rows.
    static bool isRowSelected(const ZorvUnifiedModelRowItem& row, std::string_view selectedKey);
    static std::string selectedKey(const ZorvAIConfig& config);
    // The display name of the first selected row, else the configured model as typed, else
    // "Vantorel Auto".
    static std::string activeModelLabel(const std::vector<ZorvUnifiedModelRowItem>& rows, const ZorvAIConfig& config);

    // The whole configuration for a chosen row: managed rows go to the credits gateway, Ollama rows to
    // the local server, other local rows to their provider's address, cloud rows through the gateway
    // while it is the provider and otherwise to their provider's OpenAI-compatible address or
    // OpenAI's. An address taken from the (downloaded) catalog is used only when it is https or on
    // this machine's loopback interface; otherwise the built-in address stands in.
    static ZorvAIConfig configFor(const ZorvUnifiedModelRowItem& row, const ZorvAIConfig& current,
                                  const ZorvAIModelCatalogDocument& document);

    // https anywhere, or http to this machine's loopback interface.
    static bool isPrivateEndpoint(std::string_view endpoint);
    // The host of an endpoint, lower-cased; empty when it is not a URL.
    static std::string endpointHost(std::string_view endpoint);
    // When `next` would send the user's own key (provider openAI) to a host other than the one the
    // saved key is bound to: that new host (possibly empty, for an address that is not a URL).
    static std::optional<std::string> ownKeyHostChange(const ZorvAIConfig& next,
                                                       const std::optional<std::string>& savedKeyHost);
};

} // namespace zorv
