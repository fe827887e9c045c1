#pragma once

#include <string>

namespace zorv {

// What every administrator action says when the session has no polkit agent to ask for the password,
// in the interface language of the moment.
std::string noAuthenticationAgentMessage();

} // namespace zorv
