// The session's startup files and systemctl's answers: desktop entries, unit files, the unit-file
// list, `systemctl show` blocks and crontabs.
#include "FuzzInput.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/linux/SessionStartupFiles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace desktop = zorv::platform::desktop;
    namespace files = zorv::platform::sessionstartup;
    auto input = zorv::fuzz::text(data, size);
    (void)desktop::parseEntry(input);
    (void)desktop::entryTextValue(input, "Exec");
    (void)desktop::splitCommandLine(input);
    (void)files::parseUnitFile(input);
    (void)files::parseSystemctlUnitFiles(input);
    (void)files::parseSystemctlShow(input);
    (void)files::parseRebootJobs(input, false);
    (void)files::parseRebootJobs(input, true);
    return 0;
}
