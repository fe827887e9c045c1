#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The AI model catalog: one JSON document listing the providers and models the kit's AI features can
// offer. Every record reads strictly (json::decode): a missing or null required key, a value of the
// wrong type anywhere or an unknown raw value makes the whole document unreadable; unknown keys are
// ignored. Writing leaves absent optional fields out. Records are fixed once read.

// A text in the catalog's two languages.
struct ZorvAILocalizedText {
    std::string tr;
    std::string en;

    // Turkish asks for the Turkish text, every other language for the English one; an empty one gives
    // the other.
    std::string resolved(ZorvLanguage language) const;
    bool operator==(const ZorvAILocalizedText&) const = default;
};

struct ZorvAILocalizedList {
    std::vector<std::string> tr;
    std::vector<std::string> en;

    std::vector<std::string> resolved(ZorvLanguage language) const;
    bool operator==(const ZorvAILocalizedList&) const = default;
};

struct ZorvAIProviderSpec {
    std::string id;
    std::string name;
    std::string shortName;
    std::string deployment;
    std::string apiFormat;
    std::string defaultBaseUrl;
    std::string chatPath;
    std::string modelsPath;
    std::string authType;
    std::string authHeader;
    bool requiresApiKey = false;
    std::string apiKeyPrefix;
    std::string website;
    std::string apiKeyUrl;
    std::string docsUrl;
    std::string status;
    std::string accentColor;
    std::int64_t sortOrder = 0;
    ZorvAILocalizedText description;

    // `deployment` is "local" in any letter case (not trimmed).
    bool isLocal() const;
    bool operator==(const ZorvAIProviderSpec&) const = default;
};

struct ZorvAIModelModalities {
    std::vector<std::string> input;
    std::vector<std::string> output;

    bool operator==(const ZorvAIModelModalities&) const = default;
};

struct ZorvAIModelCapabilities {
    bool toolCalling = false;
    bool parallelToolCalling = false;
    bool vision = false;
    bool reasoning = false;
    bool structuredOutputs = false;
    bool jsonMode = false;
    bool streaming = false;
    bool systemPrompt = false;
    bool promptCaching = false;
    bool webSearch = false;
    bool computerUse = false;
    bool codeExecution = false;
    bool pdfInput = false;
    bool audioInput = false;
    bool audioOutput = false;

    bool operator==(const ZorvAIModelCapabilities&) const = default;
};

// Prices per one million tokens, in `currency`.
struct ZorvAIModelPricing {
    std::string currency;
    std::optional<double> inputPer1M;
    std::optional<double> outputPer1M;
    std::optional<double> cachedInputPer1M;
    std::optional<double> cacheWritePer1M;
    std::optional<double> batchInputPer1M;
    std::optional<double> batchOutputPer1M;
    bool freeTierAvailable = false;

    // No input and no output price, or both zero; the other prices play no part.
    bool isFree() const;
    bool operator==(const ZorvAIModelPricing&) const = default;
};

struct ZorvAIModelPerformance {
    std::string speedTier;
    std::optional<std::int64_t> tokensPerSecEstimate;
    std::optional<std::int64_t> ttftMsEstimate;
    std::optional<std::int64_t> qualityScore;
    std::optional<std::int64_t> codingScore;
    std::optional<std::int64_t> agenticScore;
    std::optional<std::int64_t> visionScore;
    std::optional<std::int64_t> reasoningScore;

    bool operator==(const ZorvAIModelPerformance&) const = default;
};

struct ZorvAILocalModelSpecs {
    std::optional<double> parameterSizeB;
    std::optional<double> activeParametersB;
    std::optional<std::string> architecture;
    std::optional<std::string> quantizationDefault;
    std::optional<std::vector<std::string>> quantizations;
    std::optional<double> minRamGb;
    std::optional<double> recommendedRamGb;
    std::optional<double> diskSizeGb;
    std::optional<std::int64_t> kvCacheMbPer4k;
    std::optional<bool> appleSiliconOptimized;
    std::optional<std::string> ollamaTag;
    std::optional<std::string> lmStudioId;
    std::optional<std::string> mlxRepo;
    std::optional<std::string> huggingFaceRepo;

    bool operator==(const ZorvAILocalModelSpecs&) const = default;
};

// How a local model fits the host's memory.
enum class ZorvAIRamFit { comfortable, tight, exceeds, cloud };
std::string_view rawValue(ZorvAIRamFit fit);
bool fromRawValue(std::string_view text, ZorvAIRamFit& fit);

struct ZorvAIModelSpec {
    std::string id;
    std::string providerId;
    std::string apiModelId;
    std::vector<std::string> aliases;
    std::string displayName;
    std::string family;
    std::string vendor;
    std::string tier;
    std::string deployment;
    std::string status;
    std::optional<std::string> releaseDate;
    std::optional<std::string> knowledgeCutoff;
    std::optional<std::string> license;
    std::int64_t contextWindow = 0;
    std::int64_t maxOutputTokens = 0;
    std::int64_t defaultMaxOutputTokens = 0;
    double defaultTemperature = 0;
    bool supportsTemperature = false;
    bool usesMaxCompletionTokens = false;
    ZorvAIModelModalities modalities;
    ZorvAIModelCapabilities capabilities;
    std::vector<std::string> reasoningEffortLevels;
    std::optional<ZorvAIModelPricing> pricing;
    std::optional<ZorvAIModelPerformance> performance;
    std::optional<ZorvAILocalModelSpecs> localSpecs;
    std::vector<std::string> recommendedFor;
    std::vector<std::string> tags;
    std::int64_t sortOrder = 0;
    ZorvAILocalizedText summary;
    ZorvAILocalizedList strengths;
    ZorvAILocalizedList limitations;

    bool isLocal() const;
    // Minimum `minRamGb` or 8, recommended `recommendedRamGb` or 1.5 times the minimum; the recommended
    // figure is tested first. Not local, or local without local-run data: `cloud`.
    ZorvAIRamFit ramFit(double hostRamGB) const;
    bool operator==(const ZorvAIModelSpec&) const = default;
};

struct ZorvAIModelCatalogDocument {
    std::int64_t schemaVersion = 0;
    std::string catalogVersion;
    std::string updatedAt;
    std::int64_t ttlSeconds = 0;
    std::string source;
    std::vector<ZorvAIProviderSpec> providers;
    std::vector<ZorvAIModelSpec> models;

    // The first provider whose id equals `id` ignoring letter case (`id` is not trimmed).
    std::optional<ZorvAIProviderSpec> provider(std::string_view id) const;
    // The first model whose id, API id or an alias equals the trimmed query ignoring letter case.
    std::optional<ZorvAIModelSpec> model(std::string_view idOrAlias) const;
    // (The catalog's models filter; the field `models` holds the list.) The models, in order, that pass every active
    // test: an absent or empty text and a false flag switch their test off; `recommendedFor` compares exactly.
    std::vector<ZorvAIModelSpec> filteredModels(const std::optional<std::string>& providerId,
                                                const std::optional<std::string>& deployment,
                                                const std::optional<std::string>& recommendedFor,
                                                bool requiringToolCalling, bool requiringVision) const;
    bool operator==(const ZorvAIModelCatalogDocument&) const = default;
};

void from_json(const nlohmann::json& json, ZorvAILocalizedText& value);
void to_json(nlohmann::json& json, const ZorvAILocalizedText& value);
void from_json(const nlohmann::json& json, ZorvAILocalizedList& value);
void to_json(nlohmann::json& json, const ZorvAILocalizedList& value);
void from_json(const nlohmann::json& json, ZorvAIProviderSpec& value);
void to_json(nlohmann::json& json, const ZorvAIProviderSpec& value);
void from_json(const nlohmann::json& json, ZorvAIModelModalities& value);
void to_json(nlohmann::json& json, const ZorvAIModelModalities& value);
void from_json(const nlohmann::json& json, ZorvAIModelCapabilities& value);
void to_json(nlohmann::json& json, const ZorvAIModelCapabilities& value);
void from_json(const nlohmann::json& json, ZorvAIModelPricing& value);
void to_json(nlohmann::json& json, const ZorvAIModelPricing& value);
void from_json(const nlohmann::json& json, ZorvAIModelPerformance& value);
void to_json(nlohmann::json& json, const ZorvAIModelPerformance& value);
void from_json(const nlohmann::json& json, ZorvAILocalModelSpecs& value);
void to_json(nlohmann::json& json, const ZorvAILocalModelSpecs& value);
void from_json(const nlohmann::json& json, ZorvAIModelSpec& value);
void to_json(nlohmann::json& json, const ZorvAIModelSpec& value);
void from_json(const nlohmann::json& json, ZorvAIModelCatalogDocument& value);
void to_json(nlohmann::json& json, const ZorvAIModelCatalogDocument& value);

} // namespace zorv
