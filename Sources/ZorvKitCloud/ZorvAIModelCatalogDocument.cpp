/*
 * Holds the model catalog's rules and its JSON form: picking a language, rating a model against a
 * machine's memory, finding and filtering entries, and reading and writing each record. The
 * `from_json` and `to_json` pairs are the hooks nlohmann's library picks by argument type, so
 * writing a document reaches its providers and models, and from a model its nested records. The
 * macros tie a field's name to its JSON key, which makes renaming a field a change of format.
 * Lookups walk the lists in document order and return copies, so changing a result leaves the
 * catalog as it was.
 */
#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace zjson = zorv::json;

// Each record reads and writes its keys under the field's own name.
#define ZORV_REQUIRED(field) value.field = zjson::required<decltype(value.field)>(json, #field)
// `value_type` is the type inside the `std::optional`, so this macro suits only fields declared
// that way. Like the others it expects the names `json` and `value` in the function around it.
#define ZORV_OPTIONAL(field) value.field = zjson::optional<decltype(value.field)::value_type>(json, #field)
#define ZORV_PUT(field) json[#field] = value.field
// Leaves the key out when the field is empty, instead of writing null. The test is for presence,
// not for truth, so a held 0 or false is still written.
#define ZORV_PUT_PRESENT(field)                                                                                        \
    if (value.field) {                                                                                                 \
        json[#field] = *value.field;                                                                                   \
    }

// Any language but Turkish asks for English first. An empty text gives way to the other one: with
// `tr` empty and `en` "Fast", Turkish readers get "Fast". The result is empty only when both are.
std::string ZorvAILocalizedText::resolved(ZorvLanguage language) const {
    if (language == ZorvLanguage::tr) {
        return tr.empty() ? en : tr;
    }
    return en.empty() ? tr : en;
}

// The fallback swaps the whole list, not single entries: one Turkish item beside three English
// ones gives Turkish readers that one item.
std::vector<std::string> ZorvAILocalizedList::resolved(ZorvLanguage language) const {
    if (language == ZorvLanguage::tr) {
        return tr.empty() ? en : tr;
    }
    return en.empty() ? tr : en;
}

namespace {

// Case is ignored, so "Local" counts too. Any other word, and an empty one, counts as not local.
bool isLocalDeployment(const std::string& deployment) {
    return text::lowercased(deployment) == "local";
}

} // namespace

bool ZorvAIProviderSpec::isLocal() const {
    return isLocalDeployment(deployment);
}

// A price that is not given counts as 0, so a record without either price is free. Input 0 with
// output 0.6 is not. Cache and batch prices and `freeTierAvailable` play no part.
bool ZorvAIModelPricing::isFree() const {
    return inputPer1M.value_or(0) == 0 && outputPer1M.value_or(0) == 0;
}

// The views point at string literals, so they stay valid for as long as the program runs.
std::string_view rawValue(ZorvAIRamFit fit) {
    switch (fit) {
    case ZorvAIRamFit::comfortable:
        return "comfortable";
    case ZorvAIRamFit::tight:
        return "tight";
    case ZorvAIRamFit::exceeds:
        return "exceeds";
    case ZorvAIRamFit::cloud:
        return "cloud";
    }
    // A value outside the enumerators reads as "cloud".
    return "cloud";
}

// Compares against `rawValue`, so the spellings live in one place. A new enumerator has to join
// this list as well as the switch above, or its text will not be recognised. The match is exact,
// case included, and on false `fit` keeps the value it had.
bool fromRawValue(std::string_view text, ZorvAIRamFit& fit) {
    for (auto candidate :
         {ZorvAIRamFit::comfortable, ZorvAIRamFit::tight, ZorvAIRamFit::exceeds, ZorvAIRamFit::cloud}) {
        if (rawValue(candidate) == text) {
            fit = candidate;
            return true;
        }
    }
    return false;
}

bool ZorvAIModelSpec::isLocal() const {
    return isLocalDeployment(deployment);
}

// Rates a model by two thresholds in GB. With a minimum of 16 and no recommended figure, the
// second threshold is 24: a host with 32 is comfortable, one with 16 is tight and one with 8
// exceeds. A local model without `localSpecs` is rated `cloud`, just as a hosted one is.
ZorvAIRamFit ZorvAIModelSpec::ramFit(double hostRamGB) const {
    if (!isLocal() || !localSpecs) {
        return ZorvAIRamFit::cloud;
    }
    const double minimum = localSpecs->minRamGb.value_or(8);
    // Derived from the minimum after its own default, so a record with neither figure gets 8 and
    // 12.
    const double recommended = localSpecs->recommendedRamGb.value_or(minimum * 1.5);
    // The recommended figure is tested first. With the two tests swapped, a host well above it
    // would stop at `tight`.
    if (hostRamGB >= recommended) {
        return ZorvAIRamFit::comfortable;
    }
    if (hostRamGB >= minimum) {
        return ZorvAIRamFit::tight;
    }
    return ZorvAIRamFit::exceeds; // also a host figure that is not a number
}

// The first match wins, ignoring case. Unlike `model`, this does not trim the id it is given.
std::optional<ZorvAIProviderSpec> ZorvAIModelCatalogDocument::provider(std::string_view id) const {
    for (const auto& candidate : providers) {
        if (text::equalsIgnoringCase(candidate.id, id)) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Finds a model by its id, its API name or an alias, ignoring case and outer blanks in the query.
// " My-Model " finds a model with the alias "my-model".
std::optional<ZorvAIModelSpec> ZorvAIModelCatalogDocument::model(std::string_view idOrAlias) const {
    const std::string query = text::lowercased(text::trimmed(idOrAlias));
    // Without this stop a blank query would match the first model that has an empty name or alias.
    if (query.empty()) {
        return std::nullopt;
    }
    // All three names of one model are tried before the next model, so an alias on an earlier
    // entry beats the id of a later one. The order of `models` therefore decides clashes.
    for (const auto& candidate : models) {
        if (text::lowercased(candidate.id) == query || text::lowercased(candidate.apiModelId) == query ||
            std::any_of(candidate.aliases.begin(), candidate.aliases.end(),
                        [&](const std::string& alias) { return text::lowercased(alias) == query; })) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Keeps the models that pass every test asked for, in catalog order. A filter that is missing or
// empty asks for nothing, so a call with no filters and both flags false returns the whole list.
std::vector<ZorvAIModelSpec> ZorvAIModelCatalogDocument::filteredModels(
    const std::optional<std::string>& providerId, const std::optional<std::string>& deployment,
    const std::optional<std::string>& recommendedFor, bool requiringToolCalling, bool requiringVision) const {
    // Also guards the dereferences below: `&&` stops before `*providerId` and the others when
    // there is no value.
    auto active = [](const std::optional<std::string>& test) { return test && !test->empty(); };
    std::vector<ZorvAIModelSpec> passing;
    for (const auto& candidate : models) {
        if (active(providerId) && !text::equalsIgnoringCase(candidate.providerId, *providerId)) {
            continue;
        }
        if (active(deployment) && !text::equalsIgnoringCase(candidate.deployment, *deployment)) {
            continue;
        }
        // This comparison is exact, case included, unlike the two above.
        if (active(recommendedFor) && std::find(candidate.recommendedFor.begin(), candidate.recommendedFor.end(),
                                                *recommendedFor) == candidate.recommendedFor.end()) {
            continue;
        }
        // The flags can only demand a capability. False does not drop the models that have it.
        if ((requiringToolCalling && !candidate.capabilities.toolCalling) ||
            (requiringVision && !candidate.capabilities.vision)) {
            continue;
        }
        passing.push_back(candidate);
    }
    return passing;
}

// Fields are filled one at a time, here and in the readers below. If a read throws part way, the
// fields before it already hold their new values.
void from_json(const nlohmann::json& json, ZorvAILocalizedText& value) {
    ZORV_REQUIRED(tr);
    ZORV_REQUIRED(en);
}

// Starting from a fresh object drops whatever the target held before. nlohmann's default object
// type sorts its keys by name, so the order of these lines does not shape the output.
void to_json(nlohmann::json& json, const ZorvAILocalizedText& value) {
    json = nlohmann::json::object();
    ZORV_PUT(tr);
    ZORV_PUT(en);
}

// Uses the same two keys as the single text above, but each holds a list of strings.
void from_json(const nlohmann::json& json, ZorvAILocalizedList& value) {
    ZORV_REQUIRED(tr);
    ZORV_REQUIRED(en);
}

void to_json(nlohmann::json& json, const ZorvAILocalizedList& value) {
    json = nlohmann::json::object();
    ZORV_PUT(tr);
    ZORV_PUT(en);
}

// No field here is treated as optional. A field added to the record needs a line both here and in
// `to_json`, or it is lost when a catalog is written and read again.
void from_json(const nlohmann::json& json, ZorvAIProviderSpec& value) {
    ZORV_REQUIRED(id);
    ZORV_REQUIRED(name);
    ZORV_REQUIRED(shortName);
    ZORV_REQUIRED(deployment);
    ZORV_REQUIRED(apiFormat);
    ZORV_REQUIRED(defaultBaseUrl);
    ZORV_REQUIRED(chatPath);
    ZORV_REQUIRED(modelsPath);
    ZORV_REQUIRED(authType);
    ZORV_REQUIRED(authHeader);
    ZORV_REQUIRED(requiresApiKey);
    ZORV_REQUIRED(apiKeyPrefix);
    ZORV_REQUIRED(website);
    ZORV_REQUIRED(apiKeyUrl);
    ZORV_REQUIRED(docsUrl);
    ZORV_REQUIRED(status);
    ZORV_REQUIRED(accentColor);
    ZORV_REQUIRED(sortOrder);
    ZORV_REQUIRED(description);
}

void to_json(nlohmann::json& json, const ZorvAIProviderSpec& value) {
    json = nlohmann::json::object();
    ZORV_PUT(id);
    ZORV_PUT(name);
    ZORV_PUT(shortName);
    ZORV_PUT(deployment);
    ZORV_PUT(apiFormat);
    ZORV_PUT(defaultBaseUrl);
    ZORV_PUT(chatPath);
    ZORV_PUT(modelsPath);
    ZORV_PUT(authType);
    ZORV_PUT(authHeader);
    ZORV_PUT(requiresApiKey);
    ZORV_PUT(apiKeyPrefix);
    ZORV_PUT(website);
    ZORV_PUT(apiKeyUrl);
    ZORV_PUT(docsUrl);
    ZORV_PUT(status);
    ZORV_PUT(accentColor);
    ZORV_PUT(sortOrder);
    ZORV_PUT(description);
}

void from_json(const nlohmann::json& json, ZorvAIModelModalities& value) {
    ZORV_REQUIRED(input);
    ZORV_REQUIRED(output);
}

void to_json(nlohmann::json& json, const ZorvAIModelModalities& value) {
    json = nlohmann::json::object();
    ZORV_PUT(input);
    ZORV_PUT(output);
}

// `filteredModels` relies on `toolCalling` and `vision` from this record.
void from_json(const nlohmann::json& json, ZorvAIModelCapabilities& value) {
    ZORV_REQUIRED(toolCalling);
    ZORV_REQUIRED(parallelToolCalling);
    ZORV_REQUIRED(vision);
    ZORV_REQUIRED(reasoning);
    ZORV_REQUIRED(structuredOutputs);
    ZORV_REQUIRED(jsonMode);
    ZORV_REQUIRED(streaming);
    ZORV_REQUIRED(systemPrompt);
    ZORV_REQUIRED(promptCaching);
    ZORV_REQUIRED(webSearch);
    ZORV_REQUIRED(computerUse);
    ZORV_REQUIRED(codeExecution);
    ZORV_REQUIRED(pdfInput);
    ZORV_REQUIRED(audioInput);
    ZORV_REQUIRED(audioOutput);
}

void to_json(nlohmann::json& json, const ZorvAIModelCapabilities& value) {
    json = nlohmann::json::object();
    ZORV_PUT(toolCalling);
    ZORV_PUT(parallelToolCalling);
    ZORV_PUT(vision);
    ZORV_PUT(reasoning);
    ZORV_PUT(structuredOutputs);
    ZORV_PUT(jsonMode);
    ZORV_PUT(streaming);
    ZORV_PUT(systemPrompt);
    ZORV_PUT(promptCaching);
    ZORV_PUT(webSearch);
    ZORV_PUT(computerUse);
    ZORV_PUT(codeExecution);
    ZORV_PUT(pdfInput);
    ZORV_PUT(audioInput);
    ZORV_PUT(audioOutput);
}

// The prices are optional, which keeps "not given" apart from 0 in the record, although `isFree`
// treats the two alike.
void from_json(const nlohmann::json& json, ZorvAIModelPricing& value) {
    ZORV_REQUIRED(currency);
    ZORV_OPTIONAL(inputPer1M);
    ZORV_OPTIONAL(outputPer1M);
    ZORV_OPTIONAL(cachedInputPer1M);
    ZORV_OPTIONAL(cacheWritePer1M);
    ZORV_OPTIONAL(batchInputPer1M);
    ZORV_OPTIONAL(batchOutputPer1M);
    ZORV_REQUIRED(freeTierAvailable);
}

// An input price of 0 without an output price is written as `inputPer1M` 0 and no `outputPer1M`
// key.
void to_json(nlohmann::json& json, const ZorvAIModelPricing& value) {
    json = nlohmann::json::object();
    ZORV_PUT(currency);
    ZORV_PUT_PRESENT(inputPer1M);
    ZORV_PUT_PRESENT(outputPer1M);
    ZORV_PUT_PRESENT(cachedInputPer1M);
    ZORV_PUT_PRESENT(cacheWritePer1M);
    ZORV_PUT_PRESENT(batchInputPer1M);
    ZORV_PUT_PRESENT(batchOutputPer1M);
    ZORV_PUT(freeTierAvailable);
}

void from_json(const nlohmann::json& json, ZorvAIModelPerformance& value) {
    ZORV_REQUIRED(speedTier);
    ZORV_OPTIONAL(tokensPerSecEstimate);
    ZORV_OPTIONAL(ttftMsEstimate);
    ZORV_OPTIONAL(qualityScore);
    ZORV_OPTIONAL(codingScore);
    ZORV_OPTIONAL(agenticScore);
    ZORV_OPTIONAL(visionScore);
    ZORV_OPTIONAL(reasoningScore);
}

void to_json(nlohmann::json& json, const ZorvAIModelPerformance& value) {
    json = nlohmann::json::object();
    ZORV_PUT(speedTier);
    ZORV_PUT_PRESENT(tokensPerSecEstimate);
    ZORV_PUT_PRESENT(ttftMsEstimate);
    ZORV_PUT_PRESENT(qualityScore);
    ZORV_PUT_PRESENT(codingScore);
    ZORV_PUT_PRESENT(agenticScore);
    ZORV_PUT_PRESENT(visionScore);
    ZORV_PUT_PRESENT(reasoningScore);
}

// Every field is optional, so a record may carry just some of them. `ramFit` fills in for missing
// memory figures with its own defaults.
void from_json(const nlohmann::json& json, ZorvAILocalModelSpecs& value) {
    ZORV_OPTIONAL(parameterSizeB);
    ZORV_OPTIONAL(activeParametersB);
    ZORV_OPTIONAL(architecture);
    ZORV_OPTIONAL(quantizationDefault);
    ZORV_OPTIONAL(quantizations);
    ZORV_OPTIONAL(minRamGb);
    ZORV_OPTIONAL(recommendedRamGb);
    ZORV_OPTIONAL(diskSizeGb);
    ZORV_OPTIONAL(kvCacheMbPer4k);
    ZORV_OPTIONAL(appleSiliconOptimized);
    ZORV_OPTIONAL(ollamaTag);
    ZORV_OPTIONAL(lmStudioId);
    ZORV_OPTIONAL(mlxRepo);
    ZORV_OPTIONAL(huggingFaceRepo);
}

void to_json(nlohmann::json& json, const ZorvAILocalModelSpecs& value) {
    // With every field empty this line alone decides the result: the record is written as `{}`,
    // where a fresh json value would have stayed null.
    json = nlohmann::json::object();
    ZORV_PUT_PRESENT(parameterSizeB);
    ZORV_PUT_PRESENT(activeParametersB);
    ZORV_PUT_PRESENT(architecture);
    ZORV_PUT_PRESENT(quantizationDefault);
    ZORV_PUT_PRESENT(quantizations);
    ZORV_PUT_PRESENT(minRamGb);
    ZORV_PUT_PRESENT(recommendedRamGb);
    ZORV_PUT_PRESENT(diskSizeGb);
    ZORV_PUT_PRESENT(kvCacheMbPer4k);
    ZORV_PUT_PRESENT(appleSiliconOptimized);
    ZORV_PUT_PRESENT(ollamaTag);
    ZORV_PUT_PRESENT(lmStudioId);
    ZORV_PUT_PRESENT(mlxRepo);
    ZORV_PUT_PRESENT(huggingFaceRepo);
}

// `aliases` and `apiModelId` feed the lookup in `model`, and `deployment` decides whether `ramFit`
// looks at memory at all.
void from_json(const nlohmann::json& json, ZorvAIModelSpec& value) {
    ZORV_REQUIRED(id);
    ZORV_REQUIRED(providerId);
    ZORV_REQUIRED(apiModelId);
    ZORV_REQUIRED(aliases);
    ZORV_REQUIRED(displayName);
    ZORV_REQUIRED(family);
    ZORV_REQUIRED(vendor);
    ZORV_REQUIRED(tier);
    ZORV_REQUIRED(deployment);
    ZORV_REQUIRED(status);
    ZORV_OPTIONAL(releaseDate);
    ZORV_OPTIONAL(knowledgeCutoff);
    ZORV_OPTIONAL(license);
    ZORV_REQUIRED(contextWindow);
    ZORV_REQUIRED(maxOutputTokens);
    ZORV_REQUIRED(defaultMaxOutputTokens);
    ZORV_REQUIRED(defaultTemperature);
    ZORV_REQUIRED(supportsTemperature);
    ZORV_REQUIRED(usesMaxCompletionTokens);
    ZORV_REQUIRED(modalities);
    ZORV_REQUIRED(capabilities);
    ZORV_REQUIRED(reasoningEffortLevels);
    // These three are whole records that may be missing. An empty `localSpecs` is not the same as
    // one with no figures: the first makes `ramFit` answer `cloud`, the second makes it use 8 and
    // 12.
    ZORV_OPTIONAL(pricing);
    ZORV_OPTIONAL(performance);
    ZORV_OPTIONAL(localSpecs);
    ZORV_REQUIRED(recommendedFor);
    ZORV_REQUIRED(tags);
    ZORV_REQUIRED(sortOrder);
    ZORV_REQUIRED(summary);
    ZORV_REQUIRED(strengths);
    ZORV_REQUIRED(limitations);
}

void to_json(nlohmann::json& json, const ZorvAIModelSpec& value) {
    json = nlohmann::json::object();
    ZORV_PUT(id);
    ZORV_PUT(providerId);
    ZORV_PUT(apiModelId);
    ZORV_PUT(aliases);
    ZORV_PUT(displayName);
    ZORV_PUT(family);
    ZORV_PUT(vendor);
    ZORV_PUT(tier);
    ZORV_PUT(deployment);
    ZORV_PUT(status);
    ZORV_PUT_PRESENT(releaseDate);
    ZORV_PUT_PRESENT(knowledgeCutoff);
    ZORV_PUT_PRESENT(license);
    ZORV_PUT(contextWindow);
    ZORV_PUT(maxOutputTokens);
    ZORV_PUT(defaultMaxOutputTokens);
    ZORV_PUT(defaultTemperature);
    ZORV_PUT(supportsTemperature);
    ZORV_PUT(usesMaxCompletionTokens);
    // Assigning a record to a key runs that record's own `to_json` above, so its fields end up as
    // a nested object.
    ZORV_PUT(modalities);
    ZORV_PUT(capabilities);
    ZORV_PUT(reasoningEffortLevels);
    ZORV_PUT_PRESENT(pricing);
    ZORV_PUT_PRESENT(performance);
    ZORV_PUT_PRESENT(localSpecs);
    ZORV_PUT(recommendedFor);
    ZORV_PUT(tags);
    ZORV_PUT(sortOrder);
    ZORV_PUT(summary);
    ZORV_PUT(strengths);
    ZORV_PUT(limitations);
}

// The order in which `providers` and `models` arrive matters, as the lookups return the first
// match and do not consult `sortOrder`.
void from_json(const nlohmann::json& json, ZorvAIModelCatalogDocument& value) {
    ZORV_REQUIRED(schemaVersion);
    ZORV_REQUIRED(catalogVersion);
    ZORV_REQUIRED(updatedAt);
    ZORV_REQUIRED(ttlSeconds);
    ZORV_REQUIRED(source);
    ZORV_REQUIRED(providers);
    ZORV_REQUIRED(models);
}

// Each list becomes an array in its present order, with every element written by its own
// `to_json`, so the first match stays first.
void to_json(nlohmann::json& json, const ZorvAIModelCatalogDocument& value) {
    json = nlohmann::json::object();
    ZORV_PUT(schemaVersion);
    ZORV_PUT(catalogVersion);
    ZORV_PUT(updatedAt);
    ZORV_PUT(ttlSeconds);
    ZORV_PUT(source);
    ZORV_PUT(providers);
    ZORV_PUT(models);
}

#undef ZORV_REQUIRED
#undef ZORV_OPTIONAL
#undef ZORV_PUT
#undef ZORV_PUT_PRESENT

} // namespace zorv
