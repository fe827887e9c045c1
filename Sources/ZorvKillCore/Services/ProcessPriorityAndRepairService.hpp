#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/ProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/ProcessTreeRelauncher.hpp"
#include "ZorvKillCore/Services/TreeSparing.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace zorv {

// Throttling, restoring the CPU priority of a process tree, and repair: kill an app, move its saved
// window state to the Trash and start it again. Holds no state of its own.
class ProcessPriorityAndRepairService {
public:
    explicit ProcessPriorityAndRepairService(ProcessActionPlatform platform = {});

    // Gives the target (and, with `includeChildren`, its descendants) the nice value, clamped to what
    // the system accepts. A value above 0 is a throttle, any other a restore. With a `sparing`, the
    // descendants it spares keep their priority, and the message names them. With the children, what the
    // tree starts while the act goes on is followed (see `TreePriorityRun`): it takes the value too, or is
    // named and the result marked incomplete.
    KillOperationResult setPriority(std::int32_t niceValue, const ProcessEntry& target,
                                    const std::vector<ProcessEntry>& allProcesses, bool includeChildren,
                                    const TreeSparing* sparing = nullptr) const;

    // Gives the target and its descendants the nice value through the administrator prompt: Linux lets
    // a user lower a priority but not raise it back. Each process goes with the start time it has now
    // (and had in `allProcesses`), so an id handed out anew while the dialog was open is left alone.
    // With a `sparing`, the descendants it spares are left out of the command, and the message names them.
    KillOperationResult setPriorityAsAdministrator(std::int32_t niceValue, const ProcessEntry& target,
                                                   const std::vector<ProcessEntry>& allProcesses,
                                                   const TreeSparing* sparing = nullptr) const;

    // Kills the target's tree through `relauncher` (its own-process and critical rules apply again,
    // and what `guardedRules` protect below the target is spared), clears the app's saved state while
    // it is stopped and starts the app from its bundle path.
    KillOperationResult repairAndRelaunch(const ProcessEntry& target, const std::vector<ProcessEntry>& allProcesses,
                                          const ProcessTreeRelauncher& relauncher, bool protectCritical,
                                          const std::vector<GuardedAppRule>& guardedRules = {}) const;

    // <library>/Saved Application State/<identifier>.savedState for a bundle identifier made only of
    // letters, digits, dots, hyphens and underscores (white space around it is ignored), and never
    // outside that folder. `libraryDirectory` none: "Library" in the home folder.
    static std::optional<std::filesystem::path>
    safeSavedStateURL(std::string_view bundleIdentifier,
                      const std::optional<std::filesystem::path>& libraryDirectory = std::nullopt);

private:
    // Moves the app's saved state, when it has one, to the Trash; whether it did.
    bool moveSavedStateToTrash(const ProcessEntry& target) const;

    ProcessActionPlatform platform_;
};

} // namespace zorv
