/*
 * Drives the catalog store through its refreshes and checks what it publishes, how often it
 * notifies its observer, and which requests go out. The store sits on a real registry with a
 * temporary cache folder, while three fake servers stand for the catalog, Ollama and LM Studio. A
 * refresh sets the syncing flag at once, but its results are checked only after the test has
 * drained the manual executor. The clock is fixed, so a catalog fetched once stays fresh for the
 * rest of the test.
 */
#include "Support/ManualExecutor.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKitCloud/FakeChatServer.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::FakeChatServer;
using zorv::testing::fixture;
using zorv::testing::ManualExecutor;
using zorv::testing::ScopedEnvironment;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;
using Json = nlohmann::json;

namespace {

// Member order matters. The folder must exist before defaults takes a path in it, and the servers
// are declared before the registry and store that use their addresses, so they are destroyed after
// them.
struct CatalogStoreFixture : ::testing::Test {
    TemporaryFolder folder;
    ScopedEnvironment environment;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeChatServer catalogServer;
    FakeChatServer ollama;
    FakeChatServer lmStudio;
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    ZorvAIModelRegistry::Date now = iso8601::parse("2026-12-14T10:00:00Z").value();
    std::shared_ptr<ZorvAIModelRegistry> registry;
    std::shared_ptr<ZorvAIModelCatalogStore> store;
    int announcements = 0;

    CatalogStoreFixture() {
        environment.set("ZORV_RESOURCE_DIR", ZORV_SOURCE_RESOURCE_DIR);
        // Differs from both the registry's address and the built-in one, so the first test would
        // notice if the store's initial metadata picked it up.
        environment.set("VANTOREL_AI_MODELS_URL", "https://elsewhere.example/models.json");
        // The clock callback reads the fixture's now through this, so the registry must not
        // outlive the fixture.
        registry = std::make_shared<ZorvAIModelRegistry>(folder / "cache", catalogServer.url("/models.json"),
                                                         ZorvHTTPSession::shared(), defaults, [this] { return now; });
        store = ZorvAIModelCatalogStore::create(registry, executor, ollama.url(), lmStudio.url("/v1"));
        store->setObserver([this] { ++announcements; });
    }
};

TEST_F(CatalogStoreFixture, StartsWithTheFallbackAndTheBuiltInAddress) {
    EXPECT_EQ(store->document(), ZorvAIModelRegistry::loadBundledFallback());
    // The initial metadata names the built-in address, not the one the registry was given, and
    // leaves the catalog version empty although a document is already present.
    EXPECT_EQ(store->meta(), (ZorvAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt,
                                                  std::string(ZorvAIModelRegistry::defaultCatalogURL), std::nullopt,
                                                  ZorvAICatalogOrigin::bundled}));
    EXPECT_TRUE(store->discoveredLocalModels().empty());
    EXPECT_FALSE(store->isSyncing());
    // Creating the store neither writes to disk nor sends a request; both begin with a refresh.
    EXPECT_FALSE(std::filesystem::exists(folder / "cache"));
    EXPECT_TRUE(catalogServer.requests().empty());
}

TEST_F(CatalogStoreFixture, ARefreshPublishesEachStepAndDropsOverlappingCalls) {
    catalogServer.reply("/models.json", {200, {fixture("AI/catalog.json")}, {{"ETag", "e1"}}});
    ollama.reply("/api/tags", {200, {R"({"models":[{"name":"llama3.2"}]})"}});
    bool firstDone = false;
    bool droppedDone = false;
    store->refresh(false, true, [&] { firstDone = true; });
    EXPECT_TRUE(store->isSyncing());
    // Asked while the first runs: dropped at once, its forced sync lost.
    store->refresh(true, false, [&] { droppedDone = true; });
    // The dropped call still reports completion, before the executor has run anything, so its
    // caller is not left waiting.
    EXPECT_TRUE(droppedDone);
    executor->runUntilIdle();
    EXPECT_TRUE(firstDone);
    EXPECT_FALSE(store->isSyncing());
    // One request in total shows that the forced call was discarded and not queued behind the
    // first.
    EXPECT_EQ(catalogServer.requests().size(), 1u);
    EXPECT_EQ(store->document().catalogVersion, "fixture-1");
    EXPECT_EQ(store->meta().origin, ZorvAICatalogOrigin::remote);
    EXPECT_EQ(store->meta().etag, "e1");
    ASSERT_EQ(store->discoveredLocalModels().size(), 1u); // LM Studio answered 404
    EXPECT_EQ(store->discoveredLocalModels()[0].displayName, "Llama 3.2 (3B)");
    // syncing on, document and metadata twice, the local models, syncing off.
    EXPECT_EQ(announcements, 7);

    // A plain refresh on a fresh catalog, without discovery: the same values again, no request, and the
    // local models stay as they were.
    announcements = 0;
    // A copy, so the comparison after the refresh is against the earlier values.
    const auto discovered = store->discoveredLocalModels();
    store->refresh(false, false);
    executor->runUntilIdle();
    // One fewer than the 7 above, because the local models are not published without discovery.
    EXPECT_EQ(announcements, 6);
    EXPECT_EQ(catalogServer.requests().size(), 1u);
    EXPECT_EQ(store->discoveredLocalModels(), discovered);

    // With discovery while neither local server answers, the list is published empty.
    ollama.reply("/api/tags", {500, {"{}"}});
    store->refresh(false, true);
    executor->runUntilIdle();
    // An unsuccessful discovery replaces the old list, whereas skipping discovery, as above, keeps
    // it.
    EXPECT_TRUE(store->discoveredLocalModels().empty());
}

} // namespace
