// launchctl's disabled list and job list, and the background-task dump.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"

// Gives the same text to three parsers in turn and passes each dumped item's label to
// deriveVendorHint. Results are dropped, so the calls only have to return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    (void)zorv::StartupItemsService::parseLaunchctlDisabledOutput(input);
    (void)zorv::StartupItemsService::parseLaunchctlListOutput(input);
    for (const auto& item : zorv::StartupItemsService::parseSfltoolDumpBTM(input, 501)) {
        (void)zorv::StartupItemsService::deriveVendorHint(item.label);
    }
    return 0;
}
