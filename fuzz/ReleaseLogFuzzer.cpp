// The release log (JSON Lines), read for every app and for one, in every interface language.
#include "FuzzInput.hpp"
#include "ZorvKit/Utilities/ZorvReleaseLog.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    auto records = zorv::ZorvReleaseLogReader::parse(input);
    for (const auto& record : records) {
        (void)record.id();
        (void)record.shortDate();
        for (auto language : zorv::ZorvLanguage::allCases()) {
            (void)record.localizedSummary(language);
            (void)record.localizedDetails(language);
        }
    }
    auto forOneApp = zorv::ZorvReleaseLogReader::parse(input, std::string("ZorvKill"));
    zorv::fuzz::require(forOneApp.size() <= records.size(), "one app's records are among all records");
    return 0;
}
