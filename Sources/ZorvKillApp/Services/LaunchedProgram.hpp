#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The one way the app starts another program and leaves it running. Qt 6.4 hands a program started
// detached every descriptor the app holds without close-on-exec and the descriptor limit as it is at
// that moment, and runs no child-process modifier for a detached start; a program started here gets
// neither (see `platform::startDetached`), whichever thread starts it.
namespace zorv::app {

// Starts `program` (a full path, or a bare name looked up on $PATH) with `arguments`, detached from the
// app, in `workingDirectory` when one is given. None when it started (`pid` then gets its process id);
// otherwise why not.
std::optional<std::string> startDetachedLaunch(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::optional<std::filesystem::path>& workingDirectory = {},
                                               std::int32_t* pid = nullptr);

} // namespace zorv::app
