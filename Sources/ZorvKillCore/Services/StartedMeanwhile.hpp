#pragma once

#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"
#include "ZorvPlatform/ProcessControl.hpp"

#include <cstdint>
#include <optional>
#include <vector>

// What started while a tree act went on, for the acts that reach a tree once from what they saw.
namespace zorv::started_meanwhile {

// The processes that started since `lastBefore` (as `ProcessControl::lastIssuedProcessID` gave it, read
// before the act looked at the tree): empty when no id was given out since, none when that cannot be
// told or read.
std::optional<std::vector<platform::StartedProcess>> since(platform::ProcessControl& control, std::int64_t lastBefore);

// Of `started`, those that may be the tree's although no process of it is their parent (any more): below
// one of the target's ancestors as `tree` lists them, where what a process of the tree started goes once
// that process has ended, and in the target's process group (a child keeps its parent's group unless it
// leaves it), so that a busy machine's other processes there are not taken for the tree's. Below an
// ancestor other than the namespace's first process, which may well start processes of the same group
// itself (a shell script, make, a test runner), only one still bearing the target's task name is taken:
// which ancestor is marked to collect orphans cannot be read, and such an ancestor's own children are
// none of the act's business.
std::vector<platform::StartedProcess> leftBehind(const std::vector<platform::StartedProcess>& started,
                                                 const ProcessTreeIndex& tree, std::int32_t target);

} // namespace zorv::started_meanwhile
