#pragma once

#include <string>

// Facts about the running program's own process.
namespace zorv::platform::ownProcess {

// The process name as the system lists it (the kernel's short command name); empty when unknown.
std::string name();

} // namespace zorv::platform::ownProcess
