#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/ZorvAIDiscoveredLocalModel.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The filter categories of the all-models list, in the order of their chips.
enum class ZorvAIModelFilterCategory { all, vantorel, cloud, local, installed, reasoning, vision };

struct ZorvAIModelFilterCategories {
    static constexpr std::array<ZorvAIModelFilterCategory, 7> allCases = {
        ZorvAIModelFilterCategory::all,   ZorvAIModelFilterCategory::vantorel,  ZorvAIModelFilterCategory::cloud,
        ZorvAIModelFilterCategory::local, ZorvAIModelFilterCategory::installed, ZorvAIModelFilterCategory::reasoning,
        ZorvAIModelFilterCategory::vision};
};

std::string_view rawValue(ZorvAIModelFilterCategory category);
// Exactly one of the seven raw values (letter case counts).
std::optional<ZorvAIModelFilterCategory> filterCategoryFromRawValue(std::string_view text);
// "Vantorel" in every language for the maker's category.
std::string title(ZorvAIModelFilterCategory category, ZorvLanguage language);

// One model of the settings card's unified list, whatever its source: a managed model of the
// credits gateway, a model found on a local server that the catalog does not know, or a catalog model.
struct ZorvUnifiedModelRowItem {
    std::string id;
    std::string apiModelId;
    std::string displayName;
    std::string providerId;
    std::string vendor;
    bool isVantorelManaged = false;
    bool isManagedAutoRouter = false;
    bool isLocal = false;
    bool isInstalledLocally = false;
    std::int64_t contextWindow = 0;
    std::optional<ZorvAIModelPricing> pricing;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<std::int64_t> localSizeBytes;
    ZorvAIRamFit ramFit = ZorvAIRamFit::cloud;
    bool supportsVision = false;
    bool supportsReasoning = false;
    bool supportsTools = false;
    std::string summaryText;
    std::vector<std::string> tags;
    std::int64_t sortPriority = 0;
    std::optional<std::string> ollamaTag;

    // The category's test first; then the trimmed, lower-cased query (empty matches) as a part of the
    // display name, API id, vendor, provider, summary or a tag. The row's id is not searched.
    bool matches(ZorvAIModelFilterCategory category, std::string_view query) const;

    bool operator==(const ZorvUnifiedModelRowItem&) const = default;
};

// Merges the three managed models, uncatalogued local models and the catalog into one list without
// two rows for the same provider and API model id, ordered by priority band and then by name.
struct ZorvUnifiedCatalogBuilder {
    ZorvUnifiedCatalogBuilder() = delete;

    // With this machine's physical memory.
    static std::vector<ZorvUnifiedModelRowItem>
    buildRows(const ZorvAIModelCatalogDocument& document,
              const std::vector<ZorvAIDiscoveredLocalModel>& discoveredLocal, ZorvLanguage language);
    static std::vector<ZorvUnifiedModelRowItem>
    buildRows(const ZorvAIModelCatalogDocument& document,
              const std::vector<ZorvAIDiscoveredLocalModel>& discoveredLocal, ZorvLanguage language, double hostRamGB);
};

} // namespace zorv
