/*
 * Adapts one tool runner to the platform's runner type, passing tool and arguments on unchanged
 * and repacking the exit status and output.
 */
#include "ZorvKillCore/Services/PlatformToolRunner.hpp"

namespace zorv {

platform::ToolRunner platformToolRunner(SystemToolRunner runTool) {
    // Wrapped in the lambda below, an empty runner would pass for a usable one.
    if (!runTool) {
        return {};
    }
    return [runTool =
                std::move(runTool)](const std::filesystem::path& tool,
                                    const std::vector<std::string>& arguments) -> std::optional<platform::ToolOutput> {
        auto output = runTool(tool, arguments);
        if (!output) {
            return std::nullopt;
        }
        return platform::ToolOutput{output->exitStatus, std::move(output->standardOutput)};
    };
}

} // namespace zorv
