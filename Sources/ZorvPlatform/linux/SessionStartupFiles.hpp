#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The readers of systemd's files and of systemctl's answers. Each takes text and skips what does
// not fit, so fixtures and the fuzzer drive them.
namespace zorv::platform::sessionstartup {

// What a service unit file says about starting.
struct UnitFile {
    std::optional<std::string> description;
    std::vector<std::string> command; // the first ExecStart, its prefix characters removed
    bool restarts = false;            // Restart= asks systemd to start it again
    bool installable = false;         // [Install] names something that pulls it in

    bool operator==(const UnitFile&) const = default;
};

UnitFile parseUnitFile(std::string_view text);

// `systemctl list-unit-files --no-legend` lines "unit state [preset]": unit → state.
std::map<std::string, std::string> parseSystemctlUnitFiles(std::string_view text);

// `systemctl show --property=Id,MainPID` blocks: unit → main process, for units that run.
std::map<std::string, std::int32_t> parseSystemctlShow(std::string_view text);

} // namespace zorv::platform::sessionstartup
