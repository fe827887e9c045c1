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

// What a process action says when the administrator prompt did not run its command (dismissed, no way
// to ask, could not start, no agent), in the interface language of the moment; none when the command
// ran, and its exit status is the caller's to tell.
std::optional<std::string> adminPromptOutcomeMessage(const platform::AdminCommandResult& outcome);

} // namespace zorv
