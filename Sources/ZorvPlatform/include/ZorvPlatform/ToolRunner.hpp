#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv::platform {

// What a listing tool printed on its standard output, and how it ended.
struct ToolOutput {
    std::int32_t exitStatus = 0;
    std::string standardOutput;

    bool operator==(const ToolOutput&) const = default;
};

// Runs a listing tool to its end; none when it could not be started. The readers of tool output take
// one from their caller, so tests hand them saved output and the caller decides how tools are run.
using ToolRunner =
    std::function<std::optional<ToolOutput>(const std::filesystem::path& tool, const std::vector<std::string>&)>;

} // namespace zorv::platform
