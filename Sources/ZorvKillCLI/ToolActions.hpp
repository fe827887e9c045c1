#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"
#include "ZorvKillCore/Models/KillLogEntry.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"

namespace zorv::cli {

// The kill-log line of one attempted action.
KillLogEntry logEntryFor(const ProcessEntry& process, KillAction action, const KillOperationResult& result);

// Tells a running app that the tool changed the shared state, so it reloads.
void postDataChanged();

} // namespace zorv::cli
