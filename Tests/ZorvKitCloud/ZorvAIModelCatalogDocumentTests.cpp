/*
 * Checks how the AI model catalog and its sync metadata are read from JSON and written back, and
 * how a loaded catalog answers queries. The catalog tests start from one shared fixture text,
 * taken either as a decoded document or as a raw JSON tree that can be damaged before decoding.
 * Indices such as models 0 to 3 and provider 1 rely on the order of entries in that fixture, so
 * reordering it breaks these tests. Pricing, memory fit, text fallback and sync metadata use small
 * values built in place.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"
#include "ZorvKitCloud/ZorvAIModelSyncMeta.hpp"

#include <functional>
#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::fixture;
using Json = nlohmann::json;

namespace {

// Parses the fixture anew on each call, so a caller may alter its tree without affecting the next
// one.
Json catalogJSON() {
    return Json::parse(fixture("AI/catalog.json"));
}

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
// failed decode the caller gets an empty document, so a test must check its contents before
// indexing.
ZorvAIModelCatalogDocument catalog() {
    auto document = json::decode<ZorvAIModelCatalogDocument>(std::string_view(fixture("AI/catalog.json")));
    EXPECT_TRUE(document.has_value());
    return document.value_or(ZorvAIModelCatalogDocument{});
}

TEST(AIModelCatalogDocument, ReadsTheFixtureAndWritesItBack) {
    auto document = catalog();
    // Stops the test here on a short list, before the at() calls below would throw.
    ASSERT_EQ(document.models.size(), 4u);
    EXPECT_EQ(document.catalogVersion, "fixture-1");
    EXPECT_EQ(document.providers.at(1).id, "ollama");
    EXPECT_TRUE(document.providers.at(1).isLocal());
    const auto& auto_ = document.models.at(0);
    ASSERT_TRUE(auto_.pricing.has_value());
    EXPECT_EQ(auto_.pricing->inputPer1M, 0.0);
    // An explicit price of 0.0 and a missing price stay distinct after reading.
    EXPECT_EQ(auto_.pricing->cachedInputPer1M, std::nullopt);
    EXPECT_FALSE(document.models.at(1).pricing.has_value()); // null reads as absent
    ASSERT_TRUE(document.models.at(1).localSpecs.has_value());
    EXPECT_EQ(document.models.at(1).localSpecs->minRamGb, 8.0); // written as the integer 8

    Json written = document;
    // An absent optional is left out on writing, not written as null, so the null pricing in the
    // fixture does not come back.
    EXPECT_FALSE(written["models"][1].contains("pricing"));
    EXPECT_FALSE(written["models"][1]["localSpecs"].contains("kvCacheMbPer4k"));
    EXPECT_FALSE(written.contains("extraTopLevel"));
    // Decoding yields an optional, and an empty one is unequal to any document, so this fails both
    // on a refused decode and on a changed value.
    EXPECT_EQ(json::decode<ZorvAIModelCatalogDocument>(written), document);
}

TEST(AIModelCatalogDocument, AnyFaultMakesTheWholeDocumentUnreadable) {
    struct Case {
        const char* name;
        std::function<void(Json&)> mutate;
    };
    // Each entry damages one spot, at depths from the top level down to a nested flag. The decoder
    // must not convert on the way: 2.5 is not cut to 2, the number 1 is not taken as true, and the
    // text "8" is not read as a figure.
    const Case cases[] = {
        {"no ttlSeconds", [](Json& j) { j.erase("ttlSeconds"); }},
        {"providers null", [](Json& j) { j["providers"] = nullptr; }},
        {"a model without sortOrder", [](Json& j) { j["models"][2].erase("sortOrder"); }},
        {"capabilities without audioOutput", [](Json& j) { j["models"][3]["capabilities"].erase("audioOutput"); }},
        {"pricing as a string", [](Json& j) { j["models"][1]["pricing"] = "free"; }},
        {"an alias that is a number", [](Json& j) { j["models"][0]["aliases"].push_back(7); }},
        {"a fractional integer", [](Json& j) { j["models"][0]["contextWindow"] = 2.5; }},
        {"a flag as a number", [](Json& j) { j["providers"][0]["requiresApiKey"] = 1; }},
        {"a present optional of the wrong type", [](Json& j) { j["models"][0]["license"] = 3; }},
        {"local specs with a text memory figure", [](Json& j) { j["models"][1]["localSpecs"]["minRamGb"] = "8"; }},
        {"a localized list of texts missing tr", [](Json& j) { j["models"][0]["strengths"].erase("tr"); }},
    };
    // The undamaged tree has to decode first. Otherwise the refusals below could come from the
    // fixture itself and prove nothing.
    ASSERT_TRUE(json::decode<ZorvAIModelCatalogDocument>(catalogJSON()).has_value());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree per case keeps the faults from adding up, so each refusal belongs to the
        // one named in the trace.
        auto mutated = catalogJSON();
        c.mutate(mutated);
        EXPECT_FALSE(json::decode<ZorvAIModelCatalogDocument>(mutated).has_value());
    }
}

TEST(AIModelCatalogDocument, Lookups) {
    auto document = catalog();
    // Turns a miss into "-", so hits and misses compare as plain text and a failure prints the id
    // that was found.
    auto idOf = [](const std::optional<ZorvAIModelSpec>& model) { return model ? model->id : std::string("-"); };
    // Model lookup ignores surrounding whitespace and letter case.
    EXPECT_EQ(idOf(document.model(" \n VL\t")), "cloud/vision");
    EXPECT_EQ(idOf(document.model("LLAMA3.2:LATEST")), "ollama/llama3.2");
    EXPECT_EQ(idOf(document.model("qwen2.5-coder")), "ollama/qwen2.5-coder"); // by its API id
    // Blank text trims to nothing and must match no model.
    EXPECT_EQ(idOf(document.model("   ")), "-");
    EXPECT_EQ(idOf(document.model("nothing")), "-");

    // An earlier model's alias wins over a later model's id.
    auto reordered = document;
    // In the fixture ollama/qwen2.5-coder is at index 2 and cloud/vision at index 3; the swap puts
    // cloud/vision first.
    std::swap(reordered.models[2], reordered.models[3]);
    EXPECT_EQ(idOf(reordered.model("ollama/qwen2.5-coder")), "cloud/vision");

    EXPECT_EQ(document.provider("OLLAMA").value_or(ZorvAIProviderSpec{}).id, "ollama");
    // Unlike the model lookup, the provider lookup does not trim: the leading space makes it miss.
    EXPECT_FALSE(document.provider(" ollama").has_value());

    // Keeps the order of the result, so the comparisons below check sequence as well as
    // membership.
    auto ids = [](const std::vector<ZorvAIModelSpec>& models) {
        std::vector<std::string> result;
        for (const auto& model : models) {
            result.push_back(model.id);
        }
        return result;
    };
    using Ids = std::vector<std::string>;
    // An absent criterion and a false flag restrict nothing, so the four models come back.
    EXPECT_EQ(ids(document.filteredModels(std::nullopt, std::nullopt, std::nullopt, false, false)).size(), 4u);
    // An empty first criterion acts like an absent one.
    EXPECT_EQ(ids(document.filteredModels("", std::nullopt, "chat", false, false)),
              (Ids{"vantorel-auto", "ollama/llama3.2"})); // "Chat" in another letter case is left out
    EXPECT_EQ(ids(document.filteredModels("VANTOREL", "cloud", std::nullopt, false, false)),
              (Ids{"vantorel-auto", "cloud/vision"}));
    EXPECT_EQ(ids(document.filteredModels(std::nullopt, "local", std::nullopt, true, false)),
              (Ids{"ollama/llama3.2", "ollama/qwen2.5-coder"}));
    EXPECT_EQ(ids(document.filteredModels(std::nullopt, std::nullopt, std::nullopt, false, true)),
              (Ids{"cloud/vision"}));
}

TEST(AIModelCatalogDocument, PricesMemoryFitAndLanguages) {
    auto pricing =
        json::decode<ZorvAIModelPricing>(std::string_view(R"({"currency":"USD","freeTierAvailable":false})"));
    ASSERT_TRUE(pricing.has_value());
    // With neither price given the model counts as free, even though no free tier is offered.
    EXPECT_TRUE(pricing->isFree());
    pricing->inputPer1M = 0;
    pricing->outputPer1M = 0.6;
    // One price above zero is enough to end it: input 0 with output 0.6 is not free.
    EXPECT_FALSE(pricing->isFree());
    pricing->inputPer1M = pricing->outputPer1M = 1.25;
    pricing->freeTierAvailable = true;
    // A free tier does not make a priced model free.
    EXPECT_FALSE(pricing->isFree());

    ZorvAIModelSpec model;
    // The capital letter is deliberate input: the fits below are computed only for a local model,
    // so letter case must not matter.
    model.deployment = "Local";
    model.localSpecs = ZorvAILocalModelSpecs{};
    struct Case {
        std::optional<double> minimum, recommended;
        double host;
        ZorvAIRamFit fit;
    };
    // The figures fit a minimum of 8 when none is given and a recommendation of one and a half
    // times the minimum: 8 gives 12, 16 gives 24. Reaching the recommendation is comfortable, even
    // where it lies below the minimum, as with 16 and 12. NaN compares false with any number and
    // so ends as exceeds.
    const Case cases[] = {
        {std::nullopt, std::nullopt, 12, ZorvAIRamFit::comfortable},
        {std::nullopt, std::nullopt, 8, ZorvAIRamFit::tight},
        {std::nullopt, std::nullopt, 7.9, ZorvAIRamFit::exceeds},
        {16, std::nullopt, 24, ZorvAIRamFit::comfortable},
        {16, std::nullopt, 16, ZorvAIRamFit::tight},
        {16, std::nullopt, 15.9, ZorvAIRamFit::exceeds},
        {16, 12, 12, ZorvAIRamFit::comfortable},
        {16, 12, 11, ZorvAIRamFit::exceeds},
        {std::nullopt, std::nullopt, std::nan(""), ZorvAIRamFit::exceeds},
    };
    for (const auto& c : cases) {
        model.localSpecs->minRamGb = c.minimum;
        model.localSpecs->recommendedRamGb = c.recommended;
        EXPECT_EQ(model.ramFit(c.host), c.fit) << c.host;
    }
    model.deployment = "cloud";
    EXPECT_EQ(model.ramFit(1), ZorvAIRamFit::cloud);
    model.deployment = "local";
    model.localSpecs.reset();
    // A local model without specs has nothing to compare, so it reports the same result as a cloud
    // one, whatever the host's memory.
    EXPECT_EQ(model.ramFit(1000), ZorvAIRamFit::cloud);
    model.deployment = " local";
    EXPECT_FALSE(model.isLocal());

    // The first text is Turkish, the second English. An empty text falls back to the other one,
    // while a single space counts as text and is kept.
    EXPECT_EQ((ZorvAILocalizedText{"", "English"}).resolved(ZorvLanguage::tr), "English");
    EXPECT_EQ((ZorvAILocalizedText{"Türkçe", ""}).resolved(ZorvLanguage::de), "Türkçe");
    EXPECT_EQ((ZorvAILocalizedText{"Türkçe", " "}).resolved(ZorvLanguage::en), " ");
    EXPECT_EQ((ZorvAILocalizedText{"", ""}).resolved(ZorvLanguage::tr), "");
    EXPECT_EQ((ZorvAILocalizedList{{}, {"a"}}).resolved(ZorvLanguage::tr), std::vector<std::string>{"a"});
}

TEST(AIModelSyncMeta, StrictOriginAndOmittedFields) {
    auto minimal = json::decode<ZorvAIModelSyncMeta>(
        std::string_view(R"({"sourceUrl":"https://x/models.json","origin":"remote"})"));
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(*minimal, (ZorvAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt, "https://x/models.json",
                                             std::nullopt, ZorvAICatalogOrigin::remote}));
    EXPECT_EQ(Json(*minimal), Json::parse(R"({"sourceUrl":"https://x/models.json","origin":"remote"})"));
    // In turn: an origin in the wrong letter case, an unknown origin, a missing sourceUrl, and an
    // optional etag of the wrong type. Each one refuses the whole record.
    for (const char* text : {R"({"sourceUrl":"u","origin":"Remote"})", R"({"sourceUrl":"u","origin":"disk"})",
                             R"({"origin":"bundled"})", R"({"sourceUrl":"u","origin":"bundled","etag":5})"}) {
        EXPECT_FALSE(json::decode<ZorvAIModelSyncMeta>(std::string_view(text)).has_value()) << text;
    }
}

} // namespace
