/*
 * Checks how a text is looked up in language packs: which folder, file and entry win, and what is
 * shown when none fits. Tests write small packs into the store's search folders, build a
 * ZorvLocalizationStore over them and compare what resolve() returns. Overrides loaded with
 * loadJSONPack form a separate table that is consulted before any language. Catalogs are cached
 * per store, so a file changed after a lookup takes effect only after a reload. The last test
 * covers the pack type itself, without a store.
 */
#include "Support/ScopedEnvironment.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Localization/ZorvLocalizationPack.hpp"
#include "ZorvKit/Localization/ZorvLocalizationStore.hpp"
#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Support/LZFSETestEncoder.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvLZFSE.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using zorv::ZorvLanguage;
using zorv::ZorvLocalizationStore;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

// Points the bundled resources at a temporary folder, so every search folder of a store is one the
// test made (the suite folders already live in the test program's private home).
class PackFolders : public ::testing::Test {
protected:
    void SetUp() override {
        environment.set("ZORV_RESOURCE_DIR", resources.path().string());
        // The suite folder has a fixed place that all these tests share, so packs left there by
        // another test would show up as extra translations.
        std::filesystem::remove_all(ZorvLocalizationStore::sharedSuiteLocalizationsDirectory());
    }
    void TearDown() override {
        std::filesystem::remove_all(ZorvLocalizationStore::sharedSuiteLocalizationsDirectory());
    }

    std::filesystem::path bundled() const { return ZorvLocalizationStore::bundledLocalizationsDirectory(); }
    static std::filesystem::path custom() { return ZorvLocalizationStore::customLanguagePacksDirectory(); }
    static std::filesystem::path suite() { return ZorvLocalizationStore::sharedSuiteLocalizationsDirectory(); }

    zorv::testing::ScopedEnvironment environment;
    TemporaryFolder resources;
    TemporaryFolder extra;
};

} // namespace

TEST_F(PackFolders, ResolvesOverridesThenThePairThenPacks) {
    writeFile(extra / "de.json", R"({"strings": {"Kill": "Beenden", "kill.key": "Abschießen"}})");
    writeFile(extra / "pt-BR.json", R"({"Kill": "Encerrar", "Quit": "Sair"})");
    writeFile(extra / "pt-PT.json", R"({"Quit": "Terminar"})");
    writeFile(extra / "zh-Hans.json", R"({"Kill": "结束"})");
    ZorvLocalizationStore store({extra.path()});

    struct Case {
        std::string en, tr, key;
        ZorvLanguage language;
        std::string expected;
    };
    // English and Turkish come straight from the pair, and an empty Turkish text gives way to the
    // English one. Other languages look up the key first, then the English text: "kill.key" finds
    // "Abschießen", while "missing.key" falls through to "Kill" and finds "Beenden". With no entry
    // at all, as for "Pause", the English text is the answer.
    const std::vector<Case> cases = {
        {"Kill", "Sonlandır", "", ZorvLanguage::en, "Kill"},
        {"Kill", "Sonlandır", "", ZorvLanguage::tr, "Sonlandır"},
        {"Kill", "", "", ZorvLanguage::tr, "Kill"},
        {"", "Boş", "", ZorvLanguage::en, ""},
        {"Kill", "Sonlandır", "", ZorvLanguage::de, "Beenden"},
        {"Kill", "Sonlandır", "kill.key", ZorvLanguage::de, "Abschießen"},
        {"Kill", "Sonlandır", "missing.key", ZorvLanguage::de, "Beenden"},
        {"Pause", "Duraklat", "", ZorvLanguage::de, "Pause"},
        // Only the regional variants borrow: pt-PT from pt-BR, zh-Hant from zh-Hans.
        {"Quit", "Çık", "", ZorvLanguage::ptPT, "Terminar"},
        {"Kill", "Sonlandır", "", ZorvLanguage::ptPT, "Encerrar"},
        {"Kill", "Sonlandır", "", ZorvLanguage::zhHant, "结束"},
        {"Kill", "Sonlandır", "", ZorvLanguage::es, "Kill"},
        {"Kill", "Sonlandır", "", ZorvLanguage::ptBR, "Encerrar"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(store.resolve(entry.key, entry.en, entry.tr, entry.language), entry.expected)
            << entry.en << " / " << entry.language.code();
    }

    // An override replaces every language, English and Turkish included; empty overrides never win.
    writeFile(extra / "overrides.json", R"({"Kill": "Terminate", "kill.key": "", "Quit": ""})");
    store.loadJSONPack(extra / "overrides.json");
    for (auto language : {ZorvLanguage::en, ZorvLanguage::tr, ZorvLanguage::de, ZorvLanguage::ja}) {
        // The override for "kill.key" is empty and is passed over, so the override for the English
        // text "Kill" answers instead.
        EXPECT_EQ(store.resolve("kill.key", "Kill", "Sonlandır", language), "Terminate") << language.code();
    }
    // The empty override for "Quit" doesn't blank the text either: the lookup goes on to the pt-PT
    // pack.
    EXPECT_EQ(store.resolve("", "Quit", "Çık", ZorvLanguage::ptPT), "Terminar");
    store.clearCustomPack();
    EXPECT_EQ(store.resolve("", "Kill", "Sonlandır", ZorvLanguage::en), "Kill");
}

TEST_F(PackFolders, TextFunctionUsesTheSharedStoreAndTheCurrentLanguage) {
    writeFile(suite() / "fr.json", R"({"strings": {"Kill": "Tuer"}})");
    // The shared store outlives each test and may already have cached its French catalog, so it
    // must reload before it can see the new file.
    ZorvLocalizationStore::shared().reloadCatalogs();
    auto& defaults = zorv::platform::Defaults::standard();
    defaults.set(ZorvLanguage::defaultsKey, "fr");
    EXPECT_EQ(zorv::zorvText("Kill", "Sonlandır"), "Tuer");
    // The language is read from the defaults at each call, so this takes effect without touching
    // the store.
    defaults.set(ZorvLanguage::defaultsKey, "tr");
    EXPECT_EQ(zorv::zorvText("Kill", "Sonlandır"), "Sonlandır");
    // A language passed explicitly beats the stored one, which is still "tr" here.
    EXPECT_EQ(zorv::zorvText("Kill", "Sonlandır", {}, ZorvLanguage::fr), "Tuer");
    defaults.remove(ZorvLanguage::defaultsKey);
    ZorvLocalizationStore::shared().reloadCatalogs();
}

TEST_F(PackFolders, HigherFoldersWinEntryByEntry) {
    // Each key is missing from one more folder than the next, and each value names its folder, so
    // the answer tells which folder won. The order is extra, custom, bundled, suite: "C" is absent
    // from the first two and comes from the bundle, and "E" is in no pack and stays English.
    writeFile(suite() / "de.json", R"({"A": "suite", "B": "suite", "C": "suite", "D": "suite"})");
    writeFile(bundled() / "de.json", R"({"A": "bundle", "B": "bundle", "C": "bundle"})");
    writeFile(custom() / "de.json", R"({"strings": {"A": "custom", "B": "custom"}})");
    writeFile(extra / "de.json", R"({"A": "extra"})");
    ZorvLocalizationStore store({extra.path()});

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"A", "extra"}, {"B", "custom"}, {"C", "bundle"}, {"D", "suite"}, {"E", "E"}};
    for (const auto& [en, translated] : expected) {
        EXPECT_EQ(store.resolve("", en, "", ZorvLanguage::de), translated) << en;
    }

    // A folder registered later comes first of all, and the catalogs are read again.
    TemporaryFolder later;
    writeFile(later / "de.json", R"({"B": "later"})");
    // "B" has already been answered with "custom" from the cached catalog, so registering a folder
    // must also drop what was read before.
    store.registerSearchDirectory(later.path());
    EXPECT_EQ(store.resolve("", "B", "", ZorvLanguage::de), "later");
    EXPECT_EQ(store.candidateDirectories().front(), later.path());
}

TEST_F(PackFolders, BadPacksAreSkippedAndNeverHideTheEnglishText) {
    // Each bad file sits above a good one, which must still count.
    writeFile(extra / "de.json", "{\"strings\": {\"Kill\": \"Bee");
    // One value of the wrong type rejects the whole file, not just its entry. The valid "Quit"
    // beside it is lost too, which is why that text stays English below.
    writeFile(custom() / "de.json", R"({"strings": {"Kill": 5}, "Quit": "Beenden"})");
    writeFile(bundled() / "de.json", R"({"Kill": "Beenden", "Quit": ""})");
    std::filesystem::create_directories(suite() / "fr.json"); // a folder where a pack should be
    // Valid JSON of the wrong shape is refused as well: a list here, then a numeric code beside
    // sound strings, then a numeric template.
    writeFile(extra / "it.json", R"(["Kill", "Uccidere"])");
    writeFile(extra / "es.json", R"({"code": 7, "strings": {"Kill": "Matar"}})");
    writeFile(extra / "sv.json", R"({"templates": {"Kill {0}": 3}})");
    TemporaryFolder holder;
    writeFile(holder / "not-a-folder", "plain file");
    // A search folder that is a plain file or doesn't exist is passed over and must not make the
    // store fail.
    ZorvLocalizationStore store({extra.path(), holder / "not-a-folder", holder / "missing"});

    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::de), "Beenden");
    EXPECT_EQ(store.resolve("", "Quit", "", ZorvLanguage::de), "Quit"); // empty translations count as missing
    for (auto language : {ZorvLanguage::fr, ZorvLanguage::it, ZorvLanguage::es, ZorvLanguage::sv}) {
        // The fallback for a language without a usable pack is the English text, never the Turkish
        // one passed along with it.
        EXPECT_EQ(store.resolve("", "Kill", "Sonlandır", language), "Kill") << language.code();
        EXPECT_TRUE(store.catalog(language)->isEmpty()) << language.code();
    }
}

TEST_F(PackFolders, CatalogsAreReadOnceUntilReloaded) {
    ZorvLocalizationStore store({extra.path()});
    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::nl), "Kill");
    EXPECT_EQ(store.catalog(ZorvLanguage::nl), zorv::LoadedLanguageCatalog::empty());

    writeFile(extra / "nl.json", R"({"Kill": "Beëindigen"})");
    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::nl), "Kill"); // the empty catalog stays cached
    store.reloadCatalogs();
    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::nl), "Beëindigen");

    writeFile(extra / "nl.json", R"({"Kill": "Stoppen"})");
    // Preloading leaves a language alone once it is loaded: the file now says "Stoppen", but the
    // cached "Beëindigen" still answers.
    store.preloadIfNeeded(ZorvLanguage::nl);
    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::nl), "Beëindigen");
}

TEST_F(PackFolders, OverrideFilesTakeEitherFormAndFailuresKeepTheOldTable) {
    ZorvLocalizationStore store({extra.path()});
    writeFile(
        extra / "full.json",
        R"({"code": "de", "isRTL": false, "strings": {"Kill": "Weg damit"}, "templates": {"Killed {0}": "X {0}"}})");
    store.loadJSONPack(extra / "full.json");
    // The pack names "de" as its code, yet its strings replace the English text too: an override
    // file isn't tied to the language it declares.
    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::en), "Weg damit");
    EXPECT_EQ(store.resolve("", "Killed 3", "", ZorvLanguage::de), "Killed 3"); // templates are not overrides

    writeFile(extra / "broken.json", "{");
    writeFile(extra / "typed.json", R"({"strings": {"Kill": 1}})");
    // Unusable content raises JsonReadError, while a missing file or a folder raises
    // filesystem_error, so callers can tell the two apart.
    EXPECT_THROW(store.loadJSONPack(extra / "broken.json"), zorv::json::JsonReadError);
    EXPECT_THROW(store.loadJSONPack(extra / "typed.json"), zorv::json::JsonReadError);
    EXPECT_THROW(store.loadJSONPack(extra / "absent.json"), std::filesystem::filesystem_error);
    EXPECT_THROW(store.loadJSONPack(extra.path()), std::filesystem::filesystem_error);
    // The table may be replaced only after a file has been read and decoded completely. After four
    // failed loads the earlier override still answers.
    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::en), "Weg damit");
}

TEST_F(PackFolders, PackTemplatesTranslateBuiltTexts) {
    writeFile(extra / "de.json", R"({
        "strings": {"Killed 1 processes": "Einen Prozess beendet"},
        "templates": {"Killed {0} processes": "{0} Prozesse beendet", "{0} of {1} done": "{1}: {0} erledigt",
                      "Quit {0}": ""}})");
    ZorvLocalizationStore store({extra.path()});
    // The text between the fixed parts fills the placeholder: "12" becomes {0} and is put into the
    // German template.
    EXPECT_EQ(store.resolve("", "Killed 12 processes", "", ZorvLanguage::de), "12 Prozesse beendet");
    // A placeholder needs at least one character. With nothing between the two spaces the template
    // doesn't apply.
    EXPECT_EQ(store.resolve("", "Killed  processes", "", ZorvLanguage::de), "Killed  processes");
    // An exact string wins over a template, which would have given "1 Prozesse beendet".
    EXPECT_EQ(store.resolve("", "Killed 1 processes", "", ZorvLanguage::de), "Einen Prozess beendet");
    // Placeholders go by number, not position: {0} is "3" and {1} is "10", so a translation may
    // swap them.
    EXPECT_EQ(store.resolve("", "3 of 10 done", "", ZorvLanguage::de), "10: 3 erledigt");
    // An empty template counts as missing, just like an empty string.
    EXPECT_EQ(store.resolve("", "Quit Mail", "", ZorvLanguage::de), "Quit Mail");
}

TEST_F(PackFolders, CompressedPacksComeBeforePlainOnesUnlessDamaged) {
    using namespace zorv::lzfse::testing;
    const std::string compressedPack = R"json({"strings": {"Kill": "Beenden (komprimiert)"},
        "templates": {"Killed {0} processes": "{0} Prozesse beendet"}})json";
    const std::string plainPack = R"({"Kill": "Beenden", "Quit": "Schließen"})";
    auto compressed = encodeStream(compressedPack, BlockKind::lzfseV2, 64);
    // The test's own encoder is checked first, so that a failure further down points to the store
    // and not to a bad stream.
    ASSERT_EQ(compressed.substr(0, 4), "bvx2");
    ASSERT_EQ(zorv::lzfse::decompress(compressed), compressedPack);

    TemporaryFolder good;
    writeFile(good / "de.json.lzfse", compressed);
    writeFile(good / "de.json", plainPack);
    ZorvLocalizationStore store({good.path()});
    EXPECT_EQ(store.resolve("", "Kill", "", ZorvLanguage::de), "Beenden (komprimiert)");
    EXPECT_EQ(store.resolve("", "Killed 4 processes", "", ZorvLanguage::de), "4 Prozesse beendet");
    EXPECT_EQ(store.resolve("", "Quit", "", ZorvLanguage::de), "Quit"); // the plain file is not read

    // Cut short, or decompressing to something that is no pack: the plain file serves instead.
    for (const std::string& damaged :
         {compressed.substr(0, compressed.size() / 2), rawBlock("{no json") + endOfStream()}) {
        // A new folder and store for each damaged stream, so nothing cached in one round can
        // answer in the next. The first stream fails while decompressing, the second only when its
        // text is parsed as JSON.
        TemporaryFolder folder;
        writeFile(folder / "de.json.lzfse", damaged);
        writeFile(folder / "de.json", plainPack);
        ZorvLocalizationStore fallback({folder.path()});
        EXPECT_EQ(fallback.resolve("", "Kill", "", ZorvLanguage::de), "Beenden");
        EXPECT_EQ(fallback.resolve("", "Quit", "", ZorvLanguage::de), "Schließen");
    }
}

TEST_F(PackFolders, CompressedOverrideFiles) {
    // A stream of one uncompressed block, as the format allows: "bvx-", the size, the bytes, "bvx$".
    const std::string json = R"({"Kill": "Terminate"})";
    std::string stream = "bvx-";
    // The size is written as four bytes, lowest first. The JSON text here is 21 bytes long, which
    // gives 0x15 followed by three zero bytes.
    for (int shift = 0; shift < 32; shift += 8) {
        stream.push_back(static_cast<char>((json.size() >> shift) & 0xFF));
    }
    stream += json + "bvx$";
    // The upper-case ending is deliberate test input: the file must be recognised as compressed
    // whatever the case of its extension.
    writeFile(extra / "overrides.json.LZFSE", stream);
    // Starts like a compressed block but holds no valid one, so loading fails with the
    // decompression error before any JSON is read.
    writeFile(extra / "damaged.json.lzfse", "bvx2 not really");

    ZorvLocalizationStore store({extra.path()});
    store.loadJSONPack(extra / "overrides.json.LZFSE");
    EXPECT_EQ(store.resolve("", "Kill", "Sonlandır", ZorvLanguage::tr), "Terminate");
    EXPECT_THROW(store.loadJSONPack(extra / "damaged.json.lzfse"), zorv::lzfse::ZorvLZFSEError);
    // As with plain files, a failed load leaves the previous overrides in place.
    EXPECT_EQ(store.resolve("", "Kill", "Sonlandır", ZorvLanguage::tr), "Terminate");
}

TEST(ZorvLocalizationPack, WritesAllSixKeysAndReadsThemBack) {
    zorv::ZorvLocalizationPack pack{"de", "Deutsch", "German", false, {{"Kill", "Beenden"}}, {}};
    auto encoded = nlohmann::json(pack);
    // The templates are empty here and are still written, so a pack file has the same six keys
    // whatever it contains.
    EXPECT_EQ(encoded.size(), 6u);
    EXPECT_EQ(zorv::json::decode<zorv::ZorvLocalizationPack>(encoded), pack);
    // A null isRTL and absent keys are accepted when reading, so a minimal or hand-written pack
    // still loads.
    EXPECT_EQ(zorv::ZorvLocalizationPack::decodeFile(R"({"isRTL": null, "strings": {"a": "b"}})")->strings.at("a"),
              "b");
}
