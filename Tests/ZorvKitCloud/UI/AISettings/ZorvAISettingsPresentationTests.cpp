/*
 * Checks the wording, tints and choices that ZorvAISettingsPresentation derives from a model row,
 * a configuration and a language, then the key-feedback steps of ZorvAIUnifiedSettingsUIState. The
 * presentation calls get their inputs as arguments, so no window, store or application object is
 * set up here. Expected texts are written out in full in English and Turkish, so a change of
 * wording has to be made here as well. The state test differs: its calls build on one object, and
 * their order matters.
 */
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKitCloud/UI/AISettings/ModelCatalogFixture.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAISettingsPresentation.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsUIState.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using namespace zorv::testing;
using Presentation = ZorvAISettingsPresentation;

namespace {

// Passed in by the caller, unlike the ZorvGlassTokens tints, so the tests can tell which results
// use the caller's accent and which a fixed token.
const ZorvColor accent = ZorvColor::fromHex(0xFF3366);

// Leaves isLocal and isManagedAutoRouter at their defaults, so the price alone decides the label.
// An absent price (std::nullopt) is a different input from a price whose two parts are both
// absent: the first gives "Credits / API", the second "Free".
ZorvUnifiedModelRowItem cloudRow(std::optional<ZorvAIModelPricing> price) {
    ZorvUnifiedModelRowItem row;
    row.id = "x/m";
    row.pricing = std::move(price);
    return row;
}

} // namespace

TEST(ZorvAISettingsPresentation, PriceLabels) {
    struct Case {
        ZorvUnifiedModelRowItem row;
        std::string en;
    };
    // A first price of 9 would be "Premium" on its own, since 4.01 already is. The local and
    // router rows carry it to show that their flags win over the price.
    auto local = cloudRow(pricing(9, 9));
    local.isLocal = true;
    auto router = cloudRow(pricing(9, 9));
    router.isManagedAutoRouter = true;
    // The cases sit on the edges of the price bands, which follow the first price: 0.35 is still
    // "Very Economical" and 0.36 is "Economical", 4 is "Standard" and 4.01 is "Premium". The
    // second price matters for "Free": 0 with 0 is free, but 0 or nothing with 2 is not.
    const std::vector<Case> cases = {
        {local, "Free · Local"},
        {router, "Smart · Economical"},
        {cloudRow(pricing(std::nullopt, std::nullopt)), "Free"},
        {cloudRow(pricing(0, 0)), "Free"},
        {cloudRow(pricing(0, 2)), "Very Economical"},
        {cloudRow(pricing(std::nullopt, 2)), "Very Economical"},
        {cloudRow(pricing(0.35, 1)), "Very Economical"},
        {cloudRow(pricing(0.36, 1)), "Economical"},
        {cloudRow(pricing(1.25, 1)), "Economical"},
        {cloudRow(pricing(4, 1)), "Standard"},
        {cloudRow(pricing(4.01, 1)), "Premium"},
        {cloudRow(std::nullopt), "Credits / API"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Presentation::priceLabel(c.row, ZorvLanguage::en), c.en);
    }
    EXPECT_EQ(Presentation::priceLabel(cloudRow(pricing(4.01, 1)), ZorvLanguage::tr), "Üst Düzey");
    EXPECT_EQ(Presentation::priceChip(local, ZorvLanguage::tr),
              (Presentation::Chip{"Ücretsiz · Yerel", ZorvGlassTokens::success}));
    EXPECT_EQ(Presentation::priceChip(router, ZorvLanguage::en).tint, ZorvGlassTokens::textSecondary);
}

TEST(ZorvAISettingsPresentation, MemoryAndCapabilityChips) {
    // One row is changed step by step through the whole test, so each check depends on the fields
    // set before it.
    ZorvUnifiedModelRowItem row;
    // A fractional requirement is shown as a whole number: 7.5 becomes "8+ GB RAM". The tint comes
    // from ramFit, not from the number.
    row.minRamGb = 7.5;
    row.ramFit = ZorvAIRamFit::tight;
    EXPECT_EQ(Presentation::memoryChip(row), (Presentation::Chip{"8+ GB RAM", ZorvGlassTokens::warning}));
    row.ramFit = ZorvAIRamFit::exceeds;
    EXPECT_EQ(Presentation::memoryChip(row)->tint, ZorvGlassTokens::danger);
    // With no RAM figure the chip falls back to the file size. ramFit is still exceeds here, yet
    // the chip is tinted success, so the fit colours only the RAM chip.
    row.minRamGb = 0;
    // 5 × 1024³ bytes, which gives exactly "5.0 GB" in binary units; dividing by 10⁹ would give
    // about 5.4.
    row.localSizeBytes = 5'368'709'120;
    EXPECT_EQ(Presentation::memoryChip(row), (Presentation::Chip{"5.0 GB", ZorvGlassTokens::success}));
    // With neither a RAM figure nor a size there is no chip at all, rather than one reading zero.
    row.localSizeBytes = 0;
    EXPECT_FALSE(Presentation::memoryChip(row));

    EXPECT_FALSE(Presentation::capabilityChip(row, accent, ZorvLanguage::en));
    row.supportsVision = true;
    EXPECT_EQ(Presentation::capabilityChip(row, accent, ZorvLanguage::en),
              (Presentation::Chip{"Vision", ZorvGlassTokens::textSecondary}));
    // Reasoning brings in the caller's accent, with or without vision; vision alone stays in the
    // secondary text colour.
    row.supportsReasoning = true;
    EXPECT_EQ(Presentation::capabilityChip(row, accent, ZorvLanguage::tr),
              (Presentation::Chip{"Görsel & Derin Düşünme", accent}));
    row.supportsVision = false;
    EXPECT_EQ(Presentation::capabilityChip(row, accent, ZorvLanguage::en),
              (Presentation::Chip{"Deep Thinking", accent}));
}

TEST(ZorvAISettingsPresentation, QuickPickTilesAndActivePill) {
    // The empty list means no local model was discovered, which is why the last tile below reads
    // "Offline".
    const auto rows = ZorvUnifiedCatalogBuilder::buildRows(sampleCatalog(), {}, ZorvLanguage::en, 16);
    // The model id has outer spaces, capitals and a provider prefix, and must still match the row
    // openai/gpt-5-mini. Typed ids reach the configuration in such forms, and an exact comparison
    // would leave no tile selected.
    const ZorvAIConfig config{ZorvAIProvider::openAI, "", " OPENAI/gpt-5-mini "};
    const auto tiles = Presentation::quickPickTiles(rows, config, accent, ZorvLanguage::en);
    // ASSERT rather than EXPECT: the lines below index up to tiles[3], which must not run on a
    // shorter list.
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[0].title, "Auto");
    EXPECT_EQ(tiles[0].badge, "Recommended");
    EXPECT_EQ(tiles[1].badge, "✓ Selected");
    EXPECT_EQ(tiles[1].badgeTint, ZorvGlassTokens::success);
    EXPECT_EQ(tiles[2].badgeTint, accent);
    EXPECT_EQ(tiles[3].badge, "Offline");
    EXPECT_EQ(tiles[3].row.id, "ollama/qwen3:8b");
    EXPECT_EQ(Presentation::activePill(rows, config, ZorvLanguage::en), "Active: GPT-5 mini");
    // An empty model id still gives the pill a name instead of leaving it blank after "Aktif:".
    EXPECT_EQ(Presentation::activePill(rows, {ZorvAIProvider::openAI, "", ""}, ZorvLanguage::tr),
              "Aktif: Vantorel Auto");

    // No managed row: Auto and Fast both resolve to gpt-5-mini and both show it as selected.
    std::vector<ZorvUnifiedModelRowItem> cloudOnly(rows.begin() + 3, rows.end());
    const auto shared = Presentation::quickPickTiles(cloudOnly, config, accent, ZorvLanguage::tr);
    ASSERT_GE(shared.size(), 2u);
    EXPECT_EQ(shared[0].row.id, "openai/gpt-5-mini");
    EXPECT_EQ(shared[1].row.id, "openai/gpt-5-mini");
    EXPECT_EQ(shared[0].badge, "✓ Seçili");
    EXPECT_EQ(shared[1].badge, "✓ Seçili");
    // An installed local row makes the free tile "Ready Locally".
    const auto installed =
        ZorvUnifiedCatalogBuilder::buildRows(sampleCatalog(), {discovered("ollama", "tiny")}, ZorvLanguage::en, 16);
    // The free tile is the last one, as tiles[3] was above. Plain auto copies it out before the
    // temporary vector is destroyed; a reference would dangle.
    const auto free = Presentation::quickPickTiles(installed, config, accent, ZorvLanguage::en).back();
    EXPECT_EQ(free.row.id, "ollama/tiny");
    EXPECT_EQ(free.badge, "Ready Locally");
    EXPECT_TRUE(Presentation::quickPickTiles({}, config, accent, ZorvLanguage::en).empty());
}

TEST(ZorvAISettingsPresentation, SectionTextsAndProviderChoice) {
    EXPECT_EQ(Presentation::allModelsTitle(42, ZorvLanguage::en), "Browse & search all models (42 models)");
    EXPECT_EQ(Presentation::allModelsTitle(42, ZorvLanguage::tr), "Tüm modelleri gör ve ara (42 model)");
    EXPECT_EQ(Presentation::allModelsTitle(0, ZorvLanguage::en), "Browse & search all models (0 models)");
    // The counts go into fixed wording with no singular form, so 1 reads "1 models".
    EXPECT_EQ(Presentation::catalogStatus("2026.1", 1, 0, ZorvLanguage::en), "2026.1 · 1 models · 0 local installed");
    EXPECT_EQ(Presentation::catalogStatus("v", 3, 2, ZorvLanguage::tr), "v · 3 model · 2 yerel yüklü");

    using Category = ZorvAIModelFilterCategory;
    // The second argument counts installed local models and matters only for the local provider: 1
    // opens the installed filter, while 0 opens local so that the list is not empty. For openAI
    // the 3 is ignored.
    EXPECT_EQ(Presentation::categoryAfterChoosing(ZorvAIProvider::ollamaLocal, 1), Category::installed);
    EXPECT_EQ(Presentation::categoryAfterChoosing(ZorvAIProvider::ollamaLocal, 0), Category::local);
    EXPECT_EQ(Presentation::categoryAfterChoosing(ZorvAIProvider::openAI, 3), Category::cloud);
    EXPECT_EQ(Presentation::categoryAfterChoosing(ZorvAIProvider::vantorelCredits, 0), Category::vantorel);
    const auto tiles = Presentation::providerTiles(ZorvAIProvider::openAI, ZorvLanguage::tr);
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(tiles[0].subtitle, "vantorel.com");
    EXPECT_EQ(tiles[1].title, "Kendi Anahtarım");
    EXPECT_TRUE(tiles[1].selected);
    EXPECT_FALSE(tiles[2].selected);
    EXPECT_EQ(Presentation::keyPlaceholder(false, ZorvLanguage::tr), "sk-…");
    EXPECT_EQ(Presentation::keyPlaceholder(true, ZorvLanguage::en),
              "Saved in the keyring — enter a new key to replace…");
}

TEST(ZorvAISettingsPresentation, EndpointNotesWarnAboutPlainHttpAndAForeignKeyHost) {
    // The host the saved key belongs to. An endpoint on that same host, or a local server on this
    // machine, needs no note.
    const std::optional<std::string> saved = "api.openai.com";
    EXPECT_TRUE(Presentation::endpointNotes({ZorvAIProvider::openAI, "https://api.openai.com/v1/x", "m"}, saved,
                                            ZorvLanguage::en)
                    .empty());
    EXPECT_TRUE(Presentation::endpointNotes({ZorvAIProvider::ollamaLocal, "http://127.0.0.1:11434/api/chat", "m"},
                                            saved, ZorvLanguage::en)
                    .empty());
    EXPECT_TRUE(Presentation::endpointNotes({ZorvAIProvider::openAI, "", "m"}, std::nullopt, ZorvLanguage::en).empty());
    // Both conditions hold here: plain http to another host, and a host other than the key's. The
    // transport note comes first and the key note second, an order the later shown.back() check
    // relies on.
    const auto notes =
        Presentation::endpointNotes({ZorvAIProvider::openAI, "http://models.example/v1", "m"}, saved, ZorvLanguage::en);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("https"), std::string::npos);
    EXPECT_NE(notes[1].find("models.example"), std::string::npos);

    // The transport note says what the client does: a request with a key (own key, credits token) is
    // refused off this machine without https; one to a local server goes out over plain http.
    const std::string refused = "Not sent: with a key, plain http reaches only this computer (127.0.0.1, "
                                "localhost); other hosts need https.";
    const std::string unencrypted = "Sent unencrypted: over plain http to another host, anyone on the network can "
                                    "read the prompts and replies.";
    const std::vector<std::pair<ZorvAIConfig, std::vector<std::string>>> transports = {
        {{ZorvAIProvider::openAI, "http://models.example/v1", "m"}, {refused}},
        {{ZorvAIProvider::vantorelCredits, "http://gateway.example/v1/ai/chat/completions", "m"}, {refused}},
        {{ZorvAIProvider::openAI, "http://localhost:1234/v1", "m"}, {}},
        {{ZorvAIProvider::ollamaLocal, "http://192.168.1.9:11434/api/chat", "m"}, {unencrypted}},
        {{ZorvAIProvider::ollamaLocal, "https://ollama.example/api/chat", "m"}, {}},
        {{ZorvAIProvider::ollamaLocal, "http://[::1]:11434/api/chat", "m"}, {}},
    };
    for (const auto& [config, expected] : transports) {
        EXPECT_EQ(Presentation::endpointNotes(config, std::nullopt, ZorvLanguage::en), expected) << config.endpointURL;
    }
    EXPECT_EQ(Presentation::endpointNotes(transports[3].first, std::nullopt, ZorvLanguage::tr),
              std::vector<std::string>{"Şifresiz gönderilir: başka bir sunucuya şifresiz http ile giden istemleri ve "
                                       "yanıtları ağdaki herkes okuyabilir."});

    // The key's note names where it does not go, or says that an empty Endpoint sends it nowhere.
    struct Case {
        std::string endpoint;
        ZorvLanguage language;
        std::string note;
    };
    // An endpoint of only spaces counts as empty, and one without a scheme, "models", is itself
    // taken as the host name.
    const Case cases[] = {
        {"", ZorvLanguage::en,
         "Your saved API key belongs to api.openai.com; while the Endpoint is empty, it is not sent anywhere."},
        {"  ", ZorvLanguage::tr,
         "Kayıtlı API anahtarınız api.openai.com içindir; Uç Nokta boşken hiçbir yere gönderilmez."},
        {"models", ZorvLanguage::en, "Your saved API key belongs to api.openai.com; it is not sent to models."},
        {"https://b.example/v1", ZorvLanguage::tr,
         "Kayıtlı API anahtarınız api.openai.com içindir; b.example adresine gönderilmez."},
    };
    for (const Case& c : cases) {
        const auto shown = Presentation::endpointNotes({ZorvAIProvider::openAI, c.endpoint, "m"}, saved, c.language);
        // back() on an empty vector is undefined, so the test stops here if no note came back.
        ASSERT_FALSE(shown.empty()) << c.endpoint;
        EXPECT_EQ(shown.back(), c.note);
    }
}

// The question names what would send the key: a chosen model or a provider tile.
TEST(ZorvAISettingsPresentation, KeyHostQuestionNamesWhatAsks) {
    using Asker = Presentation::KeyHostAsker;
    struct Case {
        Asker asker;
        ZorvLanguage language;
        std::string question;
    };
    const Case cases[] = {
        {Asker::model, ZorvLanguage::en,
         "Your saved API key was stored for a.example. This model would send it to b.example. Send your key to "
         "b.example?"},
        {Asker::provider, ZorvLanguage::en,
         "Your saved API key was stored for a.example. This provider would send it to b.example. Send your key to "
         "b.example?"},
        {Asker::model, ZorvLanguage::tr,
         "Kayıtlı API anahtarınız a.example için saklandı. Bu model anahtarı b.example adresine gönderir. "
         "Anahtarınız b.example adresine gönderilsin mi?"},
        {Asker::provider, ZorvLanguage::tr,
         "Kayıtlı API anahtarınız a.example için saklandı. Bu sağlayıcı anahtarı b.example adresine gönderir. "
         "Anahtarınız b.example adresine gönderilsin mi?"},
    };
    for (const auto& c : cases) {
        // The new host comes first and the stored one second. Both are strings, so swapping them
        // would compile and reverse the question's meaning.
        EXPECT_EQ(Presentation::keyHostQuestion("b.example", "a.example", c.language, c.asker), c.question);
    }
}

TEST(ZorvAIUnifiedSettingsUIState, SavingAndClearingTheKey) {
    ZorvAIUnifiedSettingsUIState state;
    // Only spaces is no key: nothing is returned to save, no feedback appears and the field keeps
    // its text.
    state.apiKeyInput = "   ";
    EXPECT_FALSE(state.keyToSave());
    EXPECT_FALSE(state.apiKeyFeedback);
    EXPECT_EQ(state.apiKeyInput, "   ");
    state.apiKeyInput = "  sk-abc \n";
    // The returned key is trimmed, but the field is not changed yet; only a successful save
    // empties it.
    EXPECT_EQ(state.keyToSave(), "sk-abc");
    state.keySaveFinished(false, ZorvLanguage::en);
    EXPECT_EQ(state.apiKeyInput, "  sk-abc \n") << "a key the host did not store stays for another try";
    EXPECT_EQ(state.apiKeyFeedback, "The API key could not be saved.");
    EXPECT_TRUE(state.apiKeyFeedbackIsError);
    // Success after a failure must also reset the error flag, or "API key saved." would be shown
    // as an error.
    state.keySaveFinished(true, ZorvLanguage::en);
    EXPECT_EQ(state.apiKeyInput, "");
    EXPECT_EQ(state.apiKeyFeedback, "API key saved.");
    EXPECT_FALSE(state.apiKeyFeedbackIsError);
    state.keyCleared(ZorvLanguage::tr);
    EXPECT_EQ(state.apiKeyFeedback, "API anahtarı silindi.");
}
