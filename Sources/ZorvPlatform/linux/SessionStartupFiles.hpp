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

// One "@reboot" line of a crontab: the user it runs as (empty in a user's own crontab, which has no
// user column), its command split at blanks, and its line number counted from 1.
struct RebootJob {
    std::string user;
    std::vector<std::string> command;
    int line = 0;

    bool operator==(const RebootJob&) const = default;
};

// The "@reboot" lines of a crontab; `withUserColumn` for the machine's crontabs, whose lines name the
// user before the command. Comments, other schedules and lines without a command are skipped.
std::vector<RebootJob> parseRebootJobs(std::string_view text, bool withUserColumn);

} // namespace zorv::platform::sessionstartup
