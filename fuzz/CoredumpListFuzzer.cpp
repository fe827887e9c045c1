// The JSON list systemd-coredump's lister prints.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)zorv::CrashAutopsyService::parseCoredumpList(zorv::fuzz::text(data, size));
    return 0;
}
