#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIModelSelection.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvUnifiedModelRows.hpp"
#include "ZorvKitCloud/ZorvAIProvider.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The texts and colours of the AI settings card's sections, as pure functions of what they show.
struct ZorvAISettingsPresentation {
    struct Chip {
        std::string text;
        ZorvColor tint;
        bool operator==(const Chip&) const = default;
    };
    struct QuickPickTile {
        ZorvAIModelSelection::Pick pick;
        std::string title;
        std::string badge; // "✓ Selected" while the row is configured
        ZorvColor badgeTint;
        std::string description;
        ZorvUnifiedModelRowItem row;
        bool selected = false;
    };
    struct ProviderTile {
        ZorvAIProvider provider;
        std::string title;
        std::string subtitle;
        std::string symbol;
        bool selected = false;
    };

    ZorvAISettingsPresentation() = delete;

    // The price word of a row of the all-models list.
    static std::string priceLabel(const ZorvUnifiedModelRowItem& row, ZorvLanguage language);
    static Chip priceChip(const ZorvUnifiedModelRowItem& row, ZorvLanguage language);
    // "<n>+ GB RAM" tinted by the memory fit, else the installed size, else none.
    static std::optional<Chip> memoryChip(const ZorvUnifiedModelRowItem& row);
    static std::optional<Chip> capabilityChip(const ZorvUnifiedModelRowItem& row, ZorvColor accent,
                                              ZorvLanguage language);

    // The tiles present, in order: Auto, Fast & Economical, Most Capable, Free (Local).
    static std::vector<QuickPickTile> quickPickTiles(const std::vector<ZorvUnifiedModelRowItem>& rows,
                                                     const ZorvAIConfig& config, ZorvColor accent,
                                                     ZorvLanguage language);
    static std::string activePill(const std::vector<ZorvUnifiedModelRowItem>& rows, const ZorvAIConfig& config,
                                  ZorvLanguage language);

    // "Browse & search all models (<n> models)" over all rows, filtered or not.
    static std::string allModelsTitle(std::size_t rowCount, ZorvLanguage language);
    // "<version> · <n> models · <m> local installed".
    static std::string catalogStatus(const std::string& catalogVersion, std::size_t rowCount, std::size_t localCount,
                                     ZorvLanguage language);

    static std::vector<ProviderTile> providerTiles(ZorvAIProvider configured, ZorvLanguage language);
    // The filter of the all-models list after choosing a provider.
    static ZorvAIModelFilterCategory categoryAfterChoosing(ZorvAIProvider provider, std::size_t discoveredLocalCount);
    // The credits line under the provider tiles.
    static std::string creditsLine(bool signedIn, ZorvLanguage language);
    static std::string keyPlaceholder(bool hasSavedAPIKey, ZorvLanguage language);

    // Notes under the manual endpoint field: what the AI client does with an address that is not private
    // (https, or http to this machine): refuses a request that carries a key, and sends a local server's
    // unencrypted; and an own key bound to another host.
    static std::vector<std::string>
    endpointNotes(const ZorvAIConfig& config, const std::optional<std::string>& savedKeyHost, ZorvLanguage language);
    // What would send the key to the other host: a chosen model, or a chosen provider tile.
    enum class KeyHostAsker { model, provider };
    // The question asked before the card points the user's own key at another host.
    static std::string keyHostQuestion(const std::string& newHost, const std::string& savedHost, ZorvLanguage language,
                                       KeyHostAsker asker = KeyHostAsker::model);
};

} // namespace zorv
