// A JSON crash report: the first line of the input is the report's file name, the rest its text.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [fileName, content] = zorv::fuzz::firstLineAndRest(zorv::fuzz::text(data, size));
    auto report = zorv::CrashAutopsyService::parseIPSContent(content, "/reports/" + fileName, fileName, zorv::Date{},
                                                             static_cast<std::int64_t>(size), true);
    zorv::fuzz::require(report.fileName == fileName, "the report keeps its file name");
    (void)zorv::CrashAutopsyService::parseIPSTimestamp(content);
    return 0;
}
