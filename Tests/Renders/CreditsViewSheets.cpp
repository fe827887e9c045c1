/*
 * Builds pictures of the credits and AI settings views over scripted account data. Each maker
 * takes a new fixture for every account state it shows, brings it there by signing in or by
 * scripting a gateway reply and running the executor until idle, and only then creates the view,
 * so the view starts on settled state. The views are laid out on a ground sheet that the caller
 * owns. Fixtures, configurations and catalog stores stay in static lists for the rest of the run,
 * because the views still use them after the maker has returned.
 */
#include "Renders/CreditsViewSheets.hpp"

#include "ZorvKit/Design/ZorvGroundBackground.hpp"
#include "ZorvKit/DesignData/ZorvProductPalette.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKitCloud/UI/AISettings/ModelCatalogFixture.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsCard.hpp"
#include "ZorvKitCloud/UI/Credits/CreditsStoreFixture.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetEditorBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvAppBudgetSummaryBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsAuthBlock.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsHeaderPill.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsWalletPopover.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"
#include "ZorvKitCloud/ZorvAIModelRegistry.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zorv::testing {

namespace {

const ZorvProductPalette palette = ZorvProductPalette::deepCrimson;

// The stores outlive every picture of the run.
std::vector<std::unique_ptr<CreditsStoreFixture>>& fixtures() {
    // Held by pointer, so growth of the vector moves only the pointers and references from
    // newFixture stay valid. makeCreditsWalletSheet relies on this: it uses `warning` again after
    // `critical` has been added.
    static std::vector<std::unique_ptr<CreditsStoreFixture>> all;
    return all;
}

CreditsStoreFixture& newFixture() {
    fixtures().push_back(std::make_unique<CreditsStoreFixture>());
    return *fixtures().back();
}

// A daily cap almost used up: 42.5 of 50 credits is 85%, the figure quoted in the text of
// warnings(), so the two must change together. The month has spending but no cap. nearLimit is set
// by hand, not derived from the amounts.
ZorvAppBudgetStatus nearCapBudget() {
    ZorvAppBudgetStatus budget;
    budget.app = "ZorvKill";
    budget.dailyLimitCredits = 50;
    budget.spentTodayCredits = 42.5;
    budget.monthlyLimitCredits = std::nullopt;
    budget.spentMonthCredits = 318.25;
    budget.nearLimit = true;
    return budget;
}

// One warning names an app and the other carries no app, so the views are given both forms.
std::vector<ZorvBudgetWarning> warnings() {
    return {{"app_budget", "critical", std::string("ZorvKill"),
             "ZorvKill reached 85% of its daily cap; further requests may be refused later today."},
            {"low_balance", "warning", std::nullopt, "Balance is below your low-balance alert."}};
}

// Amounts are in millionths of a credit: 1'234'560'000 is 1,234.56 credits, with 2.5 more recorded
// as held. Without `withBudget` the budget and its warnings stay as the fixture's profile leaves
// them.
ZorvCreditAccountProfile richProfile(bool withBudget) {
    auto profile = CreditsStoreFixture::profile(1'234'560'000);
    profile.heldMicros = 2'500'000;
    profile.email = "ada.lovelace@example.com";
    if (withBudget) {
        profile.currentAppBudget = nearCapBudget();
        profile.budgetWarnings = warnings();
    }
    return profile;
}

// Returns the sheet and, through `column`, its layout. The layout belongs to the sheet, so the
// pointer is valid only as long as the sheet lives.
std::unique_ptr<ZorvGroundBackground> ground(QVBoxLayout*& column) {
    auto sheet = std::make_unique<ZorvGroundBackground>(palette);
    column = new QVBoxLayout(sheet.get());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return sheet;
}

// The registry gets a subfolder of the fixture's own folder, so each card works on its own path.
// The indices 3 and 5 used below need a sample catalog of at least six models.
std::shared_ptr<ZorvAIModelCatalogStore> catalogStore(CreditsStoreFixture& fixture, bool withLocal) {
    auto registry = std::make_shared<ZorvAIModelRegistry>(fixture.folder / "catalog", std::nullopt, fixture.gateway,
                                                          fixture.defaults);
    auto store = ZorvAIModelCatalogStore::create(registry, fixture.executor);
    auto document = sampleCatalog();
    // A summary of more than two lines on a row whose only chip is its price.
    document.models[3].summary = {
        "Hızlı ve ucuz: özetler, sınıflandırma, çeviri ve uzun belgelerden bilgi çıkarma için; bir milyon "
        "belirteçlik bağlamıyla büyük dosyaları tek seferde okur ve görsel girdiyi anlamaz.",
        "Fast and low-cost: for summaries, classification, translation and pulling facts out of long documents; "
        "its context of a million tokens reads large files at once, and it does not take images."};
    // The summary must be replaced before this call. The document is not moved into it, because
    // models[5] is read from it again below.
    store->setDocument(document);
    if (withLocal) {
        // One local model is tied to a catalog entry and the other to none, so the list has to
        // cope with both. As a byte count, 5'368'709'120 is exactly 5 GiB.
        store->setDiscoveredLocalModels({discovered("ollama", "qwen3:8b", document.models[5], 5'368'709'120),
                                         discovered("ollama", "phi4-mini", std::nullopt, 2'500'000'000)});
    }
    // Runs whatever is still queued, so that the card is built on a settled store.
    fixture.executor->runUntilIdle();
    return store;
}

} // namespace

// The pills run from an account never signed in, through 12.5 credits and a budget near its cap,
// to a balance of zero; each has its own fixture, so no state leaks into its neighbour.
std::unique_ptr<QWidget> makeCreditsWalletSheet() {
    const auto accent = palette.accentColor();
    QVBoxLayout* column = nullptr;
    auto sheet = ground(column);
    auto* pills = new QHBoxLayout;
    pills->setSpacing(12);
    auto& signedOut = newFixture();
    pills->addWidget(new ZorvCreditsHeaderPill(signedOut.store, accent, std::nullopt));
    auto& healthy = newFixture();
    healthy.signIn(CreditsStoreFixture::profile(12'500'000));
    pills->addWidget(new ZorvCreditsHeaderPill(healthy.store, accent, std::nullopt));
    auto& warning = newFixture();
    warning.signIn(richProfile(true));
    pills->addWidget(new ZorvCreditsHeaderPill(warning.store, accent, std::nullopt));
    auto& critical = newFixture();
    critical.signIn(CreditsStoreFixture::profile(0));
    pills->addWidget(new ZorvCreditsHeaderPill(critical.store, accent, std::nullopt));
    pills->addStretch(1);
    // The pills were created without a parent. Joining the sheet's layout here makes them children
    // of the sheet, which then deletes them.
    column->addLayout(pills);

    auto* wallets = new QHBoxLayout;
    wallets->setSpacing(24);
    wallets->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Shares its store with the third pill, so both show the same balance and warnings.
    wallets->addWidget(new ZorvCreditsWalletPopover(warning.store, accent, std::nullopt), 0, Qt::AlignTop);
    auto& failing = newFixture();
    // The order matters: the 500 reply has to be in place and the token saved before refresh()
    // asks for the profile, and the executor must run before the popover is created, so that it
    // opens on the failure.
    failing.gateway.reply("GET /v1/me", 500, R"({"error": {"message": "Gateway is down for maintenance"}})");
    failing.manager->saveToken("vtk_fixture");
    failing.store->refresh();
    failing.executor->runUntilIdle();
    wallets->addWidget(new ZorvCreditsWalletPopover(failing.store, accent, std::nullopt), 0, Qt::AlignTop);
    column->addLayout(wallets);
    sheet->resize(820, 860);
    return sheet;
}

std::unique_ptr<QWidget> makeCreditsBlocksSheet() {
    const auto language = ZorvLanguage::current();
    const auto accent = palette.accentColor();
    QVBoxLayout* column = nullptr;
    auto sheet = ground(column);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    auto* left = new QVBoxLayout;
    left->setSpacing(16);
    auto* summary =
        new ZorvAppBudgetSummaryBlock(ZorvBudgetSummaryModel::make("ZorvKill", nearCapBudget(), warnings(), language));
    summary->setFixedWidth(360);
    left->addWidget(summary);
    // The counterpart of the summary above: no budget and no warnings.
    auto* none = new ZorvAppBudgetSummaryBlock(ZorvBudgetSummaryModel::make("ZorvKill", std::nullopt, {}, language));
    none->setFixedWidth(360);
    left->addWidget(none);
    auto& editing = newFixture();
    editing.signIn(richProfile(true));
    auto* editor = new ZorvAppBudgetEditorBlock(editing.store, language);
    editor->setFixedWidth(360);
    // Opened first, then given a negative monthly cap and saved, so that the editor is pictured
    // with its message about the input.
    editor->toggle();
    editor->setMonthlyText("-5");
    editor->saveCaps();
    left->addWidget(editor);
    left->addStretch(1);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    right->setSpacing(16);
    auto& device = newFixture();
    // The reply must be scripted before the sign-in starts. Running the executor then delivers the
    // code, so the block below is created while the store is already waiting for approval.
    device.gateway.reply(
        "POST /v1/device/code", 200,
        R"({"device_code": "dc", "user_code": "KQ7P-X2MD", "verification_uri": "https://vantorel.com/device",
                             "verification_uri_complete": "https://vantorel.com/device?code=KQ7P-X2MD",
                             "expires_in": 600, "interval": 5})");
    device.store->startDeviceSignIn();
    device.executor->runUntilIdle();
    auto* waiting = new ZorvCreditsAuthBlock(device.store, accent, language, true);
    waiting->setFixedWidth(400);
    waiting->toggleOtherOptions();
    right->addWidget(waiting);
    // No sign-in is started on this fixture; only the block's own toggles change what it shows.
    auto& idle = newFixture();
    auto* manual = new ZorvCreditsAuthBlock(idle.store, accent, language, false);
    manual->setFixedWidth(400);
    manual->toggleOtherOptions();
    manual->toggleManualToken();
    right->addWidget(manual);
    // Already signed in with 3 credits, so this block is pictured for an account that exists.
    auto& signedIn = newFixture();
    signedIn.signIn(CreditsStoreFixture::profile(3'000'000));
    auto* switching = new ZorvCreditsAuthBlock(signedIn.store, accent, language, false);
    switching->setFixedWidth(400);
    right->addWidget(switching);
    right->addStretch(1);
    columns->addLayout(right);
    column->addLayout(columns);
    sheet->resize(860, 620);
    return sheet;
}

namespace {

// The card `width` points wide; signed in, with every section open and the models found by `search`.
std::unique_ptr<QWidget> cardSheet(bool signedIn, int width = 720, const QString& search = "g") {
    const auto accent = palette.accentColor();
    auto& fixture = newFixture();
    if (signedIn) {
        fixture.signIn(richProfile(true));
    }
    auto catalog = catalogStore(fixture, signedIn);
    // Shared by both callbacks given to the card: the getter returns a copy of it and the setter
    // overwrites it, so a change made in the card is what it reads back next.
    auto config = std::make_shared<ZorvAIConfig>(
        signedIn ? ZorvAIConfig{ZorvAIProvider::openAI, "http://models.example/v1/chat/completions", "gpt-5-mini"}
                 : ZorvAIConfig{ZorvAIProvider::vantorelCredits, defaultEndpoint(ZorvAIProvider::vantorelCredits),
                                "vantorel-auto"});
    ZorvAIKeyHandling keys;
    // A saved key is reported only for the signed-in card. Its host differs from the host of the
    // endpoint in `config`, so the picture covers a key saved for another host. The two key
    // callbacks do nothing.
    keys.hasSavedAPIKey = signedIn;
    if (signedIn) {
        keys.savedAPIKeyHost = "api.openai.com";
    }
    keys.onSaveAPIKey = [](const std::string&, const std::string&) {};
    keys.onClearAPIKey = [] {};
    // The callback after `keys` is callable when signed in and an empty std::function otherwise;
    // calling an empty one throws, so the card must test it first.
    auto* card = new ZorvAIUnifiedSettingsCard(
        {[config] { return *config; }, [config](const ZorvAIConfig& next) { *config = next; }}, keys,
        signedIn ? std::function<void()>([] {}) : std::function<void()>(), accent, std::nullopt, fixture.store,
        catalog);
    if (signedIn) {
        card->toggleBudgetEditor();
        card->toggleAllModels();
        card->setSearchQuery(search);
        card->toggleOwnKeySection();
        card->toggleAdvancedSettings();
    } else {
        card->toggleOwnKeySection();
    }
    QVBoxLayout* column = nullptr;
    auto sheet = ground(column);
    card->setFixedWidth(width);
    column->addWidget(card);
    // Kept for the run, so the card's binding stays valid.
    static std::vector<std::shared_ptr<ZorvAIConfig>> configs;
    static std::vector<std::shared_ptr<ZorvAIModelCatalogStore>> catalogs;
    configs.push_back(config);
    catalogs.push_back(catalog);
    // The 48 are the ground's left and right margins of 24, so a card of 720 gives a sheet 768
    // wide. The height is fixed by hand: a taller card needs a larger number here.
    sheet->resize(width + 48, signedIn ? 1900 : 900);
    return sheet;
}

} // namespace

std::unique_ptr<QWidget> makeAISettingsCardSheet() {
    return cardSheet(true);
}

// At 580 the summaries wrap sooner, and the search for "gemini" shortens the list to the matching
// models.
std::unique_ptr<QWidget> makeAISettingsCardNarrowSheet() {
    return cardSheet(true, 580, "gemini");
}

std::unique_ptr<QWidget> makeAISettingsCardClosedSheet() {
    return cardSheet(false);
}

// cardSheet returns only the sheet, so the list is looked up by its type. If there is no list, or
// it has placed no rows, the sheet is returned without a focused row.
std::unique_ptr<QWidget> makeAISettingsCardKeyboardSheet() {
    auto sheet = cardSheet(true);
    // The list's first row, in view at the top; the focus shows once the sheet's window is active.
    if (auto* list = sheet->findChild<ZorvModelRowList*>(); list && !list->placedRows().empty()) {
        list->placedRows().front()->setFocus(Qt::TabFocusReason);
    }
    return sheet;
}

} // namespace zorv::testing
