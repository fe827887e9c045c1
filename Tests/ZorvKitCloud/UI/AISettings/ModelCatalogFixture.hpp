/*
 * Builds model, provider and price records by hand, so that tests need no downloaded catalog. The
 * small builders fill in one record each; sampleCatalog puts them together into a fixed document,
 * and bulkModels makes lists of any length whose contents depend only on its arguments. Tests
 * compare against the exact ids, addresses and order given here, so a change to a sample value can
 * break expectations elsewhere.
 */
#pragma once

#include "ZorvKitCloud/ZorvAIDiscoveredLocalModel.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv::testing {

// Small catalog records for the settings card's tests and pictures.
inline ZorvAIModelSpec modelSpec(std::string id, std::string provider, std::string apiId, std::string name,
                                 std::string deployment = "cloud", std::int64_t sortOrder = 0) {
    // The parameters are moved into the record first, so the derived fields below must read from
    // `spec`: by then `provider`, `apiId` and `name` have been moved from.
    ZorvAIModelSpec spec;
    spec.id = std::move(id);
    spec.providerId = std::move(provider);
    spec.apiModelId = std::move(apiId);
    spec.displayName = std::move(name);
    spec.vendor = spec.providerId;
    spec.family = "family-" + spec.apiModelId;
    spec.deployment = std::move(deployment);
    spec.sortOrder = sortOrder;
    // Set for every model made here; the other capabilities keep their defaults until a caller
    // turns them on.
    spec.capabilities.toolCalling = true;
    spec.summary = {"Türkçe özet", "English summary of " + spec.displayName};
    return spec;
}

// nullopt leaves a price unknown, which is not the same as 0, the price of a free model.
inline ZorvAIModelPricing pricing(std::optional<double> input, std::optional<double> output) {
    ZorvAIModelPricing p;
    p.currency = "USD";
    p.inputPer1M = input;
    p.outputPer1M = output;
    return p;
}

inline ZorvAIProviderSpec providerSpec(std::string id, std::string format, std::string base, std::string path) {
    ZorvAIProviderSpec spec;
    spec.id = std::move(id);
    spec.apiFormat = std::move(format);
    spec.defaultBaseUrl = std::move(base);
    spec.chatPath = std::move(path);
    return spec;
}

inline ZorvAIDiscoveredLocalModel discovered(std::string provider, std::string apiId,
                                             std::optional<ZorvAIModelSpec> match = std::nullopt,
                                             std::optional<std::int64_t> size = std::nullopt) {
    // The id joins the two parts, so "ollama" and "llama3.2" give "ollama/llama3.2". The API id
    // also fills the field after it, and both strings are copied because they are used more than
    // once.
    return {provider + "/" + apiId, provider, apiId, apiId, size, std::move(match)};
}

// A catalog like the one the card shows: cloud models of three vendors, two local models and the
// providers that reach them.
inline ZorvAIModelCatalogDocument sampleCatalog() {
    ZorvAIModelCatalogDocument document;
    document.catalogVersion = "2026.12.1";
    // Some base addresses end in a slash while every path begins with one, so code that joins them
    // must drop one. The "gemini" format is the one entry that is not "openai-compatible". The
    // anthropic and ollama models below have no provider entry here.
    document.providers = {
        providerSpec("openai", "openai-compatible", "https://api.openai.com/v1/", "/chat/completions"),
        providerSpec("google", "gemini", "https://generativelanguage.example", "/v1/chat"),
        providerSpec("lmstudio", "openai-compatible", "http://127.0.0.1:1234/v1/", "/chat/completions")};
    // The last argument is the sort order: the cloud models run from 1 to 5, and the local ones
    // start again at 1.
    auto mini = modelSpec("openai/gpt-5-mini", "openai", "gpt-5-mini", "GPT-5 mini", "cloud", 1);
    mini.pricing = pricing(0.25, 2);
    mini.capabilities.vision = true;
    auto gpt5 = modelSpec("openai/gpt-5", "openai", "gpt-5", "GPT-5", "cloud", 2);
    gpt5.pricing = pricing(1.25, 10);
    gpt5.capabilities.vision = true;
    gpt5.capabilities.reasoning = true;
    auto sonnet =
        modelSpec("anthropic/claude-sonnet-4-5", "anthropic", "claude-sonnet-4-5", "Claude Sonnet 4.5", "cloud", 3);
    sonnet.pricing = pricing(3, 15);
    sonnet.capabilities.reasoning = true;
    sonnet.capabilities.vision = true;
    auto flash = modelSpec("google/gemini-2.5-flash", "google", "gemini-2.5-flash", "Gemini 2.5 Flash", "cloud", 4);
    flash.pricing = pricing(0.3, 2.5);
    auto pro = modelSpec("google/gemini-2.5-pro", "google", "gemini-2.5-pro", "Gemini 2.5 Pro", "cloud", 5);
    pro.pricing = pricing(4.5, 20);
    auto qwen = modelSpec("ollama/qwen3:8b", "ollama", "qwen3:8b", "Qwen3 8B", "local", 1);
    // localSpecs is optional and must be given a value before its fields are set through ->.
    qwen.localSpecs = ZorvAILocalModelSpecs{};
    qwen.localSpecs->minRamGb = 7.5;
    qwen.localSpecs->ollamaTag = "qwen3:8b";
    // Priced at zero, whereas the next model gets no pricing at all, so both situations occur
    // among the local models.
    qwen.pricing = pricing(0, 0);
    auto llama = modelSpec("ollama/llama3.2", "ollama", "llama3.2", "Llama 3.2", "local", 2);
    llama.localSpecs = ZorvAILocalModelSpecs{};
    llama.localSpecs->minRamGb = 4;
    llama.localSpecs->ollamaTag = "llama3.2";
    document.models = {mini, gpt5, sonnet, flash, pro, qwen, llama};
    return document;
}

// `count` cloud models of one provider ("openai"), with ids "bulk/bulk-<i>" and API ids "bulk-<i>",
// named "Bulk <firstNumber + i>", each with an English summary of two lines or more in a list row and
// a price; every third reasons. `renamed`, when given, names that model "Bulk <n> (new)".
inline std::vector<ZorvAIModelSpec> bulkModels(int count, int firstNumber = 0, std::optional<int> renamed = {}) {
    std::vector<ZorvAIModelSpec> models;
    // `count` must not be negative: the cast would turn it into a huge size and reserve would
    // throw.
    models.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        // Ids follow the index alone, so two calls with different `firstNumber` give the same ids
        // under different names, like an updated catalog.
        const std::string id = "bulk-" + std::to_string(index);
        const std::string number = std::to_string(firstNumber + index);
        auto spec =
            modelSpec("bulk/" + id, "openai", id, "Bulk " + number + (renamed && *renamed == index ? " (new)" : ""));
        spec.family = "bulk";
        spec.capabilities.reasoning = index % 3 == 0;
        spec.summary = {"Toplu model " + number, "A bulk model of the fixture, number " + number +
                                                     ", with a summary that takes more than one line of the list"};
        // Prices repeat every 40 models: index 39 costs about 3.9 and 15.6, and index 40 is back
        // at 0.
        spec.pricing = pricing(0.1 * (index % 40), 0.4 * (index % 40));
        models.push_back(std::move(spec));
    }
    return models;
}

} // namespace zorv::testing
