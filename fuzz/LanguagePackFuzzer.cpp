// A language pack file, then the catalog built from it and a lookup of each of its texts.
#include "FuzzInput.hpp"
#include "ZorvKit/Localization/LoadedLanguageCatalog.hpp"
#include "ZorvKit/Localization/ZorvLocalizationPack.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto pack = zorv::ZorvLocalizationPack::decodeFile(zorv::fuzz::text(data, size));
    if (!pack) {
        return 0;
    }
    auto catalog = zorv::LoadedLanguageCatalog::build(pack->strings, pack->templates);
    for (const auto& [key, value] : pack->strings) {
        (void)catalog->lookup(key, key);
        (void)catalog->lookup("", value);
    }
    for (const auto& [source, target] : pack->templates) {
        (void)catalog->lookup("", source);
        (void)catalog->lookup("", target);
    }
    return 0;
}
