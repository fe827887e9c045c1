#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <optional>
#include <string>

namespace zorv {

// One app on the user's guard list; actions on a process it matches are refused.
struct GuardedAppRule {
    ZorvUUID id;
    std::string displayName;
    std::optional<std::string> bundleIdentifier;
    std::string executableName;
    // The guarded program's executable: its full path as the kernel names it, or a bare file name. Rules
    // made before it was kept have none.
    std::optional<std::string> executablePath = std::nullopt;
    // For a script run by an interpreter (`executablePath`), the script as the process named it: its full
    // path, or the module a `python -m` runs. None for any other program.
    std::optional<std::string> scriptPath = std::nullopt;

    // A rule that keeps an executable matches by it alone, wherever and however the process runs (with
    // or without a display, under any task name): a path matches when the process runs that very file
    // (the same device and inode, whatever path leads to it), a bare file name its executable's file
    // name; a rule for a script also needs the process to run that script. A path that leads nowhere
    // any more (a program run from a per-launch folder, since moved) cannot decide: the rule then
    // protects by its names, its desktop entry and the file name it kept, never by nothing. Only a
    // process whose executable cannot be read (another user's) is matched by names instead. A rule
    // without one matches by names: the same bundle identifier (ignoring case) when the rule names one,
    // else the rule's executable name equal (ignoring case) to the process's name, its task name or its
    // executable's file name.
    bool matches(const ProcessEntry& process) const;

    bool operator==(const GuardedAppRule&) const = default;
};

// Whether the process runs the very file at `path`: the same device and inode, whatever path leads to it
// (a link, a bind mount, a hard link), and not another file mounted over that path in another view of
// the mounts. Where either side cannot be read (an entry not read from the system, with no start time;
// a process gone meanwhile) the listed executable path is compared. Never for a process whose
// executable could not be read.
bool runsExecutableFile(const ProcessEntry& process, const std::string& path);

// The matching rule shared by guard rules and auto-freeze rules.
bool appRuleMatches(const std::optional<std::string>& ruleBundleIdentifier, std::string_view ruleExecutableName,
                    const std::optional<std::string>& bundleIdentifier, std::string_view name);

void to_json(json::Json& out, const GuardedAppRule& rule);
void from_json(const json::Json& in, GuardedAppRule& rule); // throws json::JsonReadError

} // namespace zorv
