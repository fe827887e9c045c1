// The AI model catalog as downloaded or cached, its sync record, and the host's stored AI
// configuration: what reads must write and read back the same.
#include "FuzzInput.hpp"
#include "ZorvKitCloud/ZorvAIModelCatalogDocument.hpp"
#include "ZorvKitCloud/ZorvAIModelSyncMeta.hpp"
#include "ZorvKitCloud/ZorvAIProvider.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"

namespace {

template <class T> void readsBackWhatItWrites(std::string_view input) {
    auto record = zorv::cloudJSON::decode<T>(input);
    if (!record) {
        return;
    }
    nlohmann::json written = *record;
    auto again = zorv::json::decode<T>(written);
    zorv::fuzz::require(again && *again == *record, "a record reads back as it was written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = zorv::fuzz::text(data, size);
    readsBackWhatItWrites<zorv::ZorvAIModelCatalogDocument>(input);
    readsBackWhatItWrites<zorv::ZorvAIModelSyncMeta>(input);
    readsBackWhatItWrites<zorv::ZorvAIConfig>(input);
    return 0;
}
