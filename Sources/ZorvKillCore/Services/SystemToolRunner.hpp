#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// What a system tool printed, and how it ended.
struct SystemToolOutput {
    std::int32_t exitStatus = 0;
    std::string standardOutput; // as text: ill-formed UTF-8 already replaced
    std::string standardError;

    bool operator==(const SystemToolOutput&) const = default;
};

// Runs a listing tool to its end and returns its output; none when it could not be started. The
// services take one of these so that tests can hand them saved tool output.
using SystemToolRunner =
    std::function<std::optional<SystemToolOutput>(const std::filesystem::path& tool, const std::vector<std::string>&)>;

// Through the process runner: no working folder, no extra environment, the whole standard output,
// no cancellation.
SystemToolRunner makeSystemToolRunner();

// Runs a tool that changes something and returns how it ended; throws, with the reason as the
// error's description, when the tool cannot be started.
using ChangeToolRunner =
    std::function<SystemToolOutput(const std::filesystem::path& tool, const std::vector<std::string>&)>;

// Through the process runner like `makeSystemToolRunner`; a tool that is not an executable file throws
// the runner's "not found" error.
ChangeToolRunner makeChangeToolRunner();

} // namespace zorv
