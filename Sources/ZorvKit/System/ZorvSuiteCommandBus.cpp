/*
 * Moves a command between apps by a tool run, by an envelope file announced to a running target,
 * or by an envelope file followed by a launch. `execute` and `send` build the envelope and choose
 * among these; `startListening` is the other end, where an announcement or the catch-up leads to
 * `consume`, which takes the file and passes on what `accept` lets through. The announcement
 * carries no command itself, so the file has to be written before it is posted. The state lives in
 * one `Core`, set up by the constructor, which background tool runs keep alive and listeners hold
 * weakly.
 */
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"
#include "ZorvKit/Utilities/ZorvWorkPool.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/MainLoop.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/RewrittenFile.hpp"

#include <chrono>
#include <cmath>

namespace zorv {
namespace {

// Used by `send`, whose callers give no time-out; `execute` takes one from its caller.
constexpr double sendTimeoutSeconds = 45;
// The delay counts towards an envelope's age: one stamped 24.8 s before listening begins is about
// 25.15 s old at the catch-up and is refused by the 25 s limit.
constexpr std::chrono::milliseconds catchUpDelay{350};

// The exit codes passed in are chosen by the bus: 2 for a refused process ID, 127 when a
// window-less command finds neither a tool nor a running target, 1 when an envelope could not be
// handed over.
ZorvSuiteCommandResult failure(std::int32_t exitCode, std::string stderr, ZorvSuiteCommandTransport transport,
                               std::string summary) {
    return {false, exitCode, {}, std::move(stderr), std::move(transport), std::move(summary)};
}

// Success here means handed over, not carried out: the 0 is set without any answer from the
// target.
ZorvSuiteCommandResult delivered(ZorvSuiteCommandTransport transport, std::string summary) {
    return {true, 0, {}, {}, std::move(transport), std::move(summary)};
}

} // namespace

// Held by `shared_ptr` apart from the bus so that it can outlive it: a tool run started by `send`
// keeps its own reference and can finish after the bus is destroyed.
struct ZorvSuiteCommandBus::Core {
    std::filesystem::path commandsDirectory;
    std::shared_ptr<ZorvSuiteAppEnvironment> environment;
    // Not owned: the object passed to the constructor must outlive this core, including background
    // runs that still hold it.
    platform::Announcements* announcements;
    ToolRunner runTool;

    // Writing and taking use this bare name together with the folder, while peeking uses the
    // joined path from `fileOf`; both must come from here to meet at the same file.
    static std::string fileNameOf(ZorvSuiteApp app) { return suiteStem(app) + "-cmd.json"; }
    std::filesystem::path fileOf(ZorvSuiteApp app) const { return commandsDirectory / fileNameOf(app); }

    // Peeking and consuming share this test, so they agree on what counts as valid. With a limit
    // of 25, a timestamp 25 s behind or ahead of `now` passes and one 26 s away does not.
    static std::optional<ZorvSuiteCommandEnvelope> accept(const std::string& text, ZorvSuiteApp app, Date now,
                                                          double maxAgeSeconds) {
        auto envelope = ZorvSuiteCommandEnvelope::decode(text);
        // The address inside the envelope decides, not the file name: text stored under this app's
        // name but addressed to another app is refused.
        if (!envelope || envelope->targetApp != app) {
            return std::nullopt;
        }
        // A time ahead of ours counts like one behind: the sender's clock may differ.
        double age = std::chrono::duration<double>(now - envelope->timestamp).count();
        // The negated `<=` also refuses when the limit is NaN, since such a comparison is false;
        // `age > maxAgeSeconds` would let the envelope through. A negative limit refuses
        // everything.
        if (!(std::fabs(age) <= maxAgeSeconds)) {
            return std::nullopt;
        }
        return envelope;
    }

    std::optional<ZorvSuiteCommandEnvelope> consume(ZorvSuiteApp app, Date now, double maxAgeSeconds) const {
        // Read through the one opening of the claimed file that was checked to be ours; a newer
        // envelope written meanwhile waits at the usual name for the next reader.
        auto text = platform::files::takeOwnedRegularFile(commandsDirectory, fileNameOf(app));
        // Also the normal outcome when the announcement and the catch-up both fire for one
        // envelope: the first takes the file and the second finds nothing.
        if (!text) {
            return std::nullopt;
        }
        return accept(*text, app, now, maxAgeSeconds);
    }
};

ZorvSuiteCommandBus::ZorvSuiteCommandBus(std::optional<std::filesystem::path> baseDirectory,
                                         std::shared_ptr<ZorvSuiteAppEnvironment> environment,
                                         platform::Announcements& announcements, ToolRunner runTool)
    : core_(std::make_shared<Core>()) {
    // Only an absent base falls back to the default root; an empty path is used as given and makes
    // the folder the relative path `Commands`.
    core_->commandsDirectory = baseDirectory.value_or(defaultTelemetryRoot()) / "Commands";
    // Has to be settled before the default runner is built below, because that lambda copies this
    // pointer and dereferences it on each run.
    core_->environment = environment ? std::move(environment) : ZorvSuiteAppEnvironment::standard();
    core_->announcements = &announcements;
    if (runTool) {
        core_->runTool = std::move(runTool);
    } else {
        // Captures the environment rather than `core_`: a function stored inside the core that
        // held a shared reference to it would form a cycle and never let it be freed.
        core_->runTool = [environment = core_->environment](const ZorvSuiteCommandEnvelope& envelope,
                                                            const std::vector<std::string>& extraSearchDirectories,
                                                            double timeoutSeconds) {
            return ZorvSuiteCLIBridge::runCLI(envelope, extraSearchDirectories, timeoutSeconds, *environment);
        };
    }
}

ZorvSuiteCommandBus& ZorvSuiteCommandBus::shared() {
    static ZorvSuiteCommandBus bus;
    return bus;
}

std::filesystem::path ZorvSuiteCommandBus::defaultTelemetryRoot() {
    return platform::paths::applicationSupport() / "Vantorel" / "SuiteTelemetry";
}

// Built from the receiving app, so sender and listener must both pass the target here, not the
// source.
std::string ZorvSuiteCommandBus::notificationName(ZorvSuiteApp app) {
    return "com.vantorel.suite.command." + suiteStem(app);
}

const std::filesystem::path& ZorvSuiteCommandBus::commandsDirectory() const {
    return core_->commandsDirectory;
}

std::filesystem::path ZorvSuiteCommandBus::pendingCommandFile(ZorvSuiteApp app) const {
    return core_->fileOf(app);
}

bool ZorvSuiteCommandBus::enqueue(const ZorvSuiteCommandEnvelope& envelope) const {
    // Encoding comes first, so an envelope that cannot become text leaves an already pending file
    // untouched.
    auto text = envelope.encoded();
    if (!text) {
        return false;
    }
    // Written through the one opening of the commands folder that was checked to be ours alone.
    return !platform::files::rewriteInPrivateFolder(core_->commandsDirectory, Core::fileNameOf(envelope.targetApp),
                                                    *text, std::nullopt, platform::files::Durability::synced)
                .error;
}

std::optional<ZorvSuiteCommandEnvelope> ZorvSuiteCommandBus::peekPendingCommand(ZorvSuiteApp app, Date now,
                                                                                double maxAgeSeconds) const {
    // The answer is a snapshot: the file may be replaced or taken by another reader before the
    // caller acts on it.
    auto text = platform::files::readOwnedRegularFile(core_->fileOf(app));
    if (!text) {
        return std::nullopt;
    }
    return Core::accept(*text, app, now, maxAgeSeconds);
}

std::optional<ZorvSuiteCommandEnvelope> ZorvSuiteCommandBus::consumePendingCommand(ZorvSuiteApp app, Date now,
                                                                                   double maxAgeSeconds) const {
    return core_->consume(app, now, maxAgeSeconds);
}

namespace {

ZorvSuiteCommandEnvelope makeEnvelope(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to,
                                      std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                                      std::optional<std::string> payload) {
    // Whole seconds, as the file carries them, so the receiver reads back exactly this envelope.
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // The values follow the field order of the struct. `from` and `to` share a type, as do the
    // name and the payload, so reordering fields there would swap them here without a compile
    // error. Rounding down also makes an envelope look up to a second older: one sent at
    // 12:00:00.9 is stamped 12:00:00 and goes stale just after 12:00:25.
    return {ZorvUUID::random(), now, from, to, kind, targetPID, std::move(targetName), std::move(payload)};
}

// Only an `openUI` command brings its target to the front, and only when the sender asks.
bool comesToFront(ZorvSuiteCommandKind kind, bool bringToFront) {
    return bringToFront && executionStyle(kind) == ZorvSuiteCommandExecutionStyle::openUI;
}

} // namespace

// Window-less kinds try the tool first, even when the target is running, and fall back to the
// announced envelope. Other kinds never use the tool: they go to the running target, or launch it
// when the caller allows.
ZorvSuiteCommandResult
ZorvSuiteCommandBus::execute(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to,
                             std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                             std::optional<std::string> payload, bool launchIfNeeded, bool bringToFront,
                             const std::vector<std::string>& extraCLISearchDirectories, double timeoutSeconds) const {
    // On POSIX systems 0 and negative numbers address process groups and 1 is the init process, so
    // none of them names an ordinary target. An absent ID passes, and 2 is the lowest one
    // accepted.
    if (targetPID && *targetPID <= 1) {
        return failure(2, "Invalid target PID.", ZorvSuiteCommandTransport::unavailable(),
                       zorvText("Invalid target process ID.", "Geçersiz hedef süreç kimliği."));
    }
    const auto envelope = makeEnvelope(kind, from, to, targetPID, std::move(targetName), std::move(payload));
    const std::string app(rawValue(to));
    const std::string kindName(rawValue(kind));
    auto& environment = *core_->environment;

    if (isHeadlessFeature(kind)) {
        // Any result ends the delivery, even that of a failed run; sending the envelope as well
        // could carry the command out twice. Only none, meaning no run took place, leads on to the
        // envelope.
        if (auto result = core_->runTool(envelope, extraCLISearchDirectories, timeoutSeconds)) {
            return *result;
        }
        if (!environment.isRunning(to)) {
            // A window-less command never launches its target.
            return failure(127, app + " CLI is unavailable and " + app + " is not running.",
                           ZorvSuiteCommandTransport::unavailable(),
                           zorvText(app + " CLI not found and app is not running in background.",
                                    app + " CLI bulunamadı ve arka planda çalışmıyor."));
        }
        if (!enqueue(envelope)) {
            return failure(
                1, "Failed to enqueue silent IPC command.", ZorvSuiteCommandTransport::liveDaemonSilentIPC(),
                zorvText("Failed to send command to " + app + ".", app + " uygulamasına komut gönderilemedi."));
        }
        // Posted after the write has succeeded, since the listener answers by reading the file at
        // once.
        core_->announcements->post(notificationName(to));
        return delivered(ZorvSuiteCommandTransport::liveDaemonSilentIPC(),
                         zorvText("Sent " + kindName + " silently to running " + app + ".",
                                  app + " arka plan işlemine sessizce iletildi."));
    }

    const bool front = comesToFront(kind, bringToFront);
    const auto dispatched = zorvText("Dispatched " + kindName + " to " + app + ".", app + " uygulamasına iletildi.");
    if (environment.isRunning(to)) {
        if (enqueue(envelope)) {
            core_->announcements->post(notificationName(to));
            if (front) {
                environment.launch(to); // activates the running instance
            }
            return delivered(ZorvSuiteCommandTransport::liveDaemonSilentIPC(), dispatched);
        }
    } else if (launchIfNeeded && environment.isInstalled(to) && enqueue(envelope)) {
        // No announcement: the launched app finds the envelope when it starts listening.
        if (auto location = environment.installedURL(to);
            location && environment.openApplication(to, *location, front)) {
            return delivered(ZorvSuiteCommandTransport::guiLaunch(), dispatched);
        }
    }
    return failure(1, app + " is not installed or unavailable.", ZorvSuiteCommandTransport::unavailable(),
                   zorvText(app + " is not installed.", app + " kurulu değil."));
}

// Follows the same order as `execute`, but reduces the outcome to whether the handover worked, so
// a tool that later fails still counts as true.
bool ZorvSuiteCommandBus::send(ZorvSuiteCommandKind kind, ZorvSuiteApp from, ZorvSuiteApp to,
                               std::optional<std::int32_t> targetPID, std::optional<std::string> targetName,
                               std::optional<std::string> payload, bool launchIfNeeded, bool bringToFront) const {
    if (targetPID && *targetPID <= 1) {
        return false;
    }
    const auto envelope = makeEnvelope(kind, from, to, targetPID, std::move(targetName), std::move(payload));
    auto& environment = *core_->environment;

    if (isHeadlessFeature(kind)) {
        // The tool is looked up beforehand because the result of the background run is dropped,
        // leaving no later chance to fall back to the envelope. The lookup asks the bridge and the
        // environment, not `runTool`, so a custom runner is reached only when both find something.
        if (ZorvSuiteCLIBridge::invocation(envelope) && environment.cliExecutableURL(to, {})) {
            // The core stays alive with the run, on the kit's shared pool; its result is not awaited.
            return ZorvWorkPool::shared().run(
                [core = core_, envelope] { core->runTool(envelope, {}, sendTimeoutSeconds); });
        }
        // The running check comes first, so no file is written for a window-less command that
        // nobody is there to read.
        if (environment.isRunning(to) && enqueue(envelope)) {
            core_->announcements->post(notificationName(to));
            return true;
        }
        return false;
    }

    const bool front = comesToFront(kind, bringToFront);
    if (environment.isRunning(to)) {
        if (!enqueue(envelope)) {
            return false;
        }
        core_->announcements->post(notificationName(to));
        if (front) {
            environment.launch(to);
        }
        return true;
    }
    // The write stands last in the condition, so a forbidden launch or a target that is not
    // installed leaves no file behind. It still precedes the launch below, which relies on the
    // file being there.
    if (!launchIfNeeded || !environment.isInstalled(to) || !enqueue(envelope)) {
        return false;
    }
    // The launched app has to reach its catch-up within 25 s of the envelope's timestamp, or it
    // will refuse the command as stale.
    auto location = environment.installedURL(to);
    return location && environment.openApplication(to, *location, front);
}

std::unique_ptr<ZorvSuiteCommandBus::Observation> ZorvSuiteCommandBus::startListening(ZorvSuiteApp app,
                                                                                      CommandHandler handler) const {
    // A weak reference lets callbacks still waiting in the main loop find the bus gone and do
    // nothing, instead of prolonging its life.
    std::weak_ptr<Core> weakCore = core_;
    // Copied into both the observation and the catch-up, so state that `handler` holds by value is
    // not shared between the two.
    auto consumeAndHandle = [weakCore, app, handler = std::move(handler)] {
        auto core = weakCore.lock();
        if (!core) {
            return; // the bus is gone
        }
        // The clock is read when the callback runs, so time spent waiting in the main loop adds to
        // the envelope's age.
        if (auto envelope = core->consume(app, std::chrono::system_clock::now(), listenerMaxAgeSeconds)) {
            handler(*envelope);
        }
    };
    // Observing starts before the catch-up is scheduled, so an envelope written between the two
    // steps is still noticed. The announcement's strings are ignored, as the command is in the
    // file.
    auto observation = core_->announcements->observe(
        notificationName(app), [consumeAndHandle](const std::string&, const std::string&) {
            platform::mainloop::schedule(std::chrono::milliseconds(0), consumeAndHandle);
        });
    // Catches an envelope written before listening began, such as the one of the launch that started us.
    platform::mainloop::schedule(catchUpDelay, consumeAndHandle);
    return observation;
}

std::unique_ptr<ZorvSuiteCommandBus::Observation>
ZorvSuiteCommandBus::observeDataChanged(ZorvSuiteApp app, std::function<void()> handler) const {
    // Needs no reference to the core, because nothing is read from disk: the announcement is the
    // whole message.
    return core_->announcements->observe(ZorvSuiteCLIBridge::dataChangedNotificationName(app),
                                         [handler = std::move(handler)](const std::string&, const std::string&) {
                                             // Each announcement schedules its own call and
                                             // nothing merges them, so `handler` must cope with
                                             // several in a row.
                                             platform::mainloop::schedule(std::chrono::milliseconds(0), handler);
                                         });
}

} // namespace zorv
