#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Running one command with administrator rights after the system has asked the user for them.
namespace zorv::platform {

struct AdminCommandResult {
    enum class Outcome {
        finished,      // the command ran; `exitCode` and `standardError` say how it went
        dismissed,     // the user dismissed the authorization dialog
        unavailable,   // this system has no way to ask; `description` names what is missing
        failedToStart, // the prompt could not be started; `description` is the reason
        noAgent,       // no authentication agent runs in the session, so nothing could ask the user
        refused,       // the system gave no authorization (not allowed, or polkit did not answer); the
                       // command did not run, and `standardError` holds the prompt's own words
    };

    Outcome outcome = Outcome::finished;
    std::int32_t exitCode = 0;
    std::string standardError;
    std::string description;
    std::string standardOutput{}; // what the command printed, when it ran

    bool operator==(const AdminCommandResult&) const = default;
};

class AdminPrompt {
public:
    virtual ~AdminPrompt() = default;

    // Runs `command` (an absolute program path, then its arguments; never a shell text) as
    // administrator. Blocks for as long as the authorization dialog is open and the command runs.
    virtual AdminCommandResult run(const std::vector<std::string>& command) = 0;
};

// How the prompt starts its helper: program, arguments; returns the exit status, standard error and output,
// or throws with the reason when the program cannot be started. The programs pass their own child
// runner here so every external command goes the same way.
struct AdminHelperExit {
    std::int32_t exitCode = 0;
    std::string standardError;
    std::string standardOutput{}; // left out by helpers whose output nobody reads
};
using AdminHelperRunner =
    std::function<AdminHelperExit(const std::filesystem::path& program, const std::vector<std::string>& arguments)>;

// polkit's pkexec at `helper` (empty: the system's, tools::adminPromptExecutable()) with the command
// as its argument vector. pkexec exits with 126 when the user dismisses its dialog, and with 127 and its
// "No authentication agent found" when the session has no polkit agent to show one; any other 127 is
// its refusal (not authorized, or no polkit service to ask).
std::shared_ptr<AdminPrompt> makeAdminPrompt(AdminHelperRunner runner, std::filesystem::path helper = {});

} // namespace zorv::platform
