/*
 * Checks how a model row is picked from a list, how the row in use is recognised and labelled, and
 * how a chosen row turns into a request configuration. Rows come from the catalog builder run on
 * the sample catalog, or from a local helper that fills in only the fields these tests need. The
 * configuration tests pass a row, the current configuration and a catalog document to configFor
 * and compare what comes back, first for the choice of provider and model name, then for the
 * addresses a catalog may supply. The last test compares the host of a new configuration with a
 * saved one.
 */
#include "ZorvKitCloud/UI/AISettings/ModelCatalogFixture.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIModelSelection.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::testing;
using Pick = ZorvAIModelSelection::Pick;

namespace {

const std::string gateway = "https://api.vantorel.com/v1/ai/chat/completions";

ZorvUnifiedModelRowItem rowWith(std::string id, std::string api, std::string provider, bool local = false,
                                bool installed = false) {
    ZorvUnifiedModelRowItem row;
    row.id = std::move(id);
    row.apiModelId = std::move(api);
    row.providerId = std::move(provider);
    // Reads row.id because `id` has already been moved from.
    row.displayName = "Name of " + row.id;
    row.isLocal = local;
    row.isInstalledLocally = installed;
    return row;
}

// Reduces the picked row to its id, so that a pick without a result compares as nullopt instead of
// being dereferenced.
std::optional<std::string> pickedId(Pick pick, const std::vector<ZorvUnifiedModelRowItem>& rows) {
    const auto row = ZorvAIModelSelection::resolve(pick, rows);
    return row ? std::optional(row->id) : std::nullopt;
}

} // namespace

TEST(ZorvAIModelSelection, PicksFollowTheirListsAndPreferInstalledLocalModels) {
    // The sample catalog has no managed model, so the row that the automatic pick finds next is
    // one the builder adds.
    const auto catalogRows = ZorvUnifiedCatalogBuilder::buildRows(sampleCatalog(), {}, ZorvLanguage::en, 16);
    EXPECT_EQ(pickedId(Pick::automatic, catalogRows), "vantorel/vantorel-auto");
    EXPECT_EQ(pickedId(Pick::fastEconomical, catalogRows), "openai/gpt-5-mini");
    EXPECT_EQ(pickedId(Pick::mostCapable, catalogRows), "anthropic/claude-sonnet-4-5");
    EXPECT_EQ(pickedId(Pick::freeLocal, catalogRows), "ollama/qwen3:8b");

    // The list's order outranks the rows' order, and case never matters.
    const std::vector<ZorvUnifiedModelRowItem> rows = {
        rowWith("google/gemini-2.5-pro", "x", "google"), rowWith("OPENAI/GPT-5", "y", "openai"),
        rowWith("a", "OpenAI/GPT-5-Mini", "openai"), rowWith("ollama/llama3.2", "llama3.2", "ollama", true)};
    // Gemini 2.5 Pro stands first among the rows and still loses to GPT-5, whose id is found
    // although it is in capitals.
    EXPECT_EQ(pickedId(Pick::mostCapable, rows), "OPENAI/GPT-5");
    // This row matches by its API id, "OpenAI/GPT-5-Mini"; its own id is just "a".
    EXPECT_EQ(pickedId(Pick::automatic, rows), "a") << "no managed row: the gpt-5-mini row";
    EXPECT_EQ(pickedId(Pick::fastEconomical, rows), "a");
    EXPECT_EQ(pickedId(Pick::freeLocal, rows), "ollama/llama3.2");
    auto withInstalled = rows;
    withInstalled.push_back(rowWith("lmstudio/x", "x", "lmstudio", true, true));
    withInstalled.push_back(rowWith("ollama/qwen3:8b", "qwen3:8b", "ollama", true));
    // The installed row wins although two other local rows, both picked by name in earlier checks,
    // are present and one of them stands before it.
    EXPECT_EQ(pickedId(Pick::freeLocal, withInstalled), "lmstudio/x");
    EXPECT_FALSE(pickedId(Pick::mostCapable, {}));
}

TEST(ZorvAIModelSelection, SelectionAndActiveLabel) {
    auto ollama = rowWith("ollama/qwen", "qwen-api", "ollama", true);
    ollama.ollamaTag = "qwen3:8b";
    const std::vector<ZorvUnifiedModelRowItem> rows = {rowWith("openai/gpt-5-mini", "gpt-5-mini", "openai"), ollama};
    // Spaces, a line break and mixed case surround a known id; matching must trim the text and
    // ignore case.
    const ZorvAIConfig spaced{ZorvAIProvider::openAI, "", "  OpenAI/GPT-5-Mini \n"};
    EXPECT_TRUE(ZorvAIModelSelection::isRowSelected(rows[0], spaced));
    EXPECT_EQ(ZorvAIModelSelection::activeModelLabel(rows, spaced), "Name of openai/gpt-5-mini");
    // "qwen3:8b" is neither the row's id nor its API id, so the match comes from its ollamaTag.
    EXPECT_TRUE(ZorvAIModelSelection::isRowSelected(rows[1], {ZorvAIProvider::ollamaLocal, "", "qwen3:8b"}));
    EXPECT_EQ(ZorvAIModelSelection::activeModelLabel(rows, {ZorvAIProvider::openAI, "", ""}), "Vantorel Auto");
    // No row matches, so the configured text itself is the label, with its spaces kept.
    EXPECT_EQ(ZorvAIModelSelection::activeModelLabel(rows, {ZorvAIProvider::openAI, "", " custom "}), " custom ");
}

TEST(ZorvAIModelSelection, ConfigurationForAChosenRow) {
    const auto document = sampleCatalog();
    const ZorvAIConfig onCredits{ZorvAIProvider::vantorelCredits, gateway, "vantorel-auto"};
    const ZorvAIConfig onOllama{ZorvAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "llama3.2"};
    const ZorvAIConfig onOpenAI{ZorvAIProvider::openAI, "https://api.openai.com/v1/chat/completions", "gpt-4o"};

    auto managed = rowWith("vantorel/vantorel-doc-fast", "vantorel-doc-fast", "vantorel");
    managed.isVantorelManaged = true;
    // The capital in "Ollama" is deliberate test input: the provider must be recognised whatever
    // its case, and the model sent is the tag "qwen3:8b", not "qwen-api".
    auto qwen = rowWith("ollama/qwen", "qwen-api", "Ollama", true);
    qwen.ollamaTag = "qwen3:8b";
    const auto lmstudio = rowWith("lmstudio/m", "mistral", "lmstudio", true);
    // The sample catalog has no "jan" provider, so this local row gets the same loopback address
    // as the lmstudio one.
    const auto unknownLocal = rowWith("jan/m", "mistral", "jan", true);
    // The same row gives two results. On credits it keeps the gateway and sends the full id
    // "openai/gpt-5-mini"; with OpenAI as the current provider it sends the bare API id
    // "gpt-5-mini".
    const auto cloud = rowWith("openai/gpt-5-mini", "gpt-5-mini", "openai");
    const auto google = rowWith("google/gemini-2.5-pro", "gemini-2.5-pro", "google");

    struct Case {
        ZorvUnifiedModelRowItem row;
        ZorvAIConfig current;
        ZorvAIConfig expected;
    };
    // The current configuration matters for cloud rows; managed and local rows set provider and
    // address by themselves, as when the managed row moves a user from Ollama to the gateway.
    const std::vector<Case> cases = {
        {managed, onOllama, {ZorvAIProvider::vantorelCredits, gateway, "vantorel-doc-fast"}},
        {qwen, onCredits, {ZorvAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "qwen3:8b"}},
        {lmstudio, onCredits, {ZorvAIProvider::openAI, "http://127.0.0.1:1234/v1/chat/completions", "mistral"}},
        {unknownLocal, onCredits, {ZorvAIProvider::openAI, "http://127.0.0.1:1234/v1/chat/completions", "mistral"}},
        {cloud, onCredits, {ZorvAIProvider::vantorelCredits, gateway, "openai/gpt-5-mini"}},
        {cloud, onOpenAI, {ZorvAIProvider::openAI, "https://api.openai.com/v1/chat/completions", "gpt-5-mini"}},
        // Not "openai-compatible": OpenAI's own endpoint.
        {google, onOllama, {ZorvAIProvider::openAI, "https://api.openai.com/v1/chat/completions", "gemini-2.5-pro"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvAIModelSelection::configFor(c.row, c.current, document), c.expected) << c.row.id;
    }
}

// A downloaded catalog must not point a request in the clear at another machine: such an address
// is replaced by the built-in one.
TEST(ZorvAIModelSelection, CatalogAddressesOffLoopbackMustBeHttps) {
    ZorvAIModelCatalogDocument document;
    document.providers = {providerSpec("plain", "openai-compatible", "http://models.example/v1", "/chat/completions"),
                          providerSpec("lmstudio", "openai-compatible", "http://192.168.1.9:1234/v1", "/chat"),
                          providerSpec("secure", "openai-compatible", "https://models.example/v1/", "/chat")};
    const ZorvAIConfig onOpenAI{ZorvAIProvider::openAI, "", ""};
    EXPECT_EQ(ZorvAIModelSelection::configFor(rowWith("plain/m", "m", "plain"), onOpenAI, document).endpointURL,
              "https://api.openai.com/v1/chat/completions");
    EXPECT_EQ(ZorvAIModelSelection::configFor(rowWith("lm/m", "m", "lmstudio", true), onOpenAI, document).endpointURL,
              "http://127.0.0.1:1234/v1/chat/completions");
    // An https address is kept, and "/v1/" joined with "/chat" must give a single slash.
    EXPECT_EQ(ZorvAIModelSelection::configFor(rowWith("s/m", "m", "secure"), onOpenAI, document).endpointURL,
              "https://models.example/v1/chat");
    EXPECT_TRUE(ZorvAIModelSelection::isPrivateEndpoint("http://localhost:8080/v1"));
    // "Private" here means this machine: an address in a private network range does not qualify.
    EXPECT_FALSE(ZorvAIModelSelection::isPrivateEndpoint("http://10.0.0.2/v1"));
    EXPECT_FALSE(ZorvAIModelSelection::isPrivateEndpoint("not a url"));
}

TEST(ZorvAIModelSelection, AnOwnKeyIsBoundToItsHost) {
    const std::optional<std::string> saved = "api.openai.com";
    struct Case {
        ZorvAIConfig next;
        std::optional<std::string> savedHost;
        // nullopt when there is nothing to report, otherwise the host that the key would newly be
        // sent to.
        std::optional<std::string> change;
    };
    // Hosts compare without regard to case, so "API.openai.com" is no change. With no saved host
    // there is nothing to compare, and a configuration on credits reports nothing although the
    // gateway's host differs. An address from which no host can be read still counts as a change,
    // so it must not come back as nullopt.
    const std::vector<Case> cases = {
        {{ZorvAIProvider::openAI, "https://API.openai.com/v1/chat/completions", "m"}, saved, std::nullopt},
        {{ZorvAIProvider::openAI, "https://models.example/v1/chat", "m"}, saved, "models.example"},
        {{ZorvAIProvider::openAI, "https://models.example/v1/chat", "m"}, std::nullopt, std::nullopt},
        {{ZorvAIProvider::vantorelCredits, gateway, "m"}, saved, std::nullopt},
        {{ZorvAIProvider::openAI, "garbage", "m"}, saved, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZorvAIModelSelection::ownKeyHostChange(c.next, c.savedHost), c.change) << c.next.endpointURL;
    }
}
