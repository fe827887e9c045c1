/*
 * Tests the registry that loads, caches and syncs the model catalog, and that asks local model
 * servers what they offer. Loading is tried from memory, then the cache folder, then the shipped
 * resource, and last a minimal document built in code. Syncing adds a freshness check, a request
 * to a fake server and, on success, new cache files. The tests work by moving the fixture's clock,
 * rewriting files or changing the server's reply, then comparing results, files and requests.
 * Several steps build on the state left by the ones before, so their order matters.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/FakeChatServer.hpp"
#include "ZorvKitCloud/ZorvAIModelRegistry.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <tuple>

using namespace zorv;
using zorv::testing::FakeChatServer;
using zorv::testing::fixture;
using zorv::testing::ScopedEnvironment;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;
using Json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Returns nullopt for a file that cannot be opened, which keeps a missing file apart from an empty
// one. Binary mode leaves line endings alone, so contents can be compared byte for byte.
std::optional<std::string> fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct RegistryFixture : ::testing::Test {
    TemporaryFolder folder;
    // Holds nothing, so the registry finds no shipped catalog until a test points the variable at
    // the real resources.
    TemporaryFolder emptyResources;
    ScopedEnvironment environment;
    platform::Defaults defaults{folder / "defaults.json"};
    FakeChatServer server;
    // Tests add to this to age the cache; a registry sees the change at once because its clock
    // callback reads this member.
    ZorvAIModelRegistry::Date now = iso8601::parse("2026-12-14T10:00:00Z").value();
    const std::filesystem::path cache = folder / "cache";
    const std::string catalogBody = fixture("AI/catalog.json");

    RegistryFixture() {
        // Clears a value that may be set on the machine running the tests, which would otherwise
        // take part in resolving the address.
        environment.set("VANTOREL_AI_MODELS_URL", std::nullopt);
        environment.set("ZORV_RESOURCE_DIR", emptyResources.path().string());
    }

    // Each call builds a registry with empty memory over the same cache folder, which acts like a
    // restart of the program. Tests that need remembered state must keep one instance.
    ZorvAIModelRegistry registry(std::optional<std::string> address = std::nullopt) {
        return ZorvAIModelRegistry(cache, address.value_or(server.url("/models.json")), ZorvHTTPSession::shared(),
                                   defaults, [this] { return now; });
    }
    std::size_t requestCount() { return server.requests().size(); }
    // Looks at the last request only. It gives nullopt both when nothing was sent and when the
    // header was absent, so requestCount() has to tell the two apart.
    std::optional<std::string> sentETag() {
        // One local copy is searched throughout, because the iterator from find() may only be
        // compared with end() of the same container.
        auto requests = server.requests();
        if (requests.empty()) {
            return std::nullopt;
        }
        auto found = requests.back().headers.find("If-None-Match");
        return found == requests.back().headers.end() ? std::nullopt : std::optional(found->second);
    }
    // Gives nullopt for a missing file and for one that does not decode.
    std::optional<ZorvAIModelSyncMeta> metaOnDisk() {
        auto text = fileText(cache / "sync-meta.json");
        return text ? json::decode<ZorvAIModelSyncMeta>(std::string_view(*text)) : std::nullopt;
    }
};

TEST_F(RegistryFixture, FallsBackToTheResourceOrTheMinimalDocument) {
    auto bare = registry();
    auto [minimal, minimalMeta] = bare.loadCurrent();
    EXPECT_EQ(minimal.catalogVersion, "fallback");
    // 21600 seconds are 6 hours.
    EXPECT_EQ(minimal.ttlSeconds, 21600);
    EXPECT_EQ(minimal.source, ZorvAIModelRegistry::defaultCatalogURL);
    // The minimal document is stamped with the registry's clock, not the system's.
    EXPECT_EQ(minimal.updatedAt, "2026-12-14T10:00:00Z");
    EXPECT_TRUE(minimal.models.empty() && minimal.providers.empty());
    EXPECT_EQ(minimalMeta, (ZorvAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt, server.url("/models.json"),
                                                "fallback", ZorvAICatalogOrigin::bundled}));
    EXPECT_FALSE(std::filesystem::exists(cache)); // a load never writes

    // The catalog shipped among the kit's resources.
    environment.set("ZORV_RESOURCE_DIR", ZORV_SOURCE_RESOURCE_DIR);
    // The resource folder is looked up at each call, so the variable set just above takes effect
    // although an earlier load found nothing.
    auto shipped = ZorvAIModelRegistry::loadBundledFallback();
    EXPECT_FALSE(shipped.models.empty());
    EXPECT_TRUE(shipped.model("llama3.2").has_value());

    // A cached catalog without models counts as missing, and its metadata is ignored.
    auto emptied = Json::parse(catalogBody);
    emptied["models"] = Json::array();
    writeFile(cache / "models.json", emptied.dump());
    writeFile(cache / "sync-meta.json", R"({"sourceUrl":"x","origin":"remote","etag":"old"})");
    // Uses a new registry because one that has already loaded would answer from memory and not
    // look at the files just written.
    auto [document, meta] = registry().loadCurrent();
    EXPECT_EQ(document.catalogVersion, shipped.catalogVersion);
    EXPECT_EQ(meta.origin, ZorvAICatalogOrigin::bundled);
    // The tag "old" must not survive: sent with a request it could bring a 304 for a catalog the
    // registry does not hold.
    EXPECT_EQ(meta.etag, std::nullopt);
}

TEST_F(RegistryFixture, ACacheWithoutMetadataIsSyncedAtOnceAndUnconditionally) {
    writeFile(cache / "models.json", catalogBody);
    auto subject = registry();
    auto [document, meta] = subject.loadCurrent();
    EXPECT_EQ(document.catalogVersion, "fixture-1");
    // With no metadata file the registry makes up a record from its own address and the document's
    // version. The times stay empty, which marks the cache as never checked.
    EXPECT_EQ(meta, (ZorvAIModelSyncMeta{std::nullopt, std::nullopt, std::nullopt, server.url("/models.json"),
                                         "fixture-1", ZorvAICatalogOrigin::localCache}));
    EXPECT_FALSE(std::filesystem::exists(cache / "sync-meta.json"));

    // Memory wins over files written later by someone else.
    writeFile(cache / "models.json", "garbage");
    EXPECT_EQ(subject.loadCurrent().first.catalogVersion, "fixture-1");

    // Never checked means stale, so even an unforced call sends a request. Without a stored tag it
    // carries no If-None-Match header.
    subject.syncIfNeeded(false);
    EXPECT_EQ(requestCount(), 1u);
    EXPECT_EQ(sentETag(), std::nullopt);
    auto requests = server.requests();
    EXPECT_EQ(requests.front().headers["Accept"], "application/json");
    EXPECT_EQ(requests.front().headers["User-Agent"], "ZorvKit-AICatalog/1.0");
}

// One registry goes through a chain of replies while the clock moves from 10:00 to 11:00, 17:00
// and midnight. Each step compares with what the previous one left in memory and on disk.
TEST_F(RegistryFixture, TheSyncPathsChangeTheCacheFilesExactlyAsTheyShould) {
    auto subject = registry();
    // 200: the body lands byte for byte, the metadata records it.
    server.reply("/models.json", {200, {catalogBody}, {{"ETag", "\"v1\""}}});
    auto first = subject.syncIfNeeded(false);
    EXPECT_TRUE(first.updated);
    EXPECT_EQ(first.document.catalogVersion, "fixture-1");
    EXPECT_EQ(fileText(cache / "models.json"), catalogBody);
    // The baseline for the later steps: the result, the file and the registry's memory must agree
    // on it.
    const ZorvAIModelSyncMeta synced{
        "\"v1\"",    "2026-12-14T10:00:00Z",     "2026-12-14T10:00:00Z", server.url("/models.json"),
        "fixture-1", ZorvAICatalogOrigin::remote};
    EXPECT_EQ(first.meta, synced);
    EXPECT_EQ(metaOnDisk(), synced);
    EXPECT_EQ(subject.inMemoryMeta(), synced);
    auto metaText = fileText(cache / "sync-meta.json").value_or("");
    EXPECT_NE(metaText.find("\n"), std::string::npos); // pretty-printed
    // Keys are written in alphabetical order, although etag is the first member of the struct.
    EXPECT_LT(metaText.find("\"catalogVersion\""), metaText.find("\"etag\""));
    // No temporary file may be left beside the finished ones after a write.
    for (const auto& entry : std::filesystem::directory_iterator(cache)) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
    }

    // Within the time-to-live nothing is sent.
    now += 1h;
    EXPECT_FALSE(subject.syncIfNeeded(false).updated);
    EXPECT_EQ(requestCount(), 1u);

    // 304: only the metadata moves on.
    now += 6h;
    server.reply("/models.json", {304, {}});
    // It is now 17:00, 7 hours after the last check, so the catalog is stale and the stored tag
    // goes out with the request.
    auto notModified = subject.syncIfNeeded(false);
    EXPECT_EQ(sentETag(), "\"v1\"");
    EXPECT_FALSE(notModified.updated);
    // Only the time of the check moves, to 17:00. The other timestamp stays at 10:00 because no
    // new catalog arrived.
    auto checked = synced;
    checked.lastCheckedAt = "2026-12-14T17:00:00Z";
    EXPECT_EQ(notModified.meta, checked);
    EXPECT_EQ(metaOnDisk(), checked);
    EXPECT_EQ(fileText(cache / "models.json"), catalogBody);

    // 500, a catalog without models, and a document with one fault: nothing changes, and the next call
    // sends again at once.
    auto noModels = Json::parse(catalogBody);
    noModels["models"] = Json::array();
    auto mutated = Json::parse(catalogBody);
    // The changed version, like the tag "v2" in the reply below, would show up in the results if
    // any part of the faulty document were accepted.
    mutated["catalogVersion"] = "mutated";
    mutated["models"][2]["capabilities"].erase("vision");
    // Kept as raw text, so a rewrite that changed only the formatting would be noticed too.
    const std::string diskMeta = fileText(cache / "sync-meta.json").value_or("");
    now += 7h;
    for (const auto& reply : {FakeChatServer::Reply{500, {"oops"}}, FakeChatServer::Reply{200, {noModels.dump()}},
                              FakeChatServer::Reply{200, {mutated.dump()}, {{"ETag", "\"v2\""}}}}) {
        server.reply("/models.json", reply);
        // The clock stands still inside the loop. Each round can send again only because a failed
        // attempt is not recorded as a check.
        const auto before = requestCount();
        auto result = subject.syncIfNeeded(false);
        EXPECT_EQ(requestCount(), before + 1);
        EXPECT_FALSE(result.updated);
        EXPECT_EQ(result.meta, checked);
        EXPECT_EQ(result.document.catalogVersion, "fixture-1");
        EXPECT_EQ(fileText(cache / "models.json"), catalogBody);
        EXPECT_EQ(fileText(cache / "sync-meta.json"), diskMeta);
        EXPECT_EQ(subject.inMemoryMeta(), checked);
    }

    // A forced sync sends no entity tag; a good reply without one keeps the old tag.
    auto second = Json::parse(catalogBody);
    second["catalogVersion"] = "fixture-2";
    server.reply("/models.json", {200, {second.dump()}});
    // Leaving out the tag asks for the full body, as a server could otherwise answer 304.
    auto forced = subject.syncIfNeeded(true);
    EXPECT_EQ(sentETag(), std::nullopt);
    EXPECT_TRUE(forced.updated);
    EXPECT_EQ(forced.meta.etag, "\"v1\"");
    EXPECT_EQ(forced.meta.catalogVersion, "fixture-2");
    EXPECT_EQ(fileText(cache / "models.json"), second.dump());

    // A new registry reads what the last one left.
    auto [document, meta] = registry().loadCurrent();
    EXPECT_EQ(document.catalogVersion, "fixture-2");
    // The metadata survives the restart unchanged, including its remote origin; localCache is
    // reported only when the metadata file is missing.
    EXPECT_EQ(meta, forced.meta);
}

// The server has no catalog reply set up here, so the syncs that do send fail and leave the cached
// document with its 60 seconds in place for the next case.
TEST_F(RegistryFixture, FreshnessUsesTheDocumentsTimeToLiveWithAFloor) {
    auto withTTL = Json::parse(catalogBody);
    withTTL["ttlSeconds"] = 60;
    writeFile(cache / "models.json", withTTL.dump());
    struct Case {
        std::string lastCheckedAt;
        bool sent;
    };
    // Ages count back from 10:00:00. By the document's own 60 seconds the first case would be
    // stale; the floor keeps it fresh until exactly 300. A time that cannot be read counts as no
    // check, so it leads to a request.
    const Case cases[] = {
        {"2026-12-14T09:55:01Z", false},  // 299 s ago: under the 300 s floor
        {"2026-12-14T09:55:00Z", true},   // 300 s ago
        {"2026-12-14T11:00:00Z", false},  // in the future
        {"2026-12-14T09:59:59.5Z", true}, // a fraction: never checked
        {"yesterday", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastCheckedAt);
        // sourceUrl and origin are required; without them the record would not decode and the
        // check time under test would be lost.
        writeFile(cache / "sync-meta.json",
                  Json{{"sourceUrl", "x"}, {"origin", "remote"}, {"lastCheckedAt", c.lastCheckedAt}}.dump());
        const auto before = requestCount();
        // A new registry per case reads the file just written; a kept one would use the metadata
        // in its memory.
        registry().syncIfNeeded(false);
        EXPECT_EQ(requestCount(), before + (c.sent ? 1 : 0));
    }
    // Forcing ignores freshness; an address that is not a URL sends nothing.
    const auto before = requestCount();
    registry().syncIfNeeded(true);
    EXPECT_EQ(requestCount(), before + 1);
    // The bad address ends in an ordinary result with updated false, not in an exception.
    EXPECT_FALSE(registry("not a url").syncIfNeeded(true).updated);
    EXPECT_EQ(requestCount(), before + 1);
}

// Adds one source at a time, from weakest to strongest: the built-in address, the stored default,
// the environment variable, then the argument.
TEST_F(RegistryFixture, TheCatalogAddressResolution) {
    EXPECT_EQ(ZorvAIModelRegistry::resolvedCatalogURL(std::nullopt, defaults), ZorvAIModelRegistry::defaultCatalogURL);
    defaults.set(ZorvAIModelRegistry::catalogURLDefaultsKey, " https://defaults.example/m.json/ ");
    // Surrounding spaces are trimmed, but the trailing slash is part of the address and stays.
    EXPECT_EQ(ZorvAIModelRegistry::resolvedCatalogURL(std::nullopt, defaults), "https://defaults.example/m.json/");
    environment.set("VANTOREL_AI_MODELS_URL", "https://env.example/m.json");
    // A blank argument counts as not given, and the environment wins over the default stored
    // above.
    EXPECT_EQ(ZorvAIModelRegistry::resolvedCatalogURL(" \n", defaults), "https://env.example/m.json");
    EXPECT_EQ(ZorvAIModelRegistry::resolvedCatalogURL("https://given.example", defaults), "https://given.example");
}

TEST_F(RegistryFixture, DiscoveryListsTheLiveServersModels) {
    // Discovery takes display names and matches from this catalog. No load is called first, so it
    // has to bring the catalog in itself.
    writeFile(cache / "models.json", catalogBody);
    FakeChatServer ollama;
    FakeChatServer lmStudio;
    // Entries with an empty or missing name are skipped, and the size 12.0 is accepted as the
    // whole number 12.
    ollama.reply("/api/tags", {200, {R"({"models":[{"name":"llama3.2:latest","size":2019393189},{"name":""},
                                             {"name":"qwen2.5-coder"},{"name":"mystery:1b","size":12.0},
                                             {"model":"nameless"}]})"}});
    lmStudio.reply("/v1/models", {200, {R"({"data":[{"id":"VL"},{"object":"model"},{"id":"local-thing"}]})"}});
    auto subject = registry();

    using Found = std::tuple<std::string, std::string, std::optional<std::int64_t>, std::optional<std::string>>;
    // Reduces each model to a tuple, with the catalog match cut down to its id, so whole lists
    // compare with ==.
    auto summary = [](const std::vector<ZorvAIDiscoveredLocalModel>& models) {
        std::vector<Found> result;
        for (const auto& model : models) {
            result.emplace_back(model.id, model.displayName, model.sizeBytes,
                                model.catalogMatch ? std::optional(model.catalogMatch->id) : std::nullopt);
        }
        return result;
    };
    // The id is the server's prefix plus the name exactly as reported, tag included. A catalog
    // match supplies the display name; without one the reported name is shown with the server in
    // brackets.
    const std::vector<Found> ollamaModels = {
        {"ollama/llama3.2:latest", "Llama 3.2 (3B)", 2019393189, "ollama/llama3.2"},
        {"ollama/qwen2.5-coder", "Qwen2.5 Coder (7B)", std::nullopt, "ollama/qwen2.5-coder"},
        {"ollama/mystery:1b", "mystery:1b (Ollama)", 12, std::nullopt},
    };
    const std::vector<Found> lmStudioModels = {
        {"lmstudio/VL", "Vision Large", std::nullopt, "cloud/vision"},
        {"lmstudio/local-thing", "local-thing (LM Studio)", std::nullopt, std::nullopt},
    };
    // Both addresses end in a slash here and without one further down; either form must reach the
    // same paths.
    auto both = summary(subject.discoverLocalModels(ollama.url("/"), lmStudio.url("/v1/")));
    // Ollama's models come first, then LM Studio's, each in the order its server listed them.
    auto expected = ollamaModels;
    expected.insert(expected.end(), lmStudioModels.begin(), lmStudioModels.end());
    EXPECT_EQ(both, expected);

    // A server that is down (its port closed), or one answering another shape, contributes nothing.
    int closedPort = 0;
    {
        // The port number is read while the server lives. Leaving the block destroys it, so the
        // address is well formed but nothing listens there.
        FakeChatServer gone;
        closedPort = gone.port();
    }
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(
        summary(subject.discoverLocalModels("http://127.0.0.1:" + std::to_string(closedPort), lmStudio.url("/v1"))),
        lmStudioModels);
    // A server that is down must not hold up the models of the other one for long.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // Here data is an object where a list is expected, so LM Studio adds nothing while Ollama's
    // models still arrive.
    lmStudio.reply("/v1/models", {200, {R"({"data":{"id":"x"}})"}});
    EXPECT_EQ(summary(subject.discoverLocalModels(ollama.url(), lmStudio.url("/v1"))), ollamaModels);
    EXPECT_TRUE(subject.discoverLocalModels("not a url", "also not").empty());
    // Discovery leaves no sync metadata behind, so it cannot make the catalog look freshly
    // checked.
    EXPECT_FALSE(std::filesystem::exists(cache / "sync-meta.json"));
}

} // namespace
