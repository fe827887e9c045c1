// What the credits gateway answers (sign-in start, profile, app budget, gateway models) and the
// account file: what reads must write and read back the same.
#include "FuzzInput.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"
#include "ZorvKitCloud/ZorvCreditsRecords.hpp"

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
    readsBackWhatItWrites<zorv::ZorvDeviceSignInStart>(input);
    readsBackWhatItWrites<zorv::ZorvCreditAccountProfile>(input);
    readsBackWhatItWrites<zorv::ZorvAppBudgetStatus>(input);
    readsBackWhatItWrites<zorv::ZorvGatewayAIModelsResponse>(input);
    (void)zorv::ZorvCreditsAccountManager::decodeAccountMap(input);
    return 0;
}
