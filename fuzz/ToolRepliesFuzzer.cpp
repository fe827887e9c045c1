// What other programs answer: a suite tool's output (the first line of the input is its standard
// error, the rest its standard output) and the feedback service's reply body.
#include "FuzzInput.hpp"
#include "ZorvKit/System/ZorvFeedbackError.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    auto [standardError, standardOutput] = zorv::fuzz::firstLineAndRest(input);
    for (std::int32_t exitCode : {0, 1}) {
        auto summary =
            zorv::ZorvSuiteCLIBridge::extractSummary(std::string(standardOutput), standardError, "zorvtool", exitCode);
        zorv::fuzz::require(!summary.empty(), "a tool run always has a summary");
    }
    for (long status : {200L, 500L}) {
        try {
            (void)zorv::ZorvFeedbackService::receiptFromReply({status, std::string(input)}, 1, zorv::ZorvLanguage::en);
        } catch (const zorv::ZorvFeedbackError&) {
        }
    }
    return 0;
}
