// The AI settings card's all-models list with a large catalog: how long opening the list takes, and
// how long a catalog update (one model renamed, one added) takes while it is open. Prints the median
// of each and, with --check=<ms>, fails when a median is above it.
//
//   build/bench/zorvModelListBench [--models=1010] [--runs=15] [--check=50]
#include "ZorvKit/Design/ZorvGlassStyle.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKitCloud/UI/AISettings/ModelCatalogFixture.hpp"
#include "ZorvKitCloud/UI/AISettings/ZorvAIUnifiedSettingsCard.hpp"
#include "ZorvKitCloud/UI/Credits/CreditsFixtureExecutor.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogStore.hpp"
#include "ZorvKitCloud/ZorvAIModelRegistry.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountStore.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <QApplication>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace zorv;

namespace {

// No request leaves the program: every one is answered "not found".
class NoNetwork final : public ZorvHTTPSession {
public:
    ZorvHTTPResponse send(const ZorvHTTPRequest&) override { return {404, "{}"}; }
};

// The bulk catalog of the card's tests, `models` models long; generation n > 0 renames one of them.
ZorvAIModelCatalogDocument catalog(int models, int generation) {
    ZorvAIModelCatalogDocument document;
    document.catalogVersion = "2026.12." + std::to_string(generation);
    document.providers.push_back(
        testing::providerSpec("openai", "openai-compatible", "https://api.openai.com/v1/", "/chat/completions"));
    document.models =
        testing::bulkModels(models, 0, generation > 0 ? std::optional<int>(generation % models) : std::nullopt);
    return document;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int option(int argc, char** argv, std::string_view name, int fallback) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument(argv[index]);
        if (argument.substr(0, name.size()) == name) {
            return std::atoi(argv[index] + name.size());
        }
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    const int models = option(argc, argv, "--models=", 1010);
    const int runs = std::max(1, option(argc, argv, "--runs=", 15));
    const int check = option(argc, argv, "--check=", 0);

    // Every file the stores write goes to a folder of the benchmark's own.
    char pattern[] = "/tmp/zorv-model-list-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder(made);
    ::setenv("HOME", made, 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        ::setenv(variable, (folder / variable).c_str(), 1);
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    zorvInstallGlassStyle();
    ZorvLanguage::setCurrent(ZorvLanguage::en);

    int status = 0;
    {
        NoNetwork network;
        platform::Defaults defaults(folder / "defaults.json");
        auto executor = std::make_shared<testing::CreditsFixtureExecutor>();
        auto manager = std::make_shared<ZorvCreditsAccountManager>(
            folder / "account", std::nullopt, std::string("https://gateway.invalid"), network, [](const ZorvURL&) {},
            defaults);
        auto credits = ZorvCreditsAccountStore::create(manager, executor, "ZorvKill");
        auto registry = std::make_shared<ZorvAIModelRegistry>(folder / "catalog", std::nullopt, network, defaults);
        auto store = ZorvAIModelCatalogStore::create(registry, executor);
        store->setDocument(catalog(models, 0));
        executor->runUntilIdle();

        ZorvAIConfig config{ZorvAIProvider::openAI, "https://api.openai.com/v1/chat/completions", "bulk-1"};
        const auto settle = [&] {
            for (int round = 0; round < 3; ++round) {
                executor->runUntilIdle();
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        using Clock = std::chrono::steady_clock;
        const auto since = [](Clock::time_point start) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };

        std::vector<double> opening;
        std::vector<double> updating;
        for (int run = 0; run < runs; ++run) {
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* card = new ZorvAIUnifiedSettingsCard(
                ZorvAIConfigBinding{[&config] { return config; },
                                    [&config](const ZorvAIConfig& next) { config = next; }},
                ZorvAIKeyHandling{}, nullptr, ZorvColor::fromHex(0xFF3366), ZorvLanguage::en, credits, store);
            layout->addWidget(card);
            window.resize(640, 1400);
            window.show();
            settle();

            // Opening the list: the click's work and the layout it asks for.
            auto started = Clock::now();
            card->toggleAllModels();
            QApplication::processEvents();
            opening.push_back(since(started));
            settle();

            // A catalog update while it is open: one model more and one renamed.
            started = Clock::now();
            store->setDocument(catalog(models + run + 1, run + 1));
            executor->runUntilIdle();
            QApplication::processEvents();
            updating.push_back(since(started));
            settle();
        }
        const double open = median(opening);
        const double update = median(updating);
        std::printf("models: %d, runs: %d\n", models, runs);
        std::printf("open the list: %.1f ms (median)\n", open);
        std::printf("catalog update while open: %.1f ms (median)\n", update);
        if (check > 0 && (open > check || update > check)) {
            std::printf("above the limit of %d ms\n", check);
            status = 1;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
