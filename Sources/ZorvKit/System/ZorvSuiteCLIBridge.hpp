#pragma once

#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/System/ZorvSuiteCLIInvocation.hpp"
#include "ZorvKit/System/ZorvSuiteCommandEnvelope.hpp"
#include "ZorvKit/System/ZorvSuiteCommandResult.hpp"
#include "ZorvPlatform/Announcements.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// Delivers window-less suite commands by running the target app's command-line tool, and names the
// suite's data-changed announcement. Stateless: every operation is static, and every outcome is a
// result (or none), never an error.
class ZorvSuiteCLIBridge {
public:
    // How long a tool that ignored the termination request at its time-out gets before it is killed
    // with everything it started.
    static constexpr std::chrono::seconds killGracePeriod{3};

    // The tool and arguments for the envelope, by its kind alone; none for kinds that reach their app
    // only by envelope, or when the envelope lacks what the kind needs. Payload and target name are
    // trimmed first, and a text empty after trimming counts as absent.
    static std::optional<ZorvSuiteCLIInvocation> invocation(const ZorvSuiteCommandEnvelope& envelope);

    // Runs the tool for the envelope with the time-out (at least 1 s). None when the kind has no
    // invocation or the tool is not found, or is not a trusted program (platform::isTrustedProgram);
    // otherwise the run's result, failures included.
    static std::optional<ZorvSuiteCommandResult>
    runCLI(const ZorvSuiteCommandEnvelope& envelope, const std::vector<std::string>& extraSearchDirectories,
           double timeoutSeconds, const ZorvSuiteAppEnvironment& environment = *ZorvSuiteAppEnvironment::standard());

    // Runs the app's tool with the given arguments; a missing or untrusted tool is a result with exit
    // code 127.
    static ZorvSuiteCommandResult
    runRawCLI(ZorvSuiteApp app, const std::vector<std::string>& arguments,
              const std::vector<std::string>& extraSearchDirectories, double timeoutSeconds,
              const ZorvSuiteAppEnvironment& environment = *ZorvSuiteAppEnvironment::standard());

    // One line for the user from what a tool printed: the JSON object's "summary", "message" or
    // "error", a count for a JSON array, else the first non-blank line (standard error for a failed
    // run that wrote some), else a line naming the tool and its exit.
    static std::string extractSummary(const std::string& stdout, const std::string& stderr,
                                      const std::string& binaryName, std::int32_t exitCode);

    // "com.vantorel.suite.datachanged." + the app's stem.
    static std::string dataChangedNotificationName(ZorvSuiteApp app);

    // Announces that the app's data changed, so a running instance reloads.
    static void postDataChanged(ZorvSuiteApp app,
                                platform::Announcements& announcements = platform::Announcements::system());

private:
    static ZorvSuiteCommandResult runExecutable(const std::filesystem::path& executable,
                                                const std::vector<std::string>& arguments, double timeoutSeconds);
};

} // namespace zorv
