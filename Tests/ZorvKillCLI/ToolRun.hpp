#pragma once

#include "ZorvKit/System/ZorvProcessRunner.hpp"

#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorv::testing {

// Runs the built zorvkill program with the test's isolated HOME and XDG folders.
inline ZorvProcessResult runTool(const std::vector<std::string>& arguments) {
    return ZorvProcessRunner::run(ZORVKILL_BINARY, arguments, std::nullopt, std::nullopt, true);
}

// Runs `script` with sh as the first process of a process namespace of its own, with its own /proc (so
// in a mount namespace of its own too), and `arguments` as $1 and on; everything left in there ends
// with the script. None where no such namespace can be made (it takes an administrator).
inline std::optional<ZorvProcessResult> inPrivateProcessNamespace(const std::string& script,
                                                                  const std::vector<std::string>& arguments) {
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    const std::vector<std::string> probe = {"-p", "-f", "--mount-proc", "/bin/true"};
    if (ZorvProcessRunner::run("/usr/bin/unshare", probe, std::nullopt, std::nullopt, true).exitCode != 0) {
        return std::nullopt;
    }
    std::vector<std::string> all = {"-p", "-f", "--mount-proc", "/bin/sh", "-c", script, "sh"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return ZorvProcessRunner::run("/usr/bin/unshare", all, std::nullopt, std::nullopt, true);
}

} // namespace zorv::testing
