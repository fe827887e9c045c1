/*
 * Builds the two callables through which services run external tools. Both run the tool through
 * the process runner with the same options and repack its exit code and texts as SystemToolOutput.
 * They differ in failure: the listing runner turns any exception into an empty optional, while the
 * change runner lets it reach its caller.
 */
#include "ZorvKillCore/Services/SystemToolRunner.hpp"
#include "ZorvPlatform/ChildProcess.hpp"

#include "ZorvKit/System/ZorvProcessRunner.hpp"

namespace zorv {

SystemToolRunner makeSystemToolRunner() {
    return [](const std::filesystem::path& tool,
              const std::vector<std::string>& arguments) -> std::optional<SystemToolOutput> {
        try {
            auto result = ZorvProcessRunner::run(tool, arguments, std::nullopt, std::nullopt, true);
            return SystemToolOutput{result.exitCode, result.stdoutString(), result.stderrString()};
        } catch (...) {
            // A tool that cannot be started lists nothing; the callers treat that like an empty listing.
            return std::nullopt;
        }
    };
}

ChangeToolRunner makeChangeToolRunner() {
    return [](const std::filesystem::path& tool, const std::vector<std::string>& arguments) {
        // Checked first so that a file without execute permission is reported as not found, under
        // its own path, before a run is attempted.
        if (!platform::hasExecutePermission(tool)) {
            throw ZorvProcessError::binaryNotFound(tool.string());
        }
        auto result = ZorvProcessRunner::run(tool, arguments, std::nullopt, std::nullopt, true);
        return SystemToolOutput{result.exitCode, result.stdoutString(), result.stderrString()};
    };
}

} // namespace zorv
