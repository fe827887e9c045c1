#pragma once

#include "ZorvPlatform/AdminPrompt.hpp"

#include <optional>
#include <string>

namespace zorv {

// What every administrator action says when the session has no polkit agent to ask for the password,
// in the interface language of the moment.
std::string noAuthenticationAgentMessage();

// What an administrator action says when the user dismissed the authorization dialog.
std::string adminAuthorizationCancelledMessage();

// What an administrator action says when the system refused the authorization or polkit could not be
// asked; pkexec's own (English) words go to the log, never to the screen.
std::string adminPromptRefusedMessage();

// What a process action says when the administrator prompt did not run its command (dismissed, no way
// to ask, could not start, no agent, refused), in the interface language of the moment; none when the
// command ran, and its exit status is the caller's to tell.
std::optional<std::string> adminPromptOutcomeMessage(const platform::AdminCommandResult& outcome);

// The system's own words about a prompt that did not run its command, for the log; empty when it said
// nothing.
std::string adminPromptLogDetail(const platform::AdminCommandResult& outcome);

} // namespace zorv
