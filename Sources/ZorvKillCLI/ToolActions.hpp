#pragma once

#include "ZorvKillCore/Services/ProcessActionBatch.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv::cli {

// Tells a running app that the tool changed the shared state, so it reloads.
void postDataChanged();

// An attempt's message as the tool prints it. The actions word a denied signal for the app, which
// offers its own way to act as administrator; a terminal cannot act on that, so the tool says what
// can be done from here instead.
std::string toolMessage(const ProcessActionAttempt& attempt);

// Why a process was left running because this command's own shell, pipeline or session would go with
// it, as one line.
std::string sparedLine(const SparedHolder& holder);

// The one line that names the targets that had ended on their own before the act reached them; none
// when there were none. One such target keeps its own message.
std::optional<std::string> endedLine(const std::vector<ProcessActionAttempt>& ended);

// Every attempt's `toolMessage`, in order, then the `endedLine`.
std::vector<std::string> toolMessages(const ProcessActionBatchResult& batch);

// Whether an attempt was done in part only, leaving running (or perhaps running) what it meant to end;
// its message names what.
bool leftSomeUnended(const ProcessActionBatchResult& batch);

} // namespace zorv::cli
