#pragma once

#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvSuiteAppEnvironment.hpp"
#include "ZorvKit/System/ZorvSuiteCommandEnvelope.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"
#include "ZorvKit/System/ZorvSuiteCommandResult.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvPlatform/Announcements.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// Carries commands between the suite's apps by the best road open at the moment: the target's
// command-line tool (window-less commands), an envelope file announced to the running target, or an
// envelope plus a launch of the target. The receiving side listens for its announcement and
// consumes its pending envelope.
//
// Pending commands are one file per target, the target's stem + "-cmd.json", in "Commands" under the
// suite's telemetry root. Both folders are private to the user (0700), and an envelope is read only
// from a regular file this user owns, never through a symbolic link. The bus keeps no mutable state.
class ZorvSuiteCommandBus {
public:
    // Runs the target's tool for an envelope (extra tool folders, time-out in seconds); none when the
    // kind has no tool invocation or the tool is not found.
    using ToolRunner = std::function<std::optional<ZorvSuiteCommandResult>(const ZorvSuiteCommandEnvelope&,
                                                                           const std::vector<std::string>&, double)>;
    using Observation = platform::Announcements::Observation;
    using CommandHandler = std::function<void(const ZorvSuiteCommandEnvelope&)>;

    // The oldest a pending command may be for a listener to act on it.
    static constexpr double listenerMaxAgeSeconds = 25;

    // `baseDirectory` is the telemetry root (the bus uses its "Commands" folder); without one the
    // default root. The other arguments default to the running program's own: the standard app
    // environment, the session-bus announcements and the command-line bridge.
    explicit ZorvSuiteCommandBus(std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                                 std::shared_ptr<ZorvSuiteAppEnvironment> environment = nullptr,
                                 platform::Announcements& announcements = platform::Announcements::system(),
                                 ToolRunner runTool = nullptr);

    // The process-wide bus with the default folder, made on first use.
    static ZorvSuiteCommandBus& shared();

    // Application Support/"Vantorel"/"SuiteTelemetry".
    static std::filesystem::path defaultTelemetryRoot();

    // "com.vantorel.suite.command." + the app's stem.
    static std::string notificationName(ZorvSuiteApp app);

    const std::filesystem::path& commandsDirectory() const;
    std::filesystem::path pendingCommandFile(ZorvSuiteApp app) const;

    // Writes the envelope as its target's pending command, replacing any still pending. False on any
    // failure (folder, encoding, write).
    bool enqueue(const ZorvSuiteCommandEnvelope& envelope) const;

    // The app's pending envelope when it is readable, addressed to the app and fresh (its time at most
    // `maxAgeSeconds` from `now`, either way). The file stays.
    std::optional<ZorvSuiteCommandEnvelope> peekPendingCommand(ZorvSuiteApp app, Date now, double maxAgeSeconds) const;

    // The same, taking the file away: a readable file is first moved to a private name (so an
    // envelope written meanwhile stays for the next reader) and removed whatever it held; an
    // unreadable or foreign-owned file is left alone.
    std::optional<ZorvSuiteCommandEnvelope> consumePendingCommand(ZorvSuiteApp app, Date now,
                                                                  double maxAgeSeconds) const;

    // Delivers the command and tells how; never fails with an error. Blocks while a tool runs.
    ZorvSuiteCommandResult execute(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to,
                                   std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                                   std::optional<std::string> payload, bool launchIfNeeded, bool bringToFront,
                                   const std::vector<std::string>& extraCLISearchDirectories,
                                   double timeoutSeconds) const;

    // The same roads without waiting: true when the command was handed over (tool run started in the
    // background, envelope announced, or launch started).
    bool send(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to, std::optional<std::int32_t> targetPID,
              std::optional<std::string> targetName, std::optional<std::string> payload, bool launchIfNeeded,
              bool bringToFront) const;

    // Receives the commands addressed to `app`: on each announcement, and once 0.35 s from now for an
    // envelope written before listening began, the pending envelope is consumed (at most 25 s old)
    // and handed to `handler` on the main loop. Call on the main thread; listening lasts while the
    // returned observation lives (none without a session bus, when only the catch-up runs).
    std::unique_ptr<Observation> startListening(ZorvSuiteApp app, CommandHandler handler) const;

    // Calls `handler` on the main loop whenever the app's data-changed announcement arrives.
    std::unique_ptr<Observation> observeDataChanged(ZorvSuiteApp app, std::function<void()> handler) const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
};

} // namespace zorv
