// The process table as ps prints it.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"

// Parses the input as a process table and checks each row's rssBytes; zero passes, and no rows
// means no checks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto rows = zorv::ProcessSnapshotService::parsePSOutput(zorv::fuzz::text(data, size));
    for (const auto& row : rows) {
        zorv::fuzz::require(row.rssBytes >= 0, "resident size is never negative");
    }
    return 0;
}
