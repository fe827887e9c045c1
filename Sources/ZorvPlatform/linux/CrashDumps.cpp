#include "ZorvPlatform/CrashDumps.hpp"

#include "ZorvPlatform/ChildProcess.hpp"

namespace zorv::platform::crashdumps {

std::optional<std::string> listRecords(const std::filesystem::path& lister, const ToolRunner& runTool) {
    if (!runTool || !hasExecutePermission(lister)) {
        return std::nullopt;
    }
    auto output = runTool(lister, {"--json=short", "--no-pager", "list"});
    // coredumpctl ends with status 1 and no output when it has no records.
    if (!output || output->exitStatus != 0) {
        return std::nullopt;
    }
    return std::move(output->standardOutput);
}

} // namespace zorv::platform::crashdumps
