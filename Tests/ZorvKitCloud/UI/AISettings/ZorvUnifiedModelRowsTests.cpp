/*
 * Pins how buildRows merges a model catalog with the models found on the computer into one sorted
 * list, and how a row answers the category and text filter. The builder tests pass a catalog
 * document, the discovered models, a language and the host's RAM in GB, then read the rows by
 * position where order matters and through row() by id where it does not. Several expected counts
 * and priorities lean on sampleCatalog from the fixture, so an entry added or moved there can
 * shift the numbers here.
 */
#include "ZorvKitCloud/UI/AISettings/ModelCatalogFixture.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvUnifiedModelRows.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::testing;
using Category = ZorvAIModelFilterCategory;

namespace {

// Keeps the order of the rows, so comparing the result with a list checks the sorting as well as
// the content.
std::vector<std::string> ids(const std::vector<ZorvUnifiedModelRowItem>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) {
        out.push_back(row.id);
    }
    return out;
}

// Returns a reference into the caller's vector, so the vector must outlive it; a temporary may
// only be used within the same expression. Throwing on a missing id ends a test that expected the
// row, and lets other tests assert with EXPECT_THROW that a row is absent.
const ZorvUnifiedModelRowItem& row(const std::vector<ZorvUnifiedModelRowItem>& rows, const std::string& id) {
    for (const auto& r : rows) {
        if (r.id == id) {
            return r;
        }
    }
    throw std::runtime_error("no row " + id);
}

} // namespace

TEST(ZorvAIModelFilterCategory, RawValuesAndTitles) {
    for (auto category : ZorvAIModelFilterCategories::allCases) {
        EXPECT_EQ(filterCategoryFromRawValue(rawValue(category)), category);
    }
    // Text that is no raw value gives an empty result instead of falling back to some category.
    EXPECT_FALSE(filterCategoryFromRawValue("All"));
    EXPECT_EQ(title(Category::reasoning, ZorvLanguage::tr), "Akıl Yürütme");
    EXPECT_EQ(title(Category::vantorel, ZorvLanguage::tr), "Vantorel");
    EXPECT_EQ(title(Category::installed, ZorvLanguage::en), "Installed");
}

TEST(ZorvUnifiedCatalogBuilder, AnEmptyCatalogGivesTheThreeManagedRows) {
    const auto rows = ZorvUnifiedCatalogBuilder::buildRows({}, {}, ZorvLanguage::en, 16);
    // The managed rows exist without any catalog entry behind them, in this fixed order.
    ASSERT_EQ(ids(rows), (std::vector<std::string>{"vantorel/vantorel-auto", "vantorel/vantorel-agent-pro",
                                                   "vantorel/vantorel-doc-fast"}));
    EXPECT_EQ(rows[0].contextWindow, 200000);
    EXPECT_EQ(rows[1].contextWindow, 200000);
    EXPECT_EQ(rows[2].contextWindow, 128000);
    for (const auto& r : rows) {
        // A price can only come from a catalog entry, so without one the field stays empty rather
        // than zero.
        EXPECT_FALSE(r.pricing);
        EXPECT_TRUE(r.supportsTools);
        EXPECT_TRUE(r.isVantorelManaged);
    }
    EXPECT_FALSE(rows[2].supportsReasoning);
    EXPECT_EQ(ZorvUnifiedCatalogBuilder::buildRows({}, {}, ZorvLanguage::tr, 16)[0].displayName,
              "Vantorel Auto (Akıllı Maliyet Yönlendirici)");
}

TEST(ZorvUnifiedCatalogBuilder, ManagedEntriesOfTheCatalogFeedTheirManagedRow) {
    ZorvAIModelCatalogDocument document;
    // The catalog id, vantorel/agent-pro, differs from the row id, vantorel/vantorel-agent-pro, so
    // the entry must be matched by its provider and model name. The provider is in capitals here
    // to show that its case does not matter.
    auto pro = modelSpec("vantorel/agent-pro", "VANTOREL", "vantorel-agent-pro", "Catalog Pro");
    pro.contextWindow = 400000;
    pro.pricing = pricing(2, 8);
    pro.capabilities.toolCalling = false;
    auto autoSpec = modelSpec("vantorel/auto", "vantorel", "vantorel-auto", "Catalog Auto");
    autoSpec.pricing = pricing(1, 1);
    auto other = modelSpec("vantorel/vision-x", "vantorel", "vision-x", "Vision X");
    document.models = {pro, autoSpec, other};
    const auto rows = ZorvUnifiedCatalogBuilder::buildRows(document, {}, ZorvLanguage::en, 16);
    // Three managed rows plus vision-x: the pro and auto entries are folded into their managed
    // rows instead of adding their own, and the doc-fast row is there although the document has no
    // entry for it.
    ASSERT_EQ(rows.size(), 4u);
    const auto& managedPro = row(rows, "vantorel/vantorel-agent-pro");
    EXPECT_EQ(managedPro.contextWindow, 400000);
    EXPECT_EQ(managedPro.pricing, pricing(2, 8));
    EXPECT_FALSE(managedPro.supportsTools);
    // Context window, price and tool support come from the catalog, but the managed row keeps its
    // own name over "Catalog Pro".
    EXPECT_EQ(managedPro.displayName, "Vantorel Agent Pro");
    EXPECT_FALSE(row(rows, "vantorel/vantorel-auto").pricing) << "the router never shows a price";
    EXPECT_TRUE(row(rows, "vantorel/vision-x").isVantorelManaged);
    EXPECT_EQ(row(rows, "vantorel/vision-x").sortPriority, 100);
}

TEST(ZorvUnifiedCatalogBuilder, LocalModelsAreListedOnceAndMarkedInstalled) {
    auto document = sampleCatalog();
    // Differs from a catalog entry only in case: one row, the first.
    document.models.push_back(modelSpec("openai/GPT-5-dup", "OpenAI", "GPT-5", "Duplicate"));
    // The discovered name below equals this entry's ollamaTag, phi4, not its model name, phi-4, so
    // only the tag can link the two. "LOCAL" in capitals must still count as local.
    auto tagged = modelSpec("catalog/phi", "microsoft", "phi-4", "Phi 4", "LOCAL", 3);
    tagged.localSpecs = ZorvAILocalModelSpecs{};
    tagged.localSpecs->ollamaTag = "phi4";
    document.models.push_back(tagged);
    // Shares provider and model name, apart from case, with a discovery that carries no catalog
    // entry. The discovery's row wins and this entry's own id, lmstudio/mistral, must not appear.
    auto lmCopy = modelSpec("lmstudio/mistral", "lmstudio", "Mistral-7B", "Mistral (catalog)", "local", 4);
    document.models.push_back(lmCopy);

    // The first discovery is handed its catalog entry directly, by index into the document. The
    // entries pushed above go at the end, so index 5 still means the same sample entry; reordering
    // sampleCatalog would break the pairing.
    const std::vector<ZorvAIDiscoveredLocalModel> found = {
        discovered("ollama", "qwen3:8b", document.models[5], 5'368'709'120),
        discovered("lmstudio", "other"),
        discovered("lmstudio", "phi4"), // the tag of a catalog model of another provider
        discovered("ollama", "llama-custom"),
        discovered("lmstudio", "mistral-7b"), // same key as a catalog entry, ignoring case
    };
    const auto rows = ZorvUnifiedCatalogBuilder::buildRows(document, found, ZorvLanguage::en, 16);

    const auto& llama = row(rows, "ollama/llama-custom");
    EXPECT_EQ(llama.vendor, "Ollama");
    EXPECT_EQ(llama.ollamaTag, "llama-custom");
    // Position in the found list decides the place within this band: llama-custom at index 3 gets
    // 13, and mistral-7b at index 4 gets 14, which fits 10 plus the index. Matched discoveries
    // before it still use up their index.
    EXPECT_EQ(llama.sortPriority, 13);
    EXPECT_EQ(llama.tags, (std::vector<std::string>{"local", "installed", "ollama"}));
    EXPECT_EQ(llama.summaryText, "Installed locally on this computer (ollama). 100% offline.");
    const auto& lm = row(rows, "lmstudio/other");
    EXPECT_EQ(lm.vendor, "LM Studio");
    // Only a model found through ollama gets a tag; one found through lmstudio leaves it empty.
    EXPECT_FALSE(lm.ollamaTag);
    EXPECT_EQ(lm.summaryText, "Installed locally on this computer (lmstudio). 100% offline.");

    // The matched discovery has no row of its own (it carries the same id as its catalog entry).
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.id == "ollama/qwen3:8b"; }), 1);
    const auto& qwen = row(rows, "ollama/qwen3:8b");
    EXPECT_TRUE(qwen.isInstalledLocally);
    // The size on disk comes from the discovery, while the row itself is the catalog's.
    EXPECT_EQ(qwen.localSizeBytes, 5'368'709'120);
    EXPECT_EQ(qwen.sortPriority, 21);
    EXPECT_TRUE(row(rows, "catalog/phi").isInstalledLocally);
    EXPECT_TRUE(row(rows, "catalog/phi").isLocal);
    EXPECT_FALSE(row(rows, "ollama/llama3.2").isInstalledLocally);
    // Not installed, so it sorts past the cloud models, whereas the installed qwen3:8b at 21 comes
    // ahead of them.
    EXPECT_EQ(row(rows, "ollama/llama3.2").sortPriority, 202);

    EXPECT_EQ(row(rows, "lmstudio/mistral-7b").sortPriority, 14);
    EXPECT_THROW(row(rows, "lmstudio/mistral"), std::runtime_error);
    EXPECT_THROW(row(rows, "openai/GPT-5-dup"), std::runtime_error);
    EXPECT_EQ(row(rows, "openai/gpt-5").tags.front(), "family-gpt-5");

    // Bands: managed, uncatalogued local, installed catalog, cloud, local not installed.
    std::int64_t previous = -1;
    for (const auto& r : rows) {
        EXPECT_GE(r.sortPriority, previous) << r.id;
        previous = r.sortPriority;
    }
}

TEST(ZorvUnifiedCatalogBuilder, EqualPrioritiesSortByNameIgnoringCaseAndRamFitUsesTheHost) {
    ZorvAIModelCatalogDocument document;
    auto big = modelSpec("x/big", "x", "big", "beta", "local");
    big.localSpecs = ZorvAILocalModelSpecs{};
    big.localSpecs->minRamGb = 32;
    // "beta" comes first in the document, so finding "Alpha" ahead of it shows that ties do not
    // keep document order.
    document.models = {big, modelSpec("x/a", "x", "a", "Alpha", "local")};
    auto rows = ZorvUnifiedCatalogBuilder::buildRows(document, {}, ZorvLanguage::en, 16);
    ASSERT_EQ(rows.size(), 5u);
    // Indexes 0 to 2 are the managed rows, which leaves 3 and 4 for the two local models.
    EXPECT_EQ(rows[3].displayName, "Alpha");
    EXPECT_EQ(rows[4].displayName, "beta");
    // The model asks for at least 32 GB: a host with 16 falls short, and the same document built
    // for 64 fits comfortably.
    EXPECT_EQ(rows[4].ramFit, ZorvAIRamFit::exceeds);
    EXPECT_EQ(ZorvUnifiedCatalogBuilder::buildRows(document, {}, ZorvLanguage::en, 64)[4].ramFit,
              ZorvAIRamFit::comfortable);
}

TEST(ZorvUnifiedModelRowItem, MatchesCategoryThenQuery) {
    const auto rows =
        ZorvUnifiedCatalogBuilder::buildRows(sampleCatalog(), {discovered("ollama", "tiny")}, ZorvLanguage::en, 16);
    // Counts the rows that pass both the category and the query.
    auto count = [&](Category category, std::string_view query) {
        return std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.matches(category, query); });
    };
    // A query of nothing but spaces filters nothing out. The cast keeps the comparison between
    // signed types, since count_if returns a signed count.
    EXPECT_EQ(count(Category::all, "   "), static_cast<long>(rows.size()));
    EXPECT_EQ(count(Category::vantorel, ""), 3);
    EXPECT_EQ(count(Category::cloud, ""), 8); // three managed and five catalog cloud models
    // Only the discovered "tiny" counts; the catalog's local models were not found on the
    // computer, and managed rows are not treated as installed.
    EXPECT_EQ(count(Category::installed, ""), 1);
    // The discovered "tiny" and the two local models of the sample catalog, installed or not.
    EXPECT_EQ(count(Category::local, ""), 3);
    EXPECT_EQ(count(Category::all, "GEMINI"), 2);
    // "tiny" does match the text, but it is a local row, so the category rules it out.
    EXPECT_EQ(count(Category::cloud, "tiny"), 0);
    EXPECT_EQ(count(Category::all, "family-gpt-5-mini"), 1); // a tag
    EXPECT_EQ(count(Category::all, "anthropic/claude"), 0) << "the id is not searched";
    EXPECT_EQ(count(Category::reasoning, "claude"), 1);
}
