/*
 * Checks the command bus that carries an envelope from one app to another by tool, by file and
 * announcement, or by starting the target. A BusRig joins a real temporary folder with fakes for
 * the environment, announcements and tool runner, so a test can set what is running or installed
 * and then read which road was taken. When the file cannot be written, nothing is announced; when
 * it can, the receiving side picks it up on the main loop. Tests of execute and send come first,
 * then those of the files themselves, and finally listeners and their lifetime.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Support/MainLoopSpinning.hpp"
#include "ZorvKit/Support/RecordingAnnouncements.hpp"
#include "ZorvKit/Support/SuiteDoubles.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zorv;
using zorv::testing::FakeSuiteAppEnvironment;
using zorv::testing::RecordingAnnouncements;
using zorv::testing::spinMainLoopFor;
using zorv::testing::spinMainLoopUntil;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

using Kind = ZorvSuiteCommandKind;
using App = ZorvSuiteApp;
using Transport = ZorvSuiteCommandTransport;
using namespace std::chrono_literals;

// A bus over a temporary telemetry root with a fake environment, announcements and tool runner.
struct BusRig {
    // Declared ahead of bus, which takes this path and the fakes. The runner's lambda uses members
    // of the rig, so the bus stands last and is destroyed first.
    TemporaryFolder root;
    std::shared_ptr<FakeSuiteAppEnvironment> environment = std::make_shared<FakeSuiteAppEnvironment>();
    RecordingAnnouncements announcements;
    // While this is unset, the runner answers as if the target had no tool, and execute goes on to
    // the next road.
    std::optional<ZorvSuiteCommandResult> toolResult; // what the tool runner answers
    std::mutex mutex;                                 // guards the tool calls, made on any thread
    std::vector<std::tuple<ZorvSuiteCommandEnvelope, std::vector<std::string>, double>> toolCalls;
    ZorvSuiteCommandBus bus{
        root.path(), environment, announcements,
        [this](const ZorvSuiteCommandEnvelope& envelope, const std::vector<std::string>& extra, double timeout) {
            std::lock_guard lock(mutex);
            toolCalls.emplace_back(envelope, extra, timeout);
            return toolResult;
        }};

    std::filesystem::path file(App app) const { return bus.pendingCommandFile(app); }
    // Takes the lock because send makes its tool call on another thread while the test polls this
    // count.
    size_t toolCallCount() {
        std::lock_guard lock(mutex);
        return toolCalls.size();
    }
    // Makes every enqueue fail: a plain file stands where the commands folder belongs.
    void breakCommandsFolder() {
        // The folder has to go before a file can take its name. Nothing can be created below a
        // plain file, and that holds even for root, unlike withdrawn write rights.
        std::filesystem::remove_all(bus.commandsDirectory());
        writeFile(bus.commandsDirectory(), "not a folder");
    }
};

// Whole seconds keep the ages in the freshness cases exact and leave no fraction to differ after
// writing and reading back. Process, name and payload stay empty.
ZorvSuiteCommandEnvelope envelopeFor(App target, Date timestamp, Kind kind = Kind::killOpenCrosshair) {
    return {ZorvUUID::random(),
            std::chrono::floor<std::chrono::seconds>(timestamp),
            App::zorvRAM,
            target,
            kind,
            std::nullopt,
            std::nullopt,
            std::nullopt};
}

Date now() {
    return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

} // namespace

TEST(ZorvSuiteCommandBus, ExecuteDecisionTable) {
    struct Case {
        const char* what;
        Kind kind;
        App target;
        std::optional<std::int32_t> pid;
        bool running, installed, launchIfNeeded, bringToFront;
        bool toolAnswers = false;
        bool brokenFolder = false;
        bool openSucceeds = true;
        // Expected:
        ZorvSuiteCommandResult result;
        bool envelopeWritten = false;
        bool announced = false;
        bool activated = false;
        // Empty means that no program is started; otherwise the value is the activate flag the
        // start must carry.
        std::optional<bool> openedWithActivation = std::nullopt;
    };
    // A failed run on purpose: its exit code 4 must come back as it is, with no second attempt by
    // envelope although the target is running.
    const ZorvSuiteCommandResult toolRan{false, 4, "{\"error\":\"busy\"}", "", Transport::cli("zorvram-cli"), "busy"};
    // Shared by four causes: the envelope cannot be written, launching is not allowed, the app is
    // not installed, or its program does not start.
    const ZorvSuiteCommandResult unreachableMail{false,
                                                 1,
                                                 "",
                                                 "ZorvMail is not installed or unavailable.",
                                                 Transport::unavailable(),
                                                 "ZorvMail is not installed."};
    // The cases follow the order of decisions. A process number of 1 or less is refused before
    // anything else. A headless kind asks the tool, then uses an envelope if the target is
    // running, and does not launch. Other kinds use an envelope and announcement for a running
    // target, or write the envelope and start an installed one when launching is allowed. Overlay
    // kinds stay in the background even when bringing to the front is asked for. A failed start
    // leaves its envelope behind.
    const std::vector<Case> cases{
        {"process 1",
         Kind::ramSmartOffload,
         App::zorvRAM,
         1,
         true,
         true,
         true,
         true,
         true,
         false,
         true,
         {false, 2, "", "Invalid target PID.", Transport::unavailable(), "Invalid target process ID."}},
        {"process 0",
         Kind::mailCompose,
         App::zorvMail,
         0,
         true,
         true,
         true,
         true,
         false,
         false,
         true,
         {false, 2, "", "Invalid target PID.", Transport::unavailable(), "Invalid target process ID."}},
        {"negative process",
         Kind::mailCompose,
         App::zorvMail,
         -7,
         true,
         true,
         true,
         true,
         false,
         false,
         true,
         {false, 2, "", "Invalid target PID.", Transport::unavailable(), "Invalid target process ID."}},
        {"headless, the tool ran", Kind::ramFreezePID, App::zorvRAM, 4242, true, true, true, true, true, false, true,
         toolRan},
        {"headless, no tool, target running",
         Kind::musicNextTrack,
         App::zorvMusic,
         std::nullopt,
         true,
         false,
         false,
         false,
         false,
         false,
         true,
         {true, 0, "", "", Transport::liveDaemonSilentIPC(), "Sent musicNextTrack silently to running ZorvMusic."},
         true,
         true},
        {"headless, no tool, running, envelope not written",
         Kind::musicNextTrack,
         App::zorvMusic,
         std::nullopt,
         true,
         false,
         false,
         false,
         false,
         true,
         true,
         {false, 1, "", "Failed to enqueue silent IPC command.", Transport::liveDaemonSilentIPC(),
          "Failed to send command to ZorvMusic."}},
        {"headless, no tool, not running, never launched",
         Kind::musicNextTrack,
         App::zorvMusic,
         std::nullopt,
         false,
         true,
         true,
         true,
         false,
         false,
         true,
         {false, 127, "", "ZorvMusic CLI is unavailable and ZorvMusic is not running.", Transport::unavailable(),
          "ZorvMusic CLI not found and app is not running in background."}},
        {"window kind, running, to the front",
         Kind::mailCompose,
         App::zorvMail,
         std::nullopt,
         true,
         true,
         true,
         true,
         false,
         false,
         true,
         {true, 0, "", "", Transport::liveDaemonSilentIPC(), "Dispatched mailCompose to ZorvMail."},
         true,
         true,
         true},
        {"overlay kind, running, never to the front",
         Kind::killOpenCrosshair,
         App::zorvKill,
         std::nullopt,
         true,
         true,
         true,
         true,
         false,
         false,
         true,
         {true, 0, "", "", Transport::liveDaemonSilentIPC(), "Dispatched killOpenCrosshair to ZorvKill."},
         true,
         true},
        {"window kind, running, envelope not written", Kind::mailCompose, App::zorvMail, std::nullopt, true, true, true,
         true, false, true, true, unreachableMail},
        {"window kind, launched to the front",
         Kind::mailCompose,
         App::zorvMail,
         300,
         false,
         true,
         true,
         true,
         false,
         false,
         true,
         {true, 0, "", "", Transport::guiLaunch(), "Dispatched mailCompose to ZorvMail."},
         true,
         false,
         false,
         true},
        {"window kind, launched behind",
         Kind::mailCompose,
         App::zorvMail,
         std::nullopt,
         false,
         true,
         true,
         false,
         false,
         false,
         true,
         {true, 0, "", "", Transport::guiLaunch(), "Dispatched mailCompose to ZorvMail."},
         true,
         false,
         false,
         false},
        {"overlay kind, launched behind",
         Kind::ramToggleHUD,
         App::zorvRAM,
         std::nullopt,
         false,
         true,
         true,
         true,
         false,
         false,
         true,
         {true, 0, "", "", Transport::guiLaunch(), "Dispatched ramToggleHUD to ZorvRAM."},
         true,
         false,
         false,
         false},
        {"window kind, launch not allowed", Kind::mailCompose, App::zorvMail, std::nullopt, false, true, false, true,
         false, false, true, unreachableMail},
        {"window kind, not installed", Kind::mailCompose, App::zorvMail, std::nullopt, false, false, true, true, false,
         false, true, unreachableMail},
        {"window kind, program would not start", Kind::mailCompose, App::zorvMail, std::nullopt, false, true, true,
         true, false, false, false, unreachableMail, true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new rig, so files, posts and calls of one case cannot count in the
        // next.
        BusRig rig;
        if (c.running) {
            rig.environment->running.insert(c.target);
        }
        if (c.installed) {
            rig.environment->installed.insert(c.target);
        }
        rig.environment->openSucceeds = c.openSucceeds;
        if (c.toolAnswers) {
            rig.toolResult = toolRan;
        }
        if (c.brokenFolder) {
            rig.breakCommandsFolder();
        }

        // The padded name is deliberate: the envelope must carry it untrimmed, since the bridge
        // does the trimming when it plans the call.
        auto result = rig.bus.execute(c.kind, App::zorvKill, c.target, c.pid, "  name ", "payload", c.launchIfNeeded,
                                      c.bringToFront, {"/opt/extra"}, 12);
        EXPECT_EQ(result, c.result);
        // With the broken folder this path runs through a plain file, which exists() reports as
        // absent rather than as an error.
        EXPECT_EQ(std::filesystem::exists(rig.file(c.target)), c.envelopeWritten);
        std::vector<std::string> expectedPosts;
        if (c.announced) {
            // A running target gets an announcement; one that is being started can find the file
            // in its listener's catch-up instead.
            expectedPosts.push_back(ZorvSuiteCommandBus::notificationName(c.target));
        }
        EXPECT_EQ(rig.announcements.postedNames(), expectedPosts);
        // launched holds requests to bring a running app forward, whereas starts are recorded in
        // opened.
        EXPECT_EQ(rig.environment->launched, c.activated ? std::vector<App>{c.target} : std::vector<App>{});
        std::vector<FakeSuiteAppEnvironment::Open> expectedOpens;
        if (c.openedWithActivation) {
            // The cases that expect a start also have installed set, so there is a location to
            // read here.
            expectedOpens.push_back({c.target, *rig.environment->installedURL(c.target), *c.openedWithActivation});
        }
        EXPECT_EQ(rig.environment->opened, expectedOpens);

        // Only headless kinds with a usable process go to the tool, with the caller's folders and time-out.
        bool toolAsked = isHeadlessFeature(c.kind) && !(c.pid && *c.pid <= 1);
        // For process 1 the runner had an answer ready, and the count must still be 0.
        ASSERT_EQ(rig.toolCallCount(), toolAsked ? 1u : 0u);
        if (toolAsked) {
            const auto& [envelope, extra, timeout] = rig.toolCalls.front();
            EXPECT_EQ(envelope.kind, c.kind);
            EXPECT_EQ(envelope.sourceApp, App::zorvKill);
            EXPECT_EQ(envelope.targetApp, c.target);
            EXPECT_EQ(envelope.targetPID, c.pid);
            EXPECT_EQ(envelope.targetName, "  name ");
            EXPECT_EQ(envelope.payload, "payload");
            EXPECT_EQ(extra, std::vector<std::string>{"/opt/extra"});
            EXPECT_EQ(timeout, 12);
        }
        if (c.envelopeWritten) {
            auto written = rig.bus.peekPendingCommand(c.target, std::chrono::system_clock::now(), 5);
            ASSERT_TRUE(written);
            EXPECT_EQ(written->kind, c.kind);
            EXPECT_EQ(written->targetPID, c.pid);
        }
    }
}

TEST(ZorvSuiteCommandBus, ExecuteSummariesFollowTheInterfaceLanguage) {
    BusRig rig;
    auto& defaults = platform::Defaults::standard();
    // This setting is process-wide, so it is removed once the three results are in; later tests
    // expect English summaries.
    defaults.set("com.vantorel.preferredLanguage", "tr");
    // Process 1 leads to the refusal, the next call to the not-installed summary since the new
    // environment has no apps, and the third to the silent envelope.
    auto invalid = rig.bus.execute(Kind::mailCompose, App::zorvKill, App::zorvMail, 1, {}, {}, true, true, {}, 45);
    auto missing = rig.bus.execute(Kind::mailCompose, App::zorvKill, App::zorvMail, {}, {}, {}, true, true, {}, 45);
    rig.environment->running.insert(App::zorvMusic);
    auto sent = rig.bus.execute(Kind::musicNextTrack, App::zorvKill, App::zorvMusic, {}, {}, {}, true, true, {}, 45);
    defaults.remove("com.vantorel.preferredLanguage");
    EXPECT_EQ(invalid.summary, "Geçersiz hedef süreç kimliği.");
    EXPECT_EQ(invalid.stderr, "Invalid target PID."); // technical reasons stay English
    EXPECT_EQ(missing.summary, "ZorvMail kurulu değil.");
    EXPECT_EQ(sent.summary, "ZorvMusic arka plan işlemine sessizce iletildi.");
}

TEST(ZorvSuiteCommandBus, SendTakesTheSameRoadsWithoutWaiting) {
    {
        BusRig rig;
        rig.environment->running.insert(App::zorvRAM);
        // toolResult stays unset in this rig, yet send reports true for the tool road: it answers
        // for a started run, not for what the tool returns.
        rig.environment->tools.insert(App::zorvRAM);
        EXPECT_FALSE(rig.bus.send(Kind::ramFreezePID, App::zorvKill, App::zorvRAM, 1, {}, {}, true, true));
        // A kind with a tool invocation and a tool: the run starts in the background, nothing is written.
        EXPECT_TRUE(rig.bus.send(Kind::ramThawAll, App::zorvKill, App::zorvRAM, {}, {}, {}, true, true));
        // The run happens on a background thread, so the test polls for up to 3 seconds before it
        // judges the count.
        auto deadline = std::chrono::steady_clock::now() + 3s;
        while (rig.toolCallCount() == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(rig.toolCallCount(), 1u);
        // send takes no time-out from its caller; 45 seconds is what it hands to the runner.
        EXPECT_EQ(std::get<2>(rig.toolCalls.front()), 45);
        EXPECT_FALSE(std::filesystem::exists(rig.file(App::zorvRAM)));
        // A kind without an invocation goes by envelope to the running target.
        EXPECT_TRUE(rig.bus.send(Kind::ramToggleHUD, App::zorvKill, App::zorvRAM, {}, {}, {}, true, false));
        // There is one entry in all, so the tool road above posted nothing.
        EXPECT_EQ(rig.announcements.postedNames(), std::vector<std::string>{"com.vantorel.suite.command.zorvram"});
    }
    {
        BusRig rig;
        rig.environment->installed.insert(App::zorvMusic);
        // Headless and not running: never launched.
        EXPECT_FALSE(rig.bus.send(Kind::musicNextTrack, App::zorvKill, App::zorvMusic, {}, {}, {}, true, true));
        rig.environment->running.insert(App::zorvMusic);
        // Both flags are false here, and a running target still gets the command, because it needs
        // neither launching nor bringing forward.
        EXPECT_TRUE(rig.bus.send(Kind::musicNextTrack, App::zorvKill, App::zorvMusic, {}, {}, {}, false, false));
        EXPECT_TRUE(rig.environment->opened.empty());
    }
    {
        BusRig rig;
        rig.environment->installed.insert(App::zorvFinder);
        // The app is installed, but launching is not allowed. The refusal must leave no file,
        // which the app could otherwise pick up if it started soon after.
        EXPECT_FALSE(rig.bus.send(Kind::finderRevealPath, App::zorvKill, App::zorvFinder, {}, {}, "/tmp", false, true));
        EXPECT_FALSE(std::filesystem::exists(rig.file(App::zorvFinder)));
        EXPECT_TRUE(rig.bus.send(Kind::finderRevealPath, App::zorvKill, App::zorvFinder, {}, {}, "/tmp", true, true));
        ASSERT_EQ(rig.environment->opened.size(), 1u);
        EXPECT_TRUE(rig.environment->opened.front().activate);
        // The file is read without being removed, so the next send has to replace it.
        EXPECT_EQ(rig.bus.peekPendingCommand(App::zorvFinder, std::chrono::system_clock::now(), 5)->payload, "/tmp");

        rig.environment->running.insert(App::zorvFinder);
        EXPECT_TRUE(rig.bus.send(Kind::finderRevealPath, App::zorvKill, App::zorvFinder, {}, {}, "/tmp", true, true));
        EXPECT_EQ(rig.environment->launched, std::vector<App>{App::zorvFinder});
        rig.breakCommandsFolder();
        // The app runs and is installed, but with no file written it has nothing to fetch, and
        // send reports the failure.
        EXPECT_FALSE(rig.bus.send(Kind::finderRevealPath, App::zorvKill, App::zorvFinder, {}, {}, "/tmp", true, true));
    }
}

TEST(ZorvSuiteCommandBus, PendingFilesArePrivateCompactAndReplaced) {
    BusRig rig;
    EXPECT_EQ(rig.bus.commandsDirectory(), rig.root.path() / "Commands");
    EXPECT_EQ(rig.file(App::zorvKill), rig.root.path() / "Commands" / "zorvkill-cmd.json");
    EXPECT_EQ(ZorvSuiteCommandBus::notificationName(App::zorvKill), "com.vantorel.suite.command.zorvkill");
    EXPECT_EQ(ZorvSuiteCommandBus::defaultTelemetryRoot(),
              platform::paths::applicationSupport() / "Vantorel" / "SuiteTelemetry");

    auto first = envelopeFor(App::zorvRAM, now());
    auto second = envelopeFor(App::zorvRAM, now(), Kind::ramOpenDiskLab);
    ASSERT_TRUE(rig.bus.enqueue(first));
    struct stat info {};
    ASSERT_EQ(::stat(rig.bus.commandsDirectory().c_str(), &info), 0);
    // Mode 0700 leaves ordinary accounts other than the owner unable to list, read or add
    // commands.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(*platform::files::read(rig.file(App::zorvRAM)), *first.encoded());

    ASSERT_TRUE(rig.bus.enqueue(second));
    // One file per target means that the latest command wins; the first is lost without notice to
    // its sender.
    EXPECT_EQ(rig.bus.consumePendingCommand(App::zorvRAM, std::chrono::system_clock::now(), 25), second);
    // A consumed command is delivered once: the second read finds no file.
    EXPECT_FALSE(rig.bus.consumePendingCommand(App::zorvRAM, std::chrono::system_clock::now(), 25));
    // Nothing is left behind, not even the claimed copy.
    EXPECT_TRUE(std::filesystem::is_empty(rig.bus.commandsDirectory()));

    rig.breakCommandsFolder();
    EXPECT_FALSE(rig.bus.enqueue(first));
}

TEST(ZorvSuiteCommandBus, PeekAndConsumeJudgeAddressFreshnessAndTheFileItself) {
    BusRig rig;
    // The same moment serves for stamping and reading, so ages such as 25 and 26 seconds are exact
    // however slowly the test runs.
    const auto t = now();
    struct Case {
        const char* what;
        std::string contents;
        Date readAt;
        bool accepted;
    };
    auto text = [](const ZorvSuiteCommandEnvelope& envelope) { return *envelope.encoded(); };
    // The 25-second window applies in both directions and includes its edge for old commands: 25 s
    // old passes, while 26 s old or 26 s ahead fails.
    const std::vector<Case> cases{
        {"fresh", text(envelopeFor(App::zorvKill, t)), t, true},
        {"20 s in the future", text(envelopeFor(App::zorvKill, t + 20s)), t, true},
        {"exactly 25 s old", text(envelopeFor(App::zorvKill, t - 25s)), t, true},
        {"26 s old", text(envelopeFor(App::zorvKill, t - 26s)), t, false},
        {"26 s in the future", text(envelopeFor(App::zorvKill, t + 26s)), t, false},
        {"addressed to another app", text(envelopeFor(App::zorvRAM, t)), t, false},
        {"undecodable", "{\"id\":", t, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new file, as the consume at the end of the case before has removed the
        // last one.
        writeFile(rig.file(App::zorvKill), c.contents);
        EXPECT_EQ(rig.bus.peekPendingCommand(App::zorvKill, c.readAt, 25).has_value(), c.accepted);
        EXPECT_TRUE(std::filesystem::exists(rig.file(App::zorvKill))); // a peek never changes the file
        EXPECT_EQ(rig.bus.consumePendingCommand(App::zorvKill, c.readAt, 25).has_value(), c.accepted);
        EXPECT_FALSE(std::filesystem::exists(rig.file(App::zorvKill))); // read, so gone whatever it held
    }

    // A link is neither followed nor removed, and what it points at stays untouched.
    auto elsewhere = rig.root / "elsewhere.json";
    // The contents are a valid, fresh envelope, so the refusal can only be due to the link.
    writeFile(elsewhere, text(envelopeFor(App::zorvKill, t)));
    std::filesystem::create_symlink(elsewhere, rig.file(App::zorvKill));
    EXPECT_FALSE(rig.bus.peekPendingCommand(App::zorvKill, t, 25));
    EXPECT_FALSE(rig.bus.consumePendingCommand(App::zorvKill, t, 25));
    EXPECT_TRUE(std::filesystem::is_symlink(rig.file(App::zorvKill)));
    EXPECT_TRUE(std::filesystem::exists(elsewhere));
    // This takes the link itself away, not its target; with the link in place the next write would
    // land in elsewhere.json.
    std::filesystem::remove(rig.file(App::zorvKill));

    // Giving a file to another account needs root, so the check is left out for ordinary users.
    if (::getuid() == 0) {
        // Another account's file is not read and not removed.
        writeFile(rig.file(App::zorvKill), text(envelopeFor(App::zorvKill, t)));
        ASSERT_EQ(::chown(rig.file(App::zorvKill).c_str(), 65534, 65534), 0);
        EXPECT_FALSE(rig.bus.consumePendingCommand(App::zorvKill, t, 25));
        EXPECT_TRUE(std::filesystem::exists(rig.file(App::zorvKill)));
    }
}

TEST(ZorvSuiteCommandBus, ListenerConsumesOnAnnouncementOnTheMainLoop) {
    BusRig rig;
    std::vector<ZorvSuiteCommandEnvelope> handled;
    // The subscription lasts as long as the returned object, so it has to be kept; dropping it
    // ends the listening, as the last step shows.
    auto observation =
        rig.bus.startListening(App::zorvKill, [&](const auto& envelope) { handled.push_back(envelope); });
    ASSERT_NE(observation, nullptr);
    const auto name = ZorvSuiteCommandBus::notificationName(App::zorvKill);

    // Two commands before the listener gets to them: only the later one arrives.
    auto first = envelopeFor(App::zorvKill, now());
    auto second = envelopeFor(App::zorvKill, now(), Kind::killOpenPorts);
    ASSERT_TRUE(rig.bus.enqueue(first));
    ASSERT_TRUE(rig.bus.enqueue(second));
    // deliver returns the number of observers reached: 1 here, 0 after the observation has ended.
    EXPECT_EQ(rig.announcements.deliver(name), 1);
    EXPECT_TRUE(handled.empty()); // handed to the main loop, not run inside the announcement
    ASSERT_TRUE(spinMainLoopUntil([&] { return !handled.empty(); }));
    // The catch-up runs at least 300 ms after listening starts, so another 500 ms lets it pass.
    spinMainLoopFor(500ms); // the catch-up finds nothing more
    EXPECT_EQ(handled, std::vector<ZorvSuiteCommandEnvelope>{second});

    // A stale command is dropped without reaching the handler.
    ASSERT_TRUE(rig.bus.enqueue(envelopeFor(App::zorvKill, now() - 30s)));
    rig.announcements.deliver(name);
    spinMainLoopFor(100ms);
    EXPECT_EQ(handled.size(), 1u);
    // Dropping a stale command still consumes its file, so it cannot come up again.
    EXPECT_FALSE(std::filesystem::exists(rig.file(App::zorvKill)));

    // Once the observation ends, announcements no longer reach the listener.
    observation.reset();
    ASSERT_TRUE(rig.bus.enqueue(envelopeFor(App::zorvKill, now())));
    EXPECT_EQ(rig.announcements.deliver(name), 0);
}

TEST(ZorvSuiteCommandBus, ListenerCatchesUpOnACommandWrittenBeforeItStarted) {
    BusRig rig;
    auto waiting = envelopeFor(App::zorvKill, now());
    ASSERT_TRUE(rig.bus.enqueue(waiting));
    // The loop runs before listening begins: nobody is subscribed yet, so the command must stay in
    // place until the catch-up.
    spinMainLoopFor(200ms);

    int handled = 0;
    auto started = std::chrono::steady_clock::now();
    // No announcement is delivered in this test, so the delayed catch-up is the one way for the
    // command to arrive.
    auto observation = rig.bus.startListening(App::zorvKill, [&](const auto& envelope) {
        EXPECT_EQ(envelope, waiting);
        ++handled;
    });
    ASSERT_TRUE(spinMainLoopUntil([&] { return handled > 0; }));
    // Measured from just before listening starts, this shows that the catch-up is delayed and not
    // an immediate read.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    spinMainLoopFor(500ms);
    EXPECT_EQ(handled, 1);
}

TEST(ZorvSuiteCommandBus, ObserversDoNothingOnceTheBusIsGone) {
    TemporaryFolder root;
    RecordingAnnouncements announcements;
    auto environment = std::make_shared<FakeSuiteAppEnvironment>();
    int handled = 0;
    int dataChanges = 0;
    // Both observations are declared outside the block so that they outlive the bus.
    std::unique_ptr<ZorvSuiteCommandBus::Observation> commands;
    std::unique_ptr<ZorvSuiteCommandBus::Observation> dataChanged;
    {
        ZorvSuiteCommandBus bus(root.path(), environment, announcements,
                                [](auto&, auto&, double) { return std::optional<ZorvSuiteCommandResult>(); });
        commands = bus.startListening(App::zorvKill, [&](const auto&) { ++handled; });
        dataChanged = bus.observeDataChanged(App::zorvRAM, [&] { ++dataChanges; });
        // Written while the bus lives, so there is a command that a still active listener would
        // consume.
        ASSERT_TRUE(bus.enqueue(envelopeFor(App::zorvKill, now())));
    }
    announcements.deliver("com.vantorel.suite.command.zorvkill");
    spinMainLoopFor(500ms); // past the catch-up too
    EXPECT_EQ(handled, 0);
    // The file is still there, so the observer did not merely skip its handler; it left the
    // command unread.
    EXPECT_TRUE(std::filesystem::exists(root / "Commands" / "zorvkill-cmd.json"));

    // The data-changed observer holds no bus and keeps working while its observation lives.
    announcements.deliver("com.vantorel.suite.datachanged.zorvkill");
    // The announcement before this one was for another app and must not count, which is why
    // exactly one change is expected at the end.
    announcements.deliver("com.vantorel.suite.datachanged.zorvram");
    // The count is still 0 right after delivery, because the callback goes through the main loop.
    EXPECT_EQ(dataChanges, 0);
    ASSERT_TRUE(spinMainLoopUntil([&] { return dataChanges == 1; }));
    spinMainLoopFor(50ms);
    EXPECT_EQ(dataChanges, 1);
}
