/*
 * Checks which AI providers exist, what configuration each one starts with, how a configuration
 * survives JSON, and which text each client error shows. A provider supplies the default address
 * and model, ZorvAIConfig::make copies them or the caller's own values into a config, and that
 * config is what gets encoded and compared. Two inputs come from outside the calls: the
 * VANTOREL_API_URL variable behind the credits address, and the current language behind the
 * display names. Error texts take their language as an argument instead, so they do not depend on
 * that shared setting.
 */
#include "Support/ScopedEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKitCloud/ZorvAIClientError.hpp"
#include "ZorvKitCloud/ZorvAIProvider.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::ScopedEnvironment;
using Json = nlohmann::json;

namespace {

TEST(AIProvider, RawValuesAndDefaults) {
    EXPECT_EQ(ZorvAIProviders::allCases,
              (std::array{ZorvAIProvider::ollamaLocal, ZorvAIProvider::openAI, ZorvAIProvider::vantorelCredits}));
    // Saved configs hold the raw value, so each provider has to come back from its own, and the id
    // has to be that same string.
    for (auto provider : ZorvAIProviders::allCases) {
        EXPECT_EQ(json::enumFromRawValue<ZorvAIProvider>(rawValue(provider)), provider);
        EXPECT_EQ(id(provider), rawValue(provider));
    }
    // Matching is case-sensitive, and an unknown spelling gives nullopt here instead of an
    // exception.
    EXPECT_EQ(json::enumFromRawValue<ZorvAIProvider>("OpenAI"), std::nullopt);
    EXPECT_EQ(defaultEndpoint(ZorvAIProvider::ollamaLocal), "http://127.0.0.1:11434/api/chat");
    EXPECT_TRUE(defaultEndpoint(ZorvAIProvider::openAI).starts_with("https://"));
    EXPECT_TRUE(defaultEndpoint(ZorvAIProvider::openAI).ends_with("/v1/chat/completions"));

    auto openAI = ZorvAIConfig::make(ZorvAIProvider::openAI);
    EXPECT_EQ(openAI.endpointURL, defaultEndpoint(ZorvAIProvider::openAI));
    EXPECT_EQ(openAI.model, "gpt-4o-mini");
    // An empty model that is passed in stays empty; the default model is used when the argument is
    // left out.
    EXPECT_EQ(ZorvAIConfig::make(ZorvAIProvider::openAI, std::nullopt, "").model, "");
    EXPECT_EQ(ZorvAIConfig::make(ZorvAIProvider::ollamaLocal).model, "llama3.2");
    EXPECT_EQ(ZorvAIConfig::make(ZorvAIProvider::vantorelCredits).model, "vantorel-auto");
}

TEST(AIProvider, CreditsEndpointFollowsTheGatewayUntilAConfigCapturesIt) {
    ScopedEnvironment environment;
    // The spaces and the trailing slash have to go before the path is joined on, or the result
    // would hold a blank or a double slash.
    environment.set("VANTOREL_API_URL", " https://first.example/ ");
    auto config = ZorvAIConfig::make(ZorvAIProvider::vantorelCredits);
    EXPECT_EQ(config.endpointURL, "https://first.example/v1/ai/chat/completions");
    // The config copied its address when it was made, so a later change of the variable does not
    // reach it, while defaultEndpoint reads the variable again on each call.
    environment.set("VANTOREL_API_URL", "https://second.example");
    EXPECT_EQ(config.endpointURL, "https://first.example/v1/ai/chat/completions");
    EXPECT_EQ(defaultEndpoint(ZorvAIProvider::vantorelCredits), "https://second.example/v1/ai/chat/completions");
}

TEST(AIProvider, DisplayNamesNameThePortalHost) {
    ZorvLanguage::setCurrent(ZorvLanguage::en);
    EXPECT_EQ(displayName(ZorvAIProvider::vantorelCredits), "Vantorel Credits (vantorel.com)");
    EXPECT_EQ(displayName(ZorvAIProvider::ollamaLocal), "Local Ollama (100% Offline)");
    ZorvLanguage::setCurrent(ZorvLanguage::tr);
    EXPECT_EQ(displayName(ZorvAIProvider::vantorelCredits), "Vantorel Kredisi (vantorel.com)");
    EXPECT_EQ(displayName(ZorvAIProvider::openAI), "OpenAI Uyumlu (Kendi Anahtarın)");
    // The language outlives this test, so it is put back for the ones that follow. The checks
    // above are EXPECTs, which let this line run even after a mismatch.
    ZorvLanguage::setCurrent(ZorvLanguage::en);
}

TEST(AIConfig, JSONRoundTripAndStrictDecoding) {
    auto config = ZorvAIConfig::make(ZorvAIProvider::vantorelCredits, "https://x.example/chat", "m");
    Json encoded = config;
    EXPECT_EQ(encoded,
              Json::parse(R"({"provider":"vantorelCredits","endpointURL":"https://x.example/chat","model":"m"})"));
    EXPECT_EQ(encoded.get<ZorvAIConfig>(), config);
    // One reason to refuse per text: a provider in the wrong case, an unknown provider, a missing
    // endpointURL, and a number where a string belongs. None of them falls back to a default.
    for (const char* text :
         {R"({"provider":"VantorelCredits","endpointURL":"","model":""})",
          R"({"provider":"cloud","endpointURL":"","model":""})", R"({"provider":"openAI","model":""})",
          R"({"provider":"openAI","endpointURL":5,"model":""})"}) {
        SCOPED_TRACE(text);
        EXPECT_ANY_THROW(Json::parse(text).get<ZorvAIConfig>());
    }
}

TEST(AIClientErrorText, TextsByLanguage) {
    struct Case {
        ZorvAIClientError error;
        ZorvLanguage language;
        std::string text;
    };
    // An HTTP error keeps its body exactly as received, so an empty body leaves "HTTP 503: " with
    // its trailing space. The credit errors trim their detail and append it in parentheses, so "
    // word  " ends as " (word)" and a blank one adds nothing. A blank app name reads as "This
    // app".
    const Case cases[] = {
        {ZorvAIClientError::httpError(503, ""), ZorvLanguage::tr, "HTTP 503: "},
        {ZorvAIClientError::httpError(400, " raw "), ZorvLanguage::en, "HTTP 400:  raw "},
        {ZorvAIClientError::invalidEndpoint(), ZorvLanguage::tr, "Geçersiz AI uç noktası adresi."},
        {ZorvAIClientError::missingAPIKey(), ZorvLanguage::en,
         "API key or Vantorel credit token is required for this provider."},
        {ZorvAIClientError::emptyResponse(), ZorvLanguage::en, "Provider returned an empty response."},
        {ZorvAIClientError::insecureEndpoint(), ZorvLanguage::en,
         "The AI endpoint must use https (or http to this computer: 127.0.0.1, localhost) to be sent a key."},
        {ZorvAIClientError::insecureEndpoint(), ZorvLanguage::tr,
         "Anahtar gönderilecek AI uç noktası https (ya da bu bilgisayara http: 127.0.0.1, localhost) kullanmalıdır."},
        {ZorvAIClientError::unreadableResponse(), ZorvLanguage::en,
         "Provider returned a reply nested too deeply to read (more than 128 levels)."},
        {ZorvAIClientError::unreadableResponse(), ZorvLanguage::tr,
         "Sağlayıcı okunamayacak kadar iç içe bir yanıt döndürdü (128 düzeyden fazla)."},
        {ZorvAIClientError::insufficientCredits(" \n "), ZorvLanguage::en,
         "Insufficient Vantorel Credits. Top up at vantorel.com/en/credits or switch to your own API key / local "
         "Ollama."},
        {ZorvAIClientError::insufficientCredits("  word  "), ZorvLanguage::tr,
         "Vantorel Krediniz yetersiz. vantorel.com/kredi üzerinden kredi yükleyebilir veya kendi API anahtarınıza / "
         "yerel Ollama'ya geçebilirsiniz. (word)"},
        {ZorvAIClientError::appBudgetExceeded("   ", std::nullopt), ZorvLanguage::en,
         "This app reached its Vantorel credit spending limit. Increase or remove the limit from the Credits menu or "
         "vantorel.com/en/usage, or switch to your own API key / local Ollama."},
        {ZorvAIClientError::appBudgetExceeded(" Notes ", "daily"), ZorvLanguage::tr,
         "Notes için belirlediğiniz Vantorel kredi harcama limitine ulaşıldı. Üst çubuktaki Kredi menüsünden veya "
         "vantorel.com/kullanim sayfasından limiti artırabilir ya da kendi API anahtarınıza / yerel Ollama'ya "
         "geçebilirsiniz. (daily)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.localizedDescription(c.language), c.text);
    }
    // Another language takes its pack or English, and still gets the detail.
    auto german = ZorvAIClientError::appBudgetExceeded(std::nullopt, " x ").localizedDescription(ZorvLanguage::de);
    // An app name of nullopt gives the same opening as a blank one, and the detail " x " arrives
    // trimmed.
    EXPECT_TRUE(german.starts_with("This app reached its")) << german;
    EXPECT_TRUE(german.ends_with(" (x)")) << german;
}

} // namespace
