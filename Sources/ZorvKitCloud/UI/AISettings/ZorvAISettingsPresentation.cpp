/*
 * Works out the words, tints and tiles of the AI settings card from the rows, configuration and
 * language handed in. Each text is written in English and Turkish side by side, and t passes both
 * on with the language. Matching rows and comparing key hosts is left to ZorvAIModelSelection, so
 * the tiles and notes follow the same rules by which a model is applied. No state is held between
 * calls, so a caller has to ask again whenever an input changes.
 */
#include "ZorvKitCloud/UI/AISettings/ZorvAISettingsPresentation.hpp"

#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/UI/Credits/ZorvCreditsUIFormatter.hpp"
#include "ZorvKitCloud/ZorvCreditsAddresses.hpp"

#include <cmath>
#include <limits>

namespace zorv {

namespace {

// Both texts are put together by the caller before this runs, so a value inserted into one has to
// be inserted into the other as well.
std::string t(std::string_view en, std::string_view tr, ZorvLanguage language) {
    return zorvText(en, tr, {}, language);
}

} // namespace

// The order of the tests decides: a local row is free and the auto router has its own word even if
// they carry prices. Only then does pricing count.
std::string ZorvAISettingsPresentation::priceLabel(const ZorvUnifiedModelRowItem& row, ZorvLanguage language) {
    if (row.isLocal) {
        return t("Free · Local", "Ücretsiz · Yerel", language);
    }
    if (row.isManagedAutoRouter) {
        return t("Smart · Economical", "Akıllı · Ekonomik", language);
    }
    // No pricing at all is kept apart from a price of zero, which is called free below.
    if (!row.pricing) {
        return t("Credits / API", "Kredi / Anahtar", language);
    }
    const auto input = row.pricing->inputPer1M;
    const auto output = row.pricing->outputPer1M;
    // A missing figure counts as zero here, so a row is free when neither side costs anything. An
    // input of 0 with an output of 2 is not free and falls to the next step.
    if (input.value_or(0) == 0 && output.value_or(0) == 0) {
        return t("Free", "Ücretsiz", language);
    }
    // From here the input price alone decides, and each bound belongs to the cheaper word: 0.35 is
    // very economical, 0.36 and 1.25 are economical, 4 is standard and 4.01 is premium. A missing
    // input price is caught here, which lets the tests below dereference it.
    if (!input || *input <= 0.35) {
        return t("Very Economical", "Çok Ekonomik", language);
    }
    if (*input <= 1.25) {
        return t("Economical", "Ekonomik", language);
    }
    if (*input <= 4) {
        return t("Standard", "Standart", language);
    }
    return t("Premium", "Üst Düzey", language);
}

ZorvAISettingsPresentation::Chip ZorvAISettingsPresentation::priceChip(const ZorvUnifiedModelRowItem& row,
                                                                       ZorvLanguage language) {
    // The tint follows where the model runs, not the price word: a cloud row labelled "Free" keeps
    // the secondary colour.
    return {priceLabel(row, language), row.isLocal ? ZorvGlassTokens::success : ZorvGlassTokens::textSecondary};
}

std::optional<ZorvAISettingsPresentation::Chip>
ZorvAISettingsPresentation::memoryChip(const ZorvUnifiedModelRowItem& row) {
    // The memory requirement takes precedence over the installed size. A missing, zero or negative
    // figure falls through to the size below.
    if (row.minRamGb && *row.minRamGb > 0) {
        // Halves round away from zero, so 7.5 is shown as "8+ GB RAM". The limit is tested before
        // the cast because converting a double too large for 64 bits is undefined; 9.2e18 lies
        // just under the largest value, about 9.22e18.
        const double rounded = std::round(*row.minRamGb);
        // A figure beyond 64 bits (a broken entry) is shown at the limit.
        const std::int64_t whole =
            rounded >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(rounded);
        // The neutral tint stands for a row whose fit is `cloud`; the other fits replace it.
        ZorvColor tint = ZorvGlassTokens::textSecondary;
        switch (row.ramFit) {
        case ZorvAIRamFit::comfortable:
            tint = ZorvGlassTokens::success;
            break;
        case ZorvAIRamFit::tight:
            tint = ZorvGlassTokens::warning;
            break;
        case ZorvAIRamFit::exceeds:
            tint = ZorvGlassTokens::danger;
            break;
        case ZorvAIRamFit::cloud:
            break;
        }
        return Chip{std::to_string(whole) + "+ GB RAM", tint};
    }
    // A size below one byte counts as unknown and gives no chip.
    if (row.localSizeBytes && *row.localSizeBytes >= 1) {
        return Chip{ZorvCreditsUIFormatter::formatBytes(*row.localSizeBytes), ZorvGlassTokens::success};
    }
    return std::nullopt;
}

std::optional<ZorvAISettingsPresentation::Chip>
ZorvAISettingsPresentation::capabilityChip(const ZorvUnifiedModelRowItem& row, ZorvColor accent,
                                           ZorvLanguage language) {
    // The pair has to be tested before the single abilities, or a model with both would be shown
    // as vision only.
    if (row.supportsVision && row.supportsReasoning) {
        return Chip{t("Vision & Deep Thinking", "Görsel & Derin Düşünme", language), accent};
    }
    // Vision alone stays neutral, while both chips that mention deep thinking take the accent
    // colour.
    if (row.supportsVision) {
        return Chip{t("Vision", "Görsel", language), ZorvGlassTokens::textSecondary};
    }
    if (row.supportsReasoning) {
        return Chip{t("Deep Thinking", "Derin Düşünme", language), accent};
    }
    return std::nullopt;
}

std::vector<ZorvAISettingsPresentation::QuickPickTile>
ZorvAISettingsPresentation::quickPickTiles(const std::vector<ZorvUnifiedModelRowItem>& rows, const ZorvAIConfig& config,
                                           ZorvColor accent, ZorvLanguage language) {
    using Pick = ZorvAIModelSelection::Pick;
    std::vector<QuickPickTile> tiles;
    // Adds one tile if the pick resolves to a row and nothing otherwise, so the result may hold
    // fewer than four tiles and a caller must go by `pick`, not by position.
    auto add = [&](Pick pick, std::string title, std::string badge, ZorvColor tint, std::string description) {
        const auto row = ZorvAIModelSelection::resolve(pick, rows);
        if (!row) {
            return;
        }
        // The values follow the field order of QuickPickTile, and the row is copied, so the tile
        // does not depend on `rows` afterwards. The moved parameters must not be read again below.
        QuickPickTile tile{pick, std::move(title), std::move(badge), tint, std::move(description), *row, false};
        // Selection belongs to the row, not to the pick, so two tiles can be selected together. If
        // no Vantorel row is present, Auto and Fast & Economical both resolve to
        // "openai/gpt-5-mini", and configuring that model marks both.
        tile.selected = ZorvAIModelSelection::isRowSelected(*row, config);
        // The selected mark replaces the tile's own badge and its tint; the title and description
        // stay.
        if (tile.selected) {
            tile.badge = "✓ " + t("Selected", "Seçili", language);
            tile.badgeTint = ZorvGlassTokens::success;
        }
        tiles.push_back(std::move(tile));
    };
    // The calls from here on set the order of the tiles on the card.
    add(Pick::automatic, t("Auto", "Otomatik", language), t("Recommended", "Önerilen", language),
        ZorvGlassTokens::success,
        t("Picks fast models for simple tasks and strong models for complex ones.",
          "Basit işlerde hızlı, zor işlerde güçlü modeli sizin yerinize kendi seçer.", language));
    add(Pick::fastEconomical, t("Fast & Economical", "Hızlı & Ekonomik", language), t("Everyday", "Günlük", language),
        ZorvGlassTokens::accentCyan,
        t("Great for summaries, quick answers, and everyday tasks.",
          "Özetleme, hızlı yanıtlar ve günlük kullanım için ideal.", language));
    add(Pick::mostCapable, t("Most Capable", "En Güçlü", language), t("Detailed", "Detaylı", language), accent,
        t("Best for deep analysis, coding, and complex multi-step work.",
          "Detaylı analiz, kodlama ve karmaşık görevler için.", language));
    // Resolved ahead of add because the badge and description depend on whether the row is
    // installed. add resolves the pick again from the same rows and reaches the same row; if there
    // is none it drops the tile, so "Offline" appears only for a listed model that is not
    // installed.
    const auto free = ZorvAIModelSelection::resolve(Pick::freeLocal, rows);
    const bool installed = free && free->isInstalledLocally;
    add(Pick::freeLocal, t("Free (Local)", "Ücretsiz (Yerel)", language),
        installed ? t("Ready Locally", "Yerelde Hazır", language) : t("Offline", "Çevrimdışı", language),
        ZorvGlassTokens::success,
        installed ? t("Runs right on your computer with zero credits.",
                      "Kredi harcamadan doğrudan bilgisayarınızda çalışır.", language)
                  : t("Runs free on your computer when Ollama is open.",
                      "Ollama kuruluysa kredi harcamadan bilgisayarınızda ücretsiz çalışır.", language));
    return tiles;
}

std::string ZorvAISettingsPresentation::activePill(const std::vector<ZorvUnifiedModelRowItem>& rows,
                                                   const ZorvAIConfig& config, ZorvLanguage language) {
    // Only the word before the colon is translated here; the label is used as activeModelLabel
    // gives it.
    return t("Active", "Aktif", language) + ": " + ZorvAIModelSelection::activeModelLabel(rows, config);
}

std::string ZorvAISettingsPresentation::allModelsTitle(std::size_t rowCount, ZorvLanguage language) {
    const std::string n = std::to_string(rowCount);
    // The number goes inside each sentence because it stands before a different word in each
    // language.
    return t("Browse & search all models (" + n + " models)", "Tüm modelleri gör ve ara (" + n + " model)", language);
}

std::string ZorvAISettingsPresentation::catalogStatus(const std::string& catalogVersion, std::size_t rowCount,
                                                      std::size_t localCount, ZorvLanguage language) {
    return catalogVersion + " · " + std::to_string(rowCount) + " " + t("models", "model", language) + " · " +
           std::to_string(localCount) + " " + t("local installed", "yerel yüklü", language);
}

std::vector<ZorvAISettingsPresentation::ProviderTile>
ZorvAISettingsPresentation::providerTiles(ZorvAIProvider configured, ZorvLanguage language) {
    std::vector<ProviderTile> tiles = {
        {ZorvAIProvider::vantorelCredits, t("Vantorel Credits", "Vantorel Kredisi", language),
         std::string(ZorvCreditsAddresses::portalHostName), "sparkles", false},
        {ZorvAIProvider::openAI, t("Own API Key", "Kendi Anahtarım", language),
         t("OpenAI / Compatible", "OpenAI / Uyumlu", language), "key.fill", false},
        {ZorvAIProvider::ollamaLocal, t("Local Ollama", "Yerel Ollama", language),
         t("Free · Offline", "Ücretsiz · Çevrimdışı", language), "desktopcomputer", false},
    };
    // The tiles start unselected and each names a different provider, so at most one is marked.
    for (auto& tile : tiles) {
        tile.selected = tile.provider == configured;
    }
    return tiles;
}

ZorvAIModelFilterCategory ZorvAISettingsPresentation::categoryAfterChoosing(ZorvAIProvider provider,
                                                                            std::size_t discoveredLocalCount) {
    switch (provider) {
    case ZorvAIProvider::vantorelCredits:
        return ZorvAIModelFilterCategory::vantorel;
    case ZorvAIProvider::openAI:
        return ZorvAIModelFilterCategory::cloud;
    case ZorvAIProvider::ollamaLocal:
        break;
    }
    // Reached for Ollama alone. One discovered model or more opens the installed filter; with none
    // the wider local filter is used, so the list does not open on installed models when none were
    // found.
    return discoveredLocalCount > 0 ? ZorvAIModelFilterCategory::installed : ZorvAIModelFilterCategory::local;
}

std::string ZorvAISettingsPresentation::creditsLine(bool signedIn, ZorvLanguage language) {
    return signedIn ? t("Connected automatically with your Vantorel account.",
                        "Vantorel hesabınızla otomatik olarak çalışır.", language)
                    : t("Sign in to Vantorel above — no separate API key needed.",
                        "Yukarıdan Vantorel hesabınıza giriş yapın — ayrıca API anahtarı gerekmez.", language);
}

std::string ZorvAISettingsPresentation::keyPlaceholder(bool hasSavedAPIKey, ZorvLanguage language) {
    // Only a flag comes in, not the key, so no part of a saved key can appear in the field's hint.
    return hasSavedAPIKey ? t("Saved in the keyring — enter a new key to replace…",
                              "Anahtarlıkta kayıtlı — değiştirmek için yeni anahtar girin…", language)
                          : "sk-…";
}

std::vector<std::string> ZorvAISettingsPresentation::endpointNotes(const ZorvAIConfig& config,
                                                                   const std::optional<std::string>& savedKeyHost,
                                                                   ZorvLanguage language) {
    std::vector<std::string> notes;
    // As the AI client does it: a request that carries a key (the own key, the credits token) is refused
    // unless it stays private, while one to a local server carries no key and goes over any http.
    const auto url = config.endpointURL.empty() ? std::nullopt : ZorvURL::parse(config.endpointURL);
    // An empty or unreadable address leaves `url` empty and gets neither of these two notes; the
    // key note further down may still speak of it.
    if (url && !url->isPrivateTransport()) {
        if (config.provider != ZorvAIProvider::ollamaLocal) {
            notes.push_back(t("Not sent: with a key, plain http reaches only this computer (127.0.0.1, localhost); "
                              "other hosts need https.",
                              "Gönderilmez: anahtarla şifresiz http yalnızca bu bilgisayara (127.0.0.1, localhost) "
                              "ulaşır; diğer sunucular https gerektirir.",
                              language));
        } else if (url->scheme() == "http") {
            // Limited to http because the text says the traffic can be read. A local-server
            // address with some other scheme that is not private gets no note.
            notes.push_back(t("Sent unencrypted: over plain http to another host, anyone on the network can read the "
                              "prompts and replies.",
                              "Şifresiz gönderilir: başka bir sunucuya şifresiz http ile giden istemleri ve yanıtları "
                              "ağdaki herkes okuyabilir.",
                              language));
        }
    }
    // Checked apart from the transport, so an own key with plain http to another host can give two
    // notes, the transport one first. A result here means savedKeyHost is set, which is why it is
    // dereferenced below without a test.
    if (const auto host = ZorvAIModelSelection::ownKeyHostChange(config, savedKeyHost)) {
        // An empty field names no place at all: the key simply goes nowhere.
        const std::string target = host->empty() ? text::trimmed(config.endpointURL) : *host;
        // An address without a host is named as it was typed: "my server" gives a note ending in
        // "it is not sent to my server." Spaces alone are trimmed to nothing and get the wording
        // for an empty Endpoint.
        notes.push_back(
            target.empty()
                ? t("Your saved API key belongs to " + *savedKeyHost +
                        "; while the Endpoint is empty, it is not sent anywhere.",
                    "Kayıtlı API anahtarınız " + *savedKeyHost + " içindir; Uç Nokta boşken hiçbir yere gönderilmez.",
                    language)
                : t("Your saved API key belongs to " + *savedKeyHost + "; it is not sent to " + target + ".",
                    "Kayıtlı API anahtarınız " + *savedKeyHost + " içindir; " + target + " adresine gönderilmez.",
                    language));
    }
    return notes;
}

std::string ZorvAISettingsPresentation::keyHostQuestion(const std::string& newHost, const std::string& savedHost,
                                                        ZorvLanguage language, KeyHostAsker asker) {
    // Each asker has a complete text in both languages. Both end in a question that can be
    // answered with yes or no, which the card's dialog offers as its two buttons.
    if (asker == KeyHostAsker::provider) {
        return t("Your saved API key was stored for " + savedHost + ". This provider would send it to " + newHost +
                     ". Send your key to " + newHost + "?",
                 "Kayıtlı API anahtarınız " + savedHost + " için saklandı. Bu sağlayıcı anahtarı " + newHost +
                     " adresine gönderir. Anahtarınız " + newHost + " adresine gönderilsin mi?",
                 language);
    }
    // The wording for a chosen model, which is also the default when a caller names no asker.
    return t("Your saved API key was stored for " + savedHost + ". This model would send it to " + newHost +
                 ". Send your key to " + newHost + "?",
             "Kayıtlı API anahtarınız " + savedHost + " için saklandı. Bu model anahtarı " + newHost +
                 " adresine gönderir. Anahtarınız " + newHost + " adresine gönderilsin mi?",
             language);
}

} // namespace zorv
