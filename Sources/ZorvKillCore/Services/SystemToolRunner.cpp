#include "ZorvKillCore/Services/SystemToolRunner.hpp"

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
        if (!isExecutableFile(tool)) {
            throw ZorvProcessError::binaryNotFound(tool.string());
        }
        auto result = ZorvProcessRunner::run(tool, arguments, std::nullopt, std::nullopt, true);
        return SystemToolOutput{result.exitCode, result.stdoutString(), result.stderrString()};
    };
}

bool isExecutableFile(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return false;
    }
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

} // namespace zorv
