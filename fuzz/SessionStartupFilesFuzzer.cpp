// The session's startup files and systemctl's answers: autostart desktop entries, unit files, the
// unit-file list and `systemctl show` blocks.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/SessionStartupScanner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Scanner = zorv::SessionStartupScanner;
    auto input = zorv::fuzz::text(data, size);
    (void)Scanner::parseDesktopEntry(input);
    (void)Scanner::parseUnitFile(input);
    (void)Scanner::parseSystemctlUnitFiles(input);
    (void)Scanner::parseSystemctlShow(input);
    (void)Scanner::splitCommandLine(input);
    return 0;
}
