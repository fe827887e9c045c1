#pragma once

#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"
#include "ZorvKitCloud/ZorvAIModelSyncMeta.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// A model that a local model server (Ollama or LM Studio) reports as installed, matched to the
// catalog where it can be. Made by the registry's discovery; never stored.
struct ZorvAIDiscoveredLocalModel {
    std::string id; // "ollama/" or "lmstudio/" and the server's name for it
    std::string providerId;
    std::string apiModelId;
    std::string displayName;
    std::optional<std::int64_t> sizeBytes;
    std::optional<ZorvAIModelSpec> catalogMatch;

    bool operator==(const ZorvAIDiscoveredLocalModel&) const = default;
};

// The catalog state taken together.
struct ZorvAIModelCatalogSnapshot {
    ZorvAIModelCatalogDocument document;
    ZorvAIModelSyncMeta meta;
    std::vector<ZorvAIDiscoveredLocalModel> discoveredLocalModels;

    bool operator==(const ZorvAIModelCatalogSnapshot&) const = default;
};

} // namespace zorv
