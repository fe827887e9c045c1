#pragma once

#include "ZorvKillCore/Models/GuardedAppRule.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv::cli {

// Whether a pass of the tool asks the desktop for its running applications. The tool shows no windows
// and names every process as it names it without a display (its task or executable name), so it
// neither connects to the X server nor reads the desktop entries; a single pass could not tell a hung
// window anyway, which takes two unanswered pings in a row. Only an act whose guard list holds a rule
// that can match by the names the desktop gives (see `desktopNamesFor`) asks for them.
enum class DesktopNames { leftOut, asked };

// The snapshot service a command builds: a new detector and, as `names` says, the desktop's
// running applications or none (and then no window is ever probed).
ProcessSnapshotService toolSnapshotService(DesktopNames names = DesktopNames::leftOut);

// The process actions' facilities for the tool: the real ones, with processes that appear below a tree
// during a tree kill named as `names` says.
ProcessActionPlatform toolActionPlatform(DesktopNames names);

// `asked` when one of `rules` may decide by the app's desktop entry or its name there: a rule that keeps
// no executable, or one whose kept path leads nowhere any more; `leftOut` otherwise, so the guard list
// protects the same with or without them.
DesktopNames desktopNamesFor(const std::vector<GuardedAppRule>& rules);

// Every command samples the same way: a new detector, a new snapshot service and one pass with the
// runaway threshold at 95 %.
ProcessSnapshot takeFreshSnapshot(DesktopNames names = DesktopNames::leftOut);

// The same for a command that shows only the troubled processes: those and the processes below them
// are read in full (without disk figures); the others carry their table figures and count in the total.
ProcessSnapshot takeFreshTroubledSnapshot();

// One pass for acting on the processes a target names: identities, names, owners and critical marks,
// without health or usage figures (see `ProcessSnapshotService::actSnapshot`).
ProcessSnapshot takeActSnapshot(DesktopNames names = DesktopNames::leftOut);

// "zorvkill: could not read the process table: too many open files" for a table that could not be
// read (`errorNumber` as `ProcessSnapshot::readError` gives it); none for 0. A command that meets it
// says so and fails rather than answer as if nothing ran.
std::optional<std::string> unreadTableMessage(int errorNumber);

} // namespace zorv::cli
