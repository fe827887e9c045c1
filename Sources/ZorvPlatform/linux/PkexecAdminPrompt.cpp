/*
 * Runs a command as administrator through a helper program and turns the helper's exit status into
 * an outcome. The command and the helper are checked before the injected runner is called, so
 * neither failure starts a process. Exit code and output are filled in only once the runner has
 * returned.
 */
#include "ZorvPlatform/AdminPrompt.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <exception>
#include <string>
#include <utility>

namespace zorv::platform {

namespace {

// pkexec's status when the user dismissed the authentication dialog.
constexpr std::int32_t pkexecDismissed = 126;
// pkexec's status when it could not get an authorization (no agent to ask, or not allowed).
constexpr std::int32_t pkexecNotAuthorized = 127;

class PkexecAdminPrompt final : public AdminPrompt {
public:
    PkexecAdminPrompt(AdminHelperRunner runner, std::filesystem::path helper)
        : runner_(std::move(runner)), helper_(std::move(helper)) {}

    AdminCommandResult run(const std::vector<std::string>& command) override {
        AdminCommandResult result;
        if (command.empty() || !std::filesystem::path(command.front()).is_absolute()) {
            // pkexec would search PATH for a bare name; only absolute programs are run as root.
            result.outcome = AdminCommandResult::Outcome::failedToStart;
            result.description = "The command to run as administrator must name a program by its full path.";
            return result;
        }
        // Checked on each run rather than at construction, so a helper installed later is found.
        // The description then carries just the helper's path, not a sentence.
        if (!isExecutableFile(helper_)) {
            result.outcome = AdminCommandResult::Outcome::unavailable;
            result.description = helper_.string();
            return result;
        }
        AdminHelperExit exit;
        try {
            exit = runner_(helper_, command);
        } catch (const std::exception& error) {
            result.outcome = AdminCommandResult::Outcome::failedToStart;
            result.description = error.what();
            return result;
        }
        result.exitCode = exit.exitCode;
        result.standardError = std::move(exit.standardError);
        result.standardOutput = std::move(exit.standardOutput);
        if (exit.exitCode == pkexecDismissed) {
            result.outcome = AdminCommandResult::Outcome::dismissed;
        } else if (exit.exitCode == pkexecNotAuthorized) {
            // Status 127 covers two cases that only pkexec's message tells apart. The text is
            // searched in the result because exit.standardError has already been moved from.
            result.outcome = result.standardError.find("No authentication agent found") != std::string::npos
                                 ? AdminCommandResult::Outcome::noAgent
                                 : AdminCommandResult::Outcome::refused;
        } else {
            // Finished does not mean success: a command that exits with 1 also lands here, and the
            // caller must look at exitCode.
            result.outcome = AdminCommandResult::Outcome::finished;
        }
        return result;
    }

private:
    AdminHelperRunner runner_;
    std::filesystem::path helper_;
};

} // namespace

std::shared_ptr<AdminPrompt> makeAdminPrompt(AdminHelperRunner runner, std::filesystem::path helper) {
    // An empty path selects the default helper, looked up once when the prompt is made.
    if (helper.empty()) {
        helper = tools::adminPromptExecutable();
    }
    return std::make_shared<PkexecAdminPrompt>(std::move(runner), std::move(helper));
}

} // namespace zorv::platform
