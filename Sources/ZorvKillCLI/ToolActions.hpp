#pragma once

#include "ZorvKillCore/Services/ProcessActionBatch.hpp"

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

// Every attempt's `toolMessage`, in order.
std::vector<std::string> toolMessages(const ProcessActionBatchResult& batch);

} // namespace zorv::cli
