/*
 * Merges a fixed table of managed models, the models found on local servers and the catalog into
 * one sorted list of rows, and tests single rows against a filter. buildRows takes the three
 * sources in that order, and a shared set of lower-cased keys lets an earlier source win over a
 * later one. A local model that matches a catalog entry gets no row of its own; two lookup maps
 * hand its size and installed state to the catalog row instead. The closing sort by priority and
 * name fixes the order, and matches later reads nothing but the finished row.
 */
#include "ZorvKitCloud/UI/AISettings/ZorvUnifiedModelRows.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Host.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace zorv {

namespace {

struct CategoryEntry {
    ZorvAIModelFilterCategory category;
    std::string_view raw;
    std::string_view en;
    std::string_view tr;
};

// The rows must stand in the order of the enum, because entry() uses the enum's number as the
// index: cloud is 2 and so reads the third row. A new category needs its row at the same position
// and a larger array size.
constexpr std::array<CategoryEntry, 7> categoryTable = {{
    {ZorvAIModelFilterCategory::all, "all", "All", "Tümü"},
    {ZorvAIModelFilterCategory::vantorel, "vantorel", "Vantorel", "Vantorel"},
    {ZorvAIModelFilterCategory::cloud, "cloud", "Cloud", "Bulut"},
    {ZorvAIModelFilterCategory::local, "local", "Local", "Yerel"},
    {ZorvAIModelFilterCategory::installed, "installed", "Installed", "Yüklü"},
    {ZorvAIModelFilterCategory::reasoning, "reasoning", "Reasoning", "Akıl Yürütme"},
    {ZorvAIModelFilterCategory::vision, "vision", "Vision", "Görsel"},
}};

// The category must be one of the seven named values; the index is not checked against the table.
const CategoryEntry& entry(ZorvAIModelFilterCategory category) {
    return categoryTable[static_cast<std::size_t>(category)];
}

// The views point at string literals, so they stay valid however the struct is copied. Context
// window, vision and reasoning are fallbacks for when the catalog document has no entry with this
// id.
struct ManagedModel {
    std::string_view modelId;
    std::string_view nameEn;
    std::string_view nameTr;
    bool autoRouter;
    std::int64_t contextWindow;
    bool vision;
    bool reasoning;
    std::string_view summaryEn;
    std::string_view summaryTr;
    std::vector<std::string> tags;
    std::int64_t sortPriority;
};

// The priorities 0 to 2 lie below 10, where the rows of uncatalogued local models start.
std::vector<ManagedModel> managedModels() {
    return {
        {"vantorel-auto",
         "Vantorel Auto (Smart Cost Router)",
         "Vantorel Auto (Akıllı Maliyet Yönlendirici)",
         true,
         200000,
         true,
         true,
         "Automatically routes each prompt to the best price/quality model on your shared Vantorel Credits.",
         "Her istemi görev zorluğuna göre en verimli fiyat/kalite modeline otomatik yönlendirir.",
         {"vantorel", "auto", "router", "smart", "credits", "recommended"},
         0},
        {"vantorel-agent-pro",
         "Vantorel Agent Pro",
         "Vantorel Agent Pro",
         false,
         200000,
         true,
         true,
         "High-capability managed model for complex reasoning, coding, and multi-step agent tasks.",
         "Karmaşık akıl yürütme, kodlama ve çok adımlı ajan görevleri için üst seviye yönetilen model.",
         {"vantorel", "agent", "pro", "coding", "vision", "tools"},
         1},
        {"vantorel-doc-fast",
         "Vantorel Doc Fast",
         "Vantorel Doc Fast",
         false,
         128000,
         true,
         false,
         "Ultra-fast, low-cost managed model tuned for summaries, translations, email drafts, and documents.",
         "Özetleme, çeviri, e-posta taslakları ve belge iş akışları için çok hızlı ve ekonomik yönetilen model.",
         {"vantorel", "fast", "doc", "summary", "cheap"},
         2},
    };
}

// Lower-cases the haystack only, so the needle must already be lower-case: "GPT" as a needle would
// find nothing, "gpt" finds "GPT-4".
bool contains(const std::string& haystack, const std::string& needle) {
    return text::lowercased(haystack).find(needle) != std::string::npos;
}

// Identity of a model across the sources, regardless of letter case: "Ollama" and "Llama3:8B" give
// "ollama:llama3:8b". The provider is part of it, so the same model on two servers counts as two.
std::string key(std::string_view providerId, std::string_view apiModelId) {
    return text::lowercased(providerId) + ":" + text::lowercased(apiModelId);
}

} // namespace

std::string_view rawValue(ZorvAIModelFilterCategory category) {
    return entry(category).raw;
}

// Unknown or empty text gives nullopt, and so does "Cloud", since the comparison is exact.
std::optional<ZorvAIModelFilterCategory> filterCategoryFromRawValue(std::string_view text) {
    for (const auto& e : categoryTable) {
        if (e.raw == text) {
            return e.category;
        }
    }
    return std::nullopt;
}

std::string title(ZorvAIModelFilterCategory category, ZorvLanguage language) {
    if (category == ZorvAIModelFilterCategory::vantorel) {
        return "Vantorel";
    }
    return zorvText(entry(category).en, entry(category).tr, {}, language);
}

bool ZorvUnifiedModelRowItem::matches(ZorvAIModelFilterCategory category, std::string_view query) const {
    // A case that breaks has passed the category test and goes on to the text search; a failed one
    // returns at once, before any string is lower-cased.
    switch (category) {
    case ZorvAIModelFilterCategory::all:
        break;
    case ZorvAIModelFilterCategory::vantorel:
        if (!isVantorelManaged) {
            return false;
        }
        break;
    // Cloud means not local, so the managed rows pass too. A catalog row takes its local flag from
    // its deployment and its installed flag from a found model, so the two tests are independent.
    case ZorvAIModelFilterCategory::cloud:
        if (isLocal) {
            return false;
        }
        break;
    case ZorvAIModelFilterCategory::local:
        if (!isLocal) {
            return false;
        }
        break;
    case ZorvAIModelFilterCategory::installed:
        if (!isInstalledLocally) {
            return false;
        }
        break;
    case ZorvAIModelFilterCategory::reasoning:
        if (!supportsReasoning) {
            return false;
        }
        break;
    case ZorvAIModelFilterCategory::vision:
        if (!supportsVision) {
            return false;
        }
        break;
    }
    // The query is lower-cased once here, as contains() requires. "  Vision " becomes "vision",
    // and a query of blanks alone becomes empty and matches.
    const std::string needle = text::lowercased(text::trimmed(query));
    if (needle.empty()) {
        return true;
    }
    for (const std::string* field : {&displayName, &apiModelId, &vendor, &providerId, &summaryText}) {
        if (contains(*field, needle)) {
            return true;
        }
    }
    return std::any_of(tags.begin(), tags.end(), [&](const std::string& tag) { return contains(tag, needle); });
}

std::vector<ZorvUnifiedModelRowItem>
ZorvUnifiedCatalogBuilder::buildRows(const ZorvAIModelCatalogDocument& document,
                                     const std::vector<ZorvAIDiscoveredLocalModel>& discoveredLocal,
                                     ZorvLanguage language) {
    // Bytes are divided by 2^30, so 17179869184 bytes become 16.0.
    const double hostRamGB = static_cast<double>(platform::host::memory().totalBytes) / 1073741824.0;
    return buildRows(document, discoveredLocal, language, hostRamGB);
}

std::vector<ZorvUnifiedModelRowItem>
ZorvUnifiedCatalogBuilder::buildRows(const ZorvAIModelCatalogDocument& document,
                                     const std::vector<ZorvAIDiscoveredLocalModel>& discoveredLocal,
                                     ZorvLanguage language, double hostRamGB) {
    std::vector<ZorvUnifiedModelRowItem> rows;
    // Holds two kinds of entry: bare ids for the managed models and provider:model keys for the
    // rest. The catalog loop therefore needs two separate checks against it.
    std::unordered_set<std::string> seen;
    // Both maps point into discoveredLocal, which must stay unchanged during the call. When two
    // models share a key, the later one replaces the earlier.
    std::unordered_map<std::string, const ZorvAIDiscoveredLocalModel*> byCatalogId;
    std::unordered_map<std::string, const ZorvAIDiscoveredLocalModel*> byKey;

    for (const auto& managed : managedModels()) {
        const auto spec = document.model(managed.modelId);
        ZorvUnifiedModelRowItem row;
        row.id = "vantorel/" + std::string(managed.modelId);
        row.apiModelId = std::string(managed.modelId);
        row.displayName = zorvText(managed.nameEn, managed.nameTr, {}, language);
        row.providerId = "vantorel";
        row.vendor = "Vantorel";
        row.isVantorelManaged = true;
        row.isManagedAutoRouter = managed.autoRouter;
        // A catalog entry for the managed model overrides the built-in figures, here and for the
        // capabilities below.
        row.contextWindow = spec ? spec->contextWindow : managed.contextWindow;
        // The router gets no price even when the catalog lists one, because the model that
        // answers, and so the cost, differs from prompt to prompt.
        if (!managed.autoRouter && spec) {
            row.pricing = spec->pricing;
        }
        row.ramFit = ZorvAIRamFit::cloud;
        row.supportsVision = spec ? spec->capabilities.vision : managed.vision;
        row.supportsReasoning = spec ? spec->capabilities.reasoning : managed.reasoning;
        row.supportsTools = spec ? spec->capabilities.toolCalling : true;
        row.summaryText = zorvText(managed.summaryEn, managed.summaryTr, {}, language);
        row.tags = managed.tags;
        row.sortPriority = managed.sortPriority;
        // These entries must be made before the row is moved from. They carry no provider key, so
        // the catalog loop compares the bare API id for this provider.
        seen.insert(text::lowercased(row.apiModelId));
        seen.insert(text::lowercased(row.id));
        rows.push_back(std::move(row));
    }

    for (const auto& model : discoveredLocal) {
        if (model.catalogMatch) {
            byCatalogId[text::lowercased(model.catalogMatch->id)] = &model;
        }
        byKey[key(model.providerId, model.apiModelId)] = &model;
        // The bare id is stored as well, so that a catalog entry's Ollama tag can find the model
        // without knowing the provider id.
        byKey[text::lowercased(model.apiModelId)] = &model;
    }

    for (std::size_t i = 0; i < discoveredLocal.size(); ++i) {
        const auto& model = discoveredLocal[i];
        // The order of the two tests matters. A model with a catalog match must be skipped before
        // its key enters the set, or the catalog loop would take its own entry for a duplicate and
        // drop it. For the others, the failed insert filters out repeats.
        if (model.catalogMatch || !seen.insert(key(model.providerId, model.apiModelId)).second) {
            continue;
        }
        ZorvUnifiedModelRowItem row;
        row.id = model.id;
        row.apiModelId = model.apiModelId;
        row.displayName = model.displayName;
        row.providerId = model.providerId;
        const bool ollama = model.providerId == "ollama";
        row.vendor = ollama ? "Ollama" : "LM Studio";
        row.isLocal = true;
        row.isInstalledLocally = true;
        row.localSizeBytes = model.sizeBytes;
        // Set outright, not worked out from the host's memory as for catalog rows.
        row.ramFit = ZorvAIRamFit::comfortable;
        row.supportsTools = true;
        row.summaryText =
            zorvText("Installed locally on this computer (" + model.providerId + "). 100% offline.",
                     "Bu bilgisayarda yerel olarak kurulu (" + model.providerId + "). %100 çevrimdışı.", {}, language);
        row.tags = {"local", "installed", model.providerId};
        // The position counts skipped models too: if the first has a catalog match, the second
        // gets 11. This keeps the order of discovery and may leave gaps.
        row.sortPriority = 10 + static_cast<std::int64_t>(i);
        if (ollama) {
            row.ollamaTag = model.apiModelId;
        }
        rows.push_back(std::move(row));
    }

    for (const auto& spec : document.models) {
        const bool managedProvider = text::equalsIgnoringCase(spec.providerId, "vantorel");
        // Drops the catalog's copy of a model from the managed table, whatever its letter case.
        // Other catalog models of this provider go on and are marked as managed.
        if (managedProvider && seen.count(text::lowercased(spec.apiModelId)) > 0) {
            continue;
        }
        const std::string specKey = key(spec.providerId, spec.apiModelId);
        // Fails for a repeated catalog entry and also for an uncatalogued local model with the
        // same key, whose row is already in the list.
        if (!seen.insert(specKey).second) {
            continue;
        }
        // Looks for the local copy from the surest link to the loosest: the catalog id recorded at
        // discovery, then provider and API id, then the Ollama tag. The tag is tried only when
        // both others find nothing.
        const ZorvAIDiscoveredLocalModel* installed = nullptr;
        if (auto found = byCatalogId.find(text::lowercased(spec.id)); found != byCatalogId.end()) {
            installed = found->second;
        } else if (auto byProvider = byKey.find(specKey); byProvider != byKey.end()) {
            installed = byProvider->second;
        } else if (spec.localSpecs && spec.localSpecs->ollamaTag) {
            if (auto byTag = byKey.find(text::lowercased(*spec.localSpecs->ollamaTag)); byTag != byKey.end()) {
                installed = byTag->second;
            }
        }
        const bool local = text::lowercased(spec.deployment) == "local";
        // The base sets the band and the catalog's sort order the place within it: with a sort
        // order of 5, an installed model gets 25, a cloud model 105 and a local one not yet
        // installed 205. Being installed outranks the deployment.
        const std::int64_t base = installed != nullptr ? 20 : (local ? 200 : 100);
        ZorvUnifiedModelRowItem row;
        row.id = spec.id;
        row.apiModelId = spec.apiModelId;
        row.displayName = spec.displayName;
        row.providerId = spec.providerId;
        row.vendor = spec.vendor;
        row.isVantorelManaged = managedProvider;
        row.isLocal = local;
        row.isInstalledLocally = installed != nullptr;
        row.contextWindow = spec.contextWindow;
        row.pricing = spec.pricing;
        if (spec.localSpecs) {
            row.minRamGb = spec.localSpecs->minRamGb;
            row.recommendedRamGb = spec.localSpecs->recommendedRamGb;
            row.ollamaTag = spec.localSpecs->ollamaTag;
        }
        // Without a local copy the size stays unset, which is distinct from a size of zero.
        if (installed != nullptr) {
            row.localSizeBytes = installed->sizeBytes;
        }
        row.ramFit = spec.ramFit(hostRamGB);
        row.supportsVision = spec.capabilities.vision;
        row.supportsReasoning = spec.capabilities.reasoning;
        row.supportsTools = spec.capabilities.toolCalling;
        row.summaryText = spec.summary.resolved(language);
        // The family goes in as a tag so that the text search finds it; it has no field of its own
        // in the row.
        row.tags.push_back(spec.family);
        row.tags.insert(row.tags.end(), spec.tags.begin(), spec.tags.end());
        // A sort order near the 64-bit limit saturates instead of wrapping.
        row.sortPriority = spec.sortOrder > std::numeric_limits<std::int64_t>::max() - base
                               ? std::numeric_limits<std::int64_t>::max()
                               : base + spec.sortOrder;
        rows.push_back(std::move(row));
    }

    // Lower priority numbers come first, and equal ones are ordered by name without regard to
    // case. Rows equal in both keep the order in which they were added: managed, local, catalog.
    std::stable_sort(rows.begin(), rows.end(), [](const ZorvUnifiedModelRowItem& a, const ZorvUnifiedModelRowItem& b) {
        if (a.sortPriority != b.sortPriority) {
            return a.sortPriority < b.sortPriority;
        }
        return text::compareLocalizedIgnoringCase(a.displayName, b.displayName) < 0;
    });
    return rows;
}

} // namespace zorv
