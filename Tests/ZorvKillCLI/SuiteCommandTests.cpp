#include "Support/TestEnvironment.hpp"
#include "ToolRun.hpp"
#include "ZorvKillCLI/SuiteCommands.hpp"
#include "ZorvKit/Support/MemoryDoubles.hpp"
#include "ZorvKit/Support/RecordingAnnouncements.hpp"
#include "ZorvKit/Support/SuiteDoubles.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <unistd.h>

// Declared at global scope, before any namespace opens, so that it names the C library's own
// variable.
extern char** environ;

using namespace zorv;
using zorv::cli::Console;
using zorv::testing::fixture;
using zorv::testing::runTool;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;

namespace {

namespace fs = std::filesystem;
constexpr std::int64_t GiB = 1024LL * 1024 * 1024;
constexpr std::int64_t MiB = 1024LL * 1024;

// Read once and used both to stamp the records and as the time suiteStatusFrom measures against,
// so a record's age is exact however slowly the tests run.
const Date now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

// A sender that is certainly alive while the test reads the record back.
std::int32_t ownPID() {
    return static_cast<std::int32_t>(::getpid());
}

// A telemetry root of the test's own, with kernel figures the test chooses and a process sample
// that is counted when it is taken.
struct Dashboard {
    explicit Dashboard(platform::KernelMemoryFigures figures)
        : kernel(std::make_shared<zorv::testing::FixedKernelMemory>(figures)) {}

    TemporaryFolder folder;
    zorv::testing::RecordingAnnouncements announcements;
    // The bus holds this same object, not a copy of its own.
    std::shared_ptr<zorv::testing::FixedKernelMemory> kernel;
    // Its initializer uses folder, announcements and kernel, so these have to be declared above
    // it; they are also destroyed after it.
    ZorvSuiteTelemetryBus bus{
        folder / "telemetry", announcements,
        ZorvSuiteTelemetryBus::MemorySources{kernel, std::make_shared<zorv::testing::FakeVolumes>(), folder / "cache",
                                             folder / "support", std::vector<fs::path>{folder / "media"}}};
    int snapshotsTaken = 0;
    bool pulseInstalled = false;

    // Loads a stored record and makes it count as current: 5 seconds old and sent by this running
    // process. Tests that want a stale one change these fields afterwards. The result of decode is
    // dereferenced at once, so the name has to be that of a fixture that decodes.
    template <class Record> Record fixtureRecord(const std::string& name) {
        auto record = *Record::decode(fixture("live-status/" + name));
        record.timestamp = now - std::chrono::seconds(5);
        record.senderPID = ownPID();
        return record;
    }

    // Prints the dashboard once into fresh sinks and returns standard output. Status 0 and an
    // empty error stream are checked here, so they hold for the calls in the tests too. A call may
    // take a sample of its own, which is why the tests count samples over all their calls.
    std::string run(bool jsonMode) {
        zorv::cli::StringSink out, err;
        Console console{out, err};
        auto sample = [this] {
            ++snapshotsTaken;
            // Three processes with one in trouble differ from the 412 and 3 in the app's record,
            // so the output shows which source was used.
            ProcessSnapshot snapshot;
            snapshot.processes.resize(3);
            snapshot.problematicCount = 1;
            return snapshot;
        };
        // pulseInstalled is read through a lambda when the status is made, so a test can set it
        // after the bus has been built.
        int status = cli::suiteStatusFrom(console, jsonMode, {bus, sample, [this] { return pulseInstalled; }, now});
        EXPECT_EQ(status, 0);
        EXPECT_EQ(err.text(), "");
        return out.text();
    }
};

// Splits without the newlines; a final newline adds no empty line, so "a\nb\n" gives two lines.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST(ZorvKillSuiteStatus, TheSiblingsFreshStatusesMakeTheFullDashboard) {
    // The kernel double says "normal" while the expected JSON says "warning", so the test fails if
    // the kernel's pressure level is shown in place of the published one.
    Dashboard dashboard({16 * GiB, 10 * GiB, 512 * MiB, 4 * GiB, 2 * GiB, false, "normal"});
    dashboard.bus.publishRAMStatus(dashboard.fixtureRecord<ZorvRAMLiveStatus>("zorvram-live.json"), false);
    dashboard.bus.publishPulseStatus(dashboard.fixtureRecord<ZorvPulseLiveStatus>("zorvpulse-live.json"));
    dashboard.bus.publishKillStatus(dashboard.fixtureRecord<ZorvKillLiveStatus>("zorvkill-live.json"));

    EXPECT_EQ(dashboard.run(false), fixture("status/dashboard-full.txt"));
    // Compared as text, which also fixes the key order (alphabetical), the escaped slash in
    // "frozen\/troubled" and the closing newline. The used share is 12 GiB of 16 GiB, hence 75.
    EXPECT_EQ(dashboard.run(true),
              "{\"memoryLeakCount\":2,\"ok\":true,\"physicalTotalBytes\":17179869184,\"physicalUsedBytes\":12884901888,"
              "\"physicalUsedPercent\":75,\"pressureLevel\":\"warning\",\"problematicCount\":3,"
              "\"pulseTempCelsius\":41.5,\"summary\":\"ZorvKill: 412 procs, 3 frozen\\/troubled • RAM 75.0% "
              "(warning)\",\"swapUsedBytes\":2147483648,\"totalProcessCount\":412,\"zorvRAMRunning\":true}\n");
    EXPECT_EQ(dashboard.snapshotsTaken, 0) << "the app's own figures need no sample";
}

TEST(ZorvKillSuiteStatus, WithoutSiblingsTheKernelAndTheToolsOwnSampleAnswer) {
    Dashboard dashboard({8 * GiB, 6 * GiB, 300 * MiB, 2 * GiB, 512 * MiB, false, "critical"});
    // Installed but without a published status: the JSON then has no temperature at all, instead
    // of a zero.
    dashboard.pulseInstalled = true;
    // Stale records count as none: the app's status is 19 s old, the RAM app's sender is gone.
    auto app = dashboard.fixtureRecord<ZorvKillLiveStatus>("zorvkill-live.json");
    // Age alone rules this record out, as its sender is this live process: 5 seconds still counts
    // as current in the test above, 19 does not.
    app.timestamp = now - std::chrono::seconds(19);
    dashboard.bus.publishKillStatus(app);
    auto ram = dashboard.fixtureRecord<ZorvRAMLiveStatus>("zorvram-live.json");
    // Here the time stamp stays 5 seconds old, so the missing sender is the sole reason to drop
    // the record.
    ram.senderPID = 0;
    dashboard.bus.publishRAMStatus(ram, false);

    EXPECT_EQ(dashboard.run(false), fixture("status/dashboard-kernel.txt"));
    auto payload = *json::parse(dashboard.run(true));
    EXPECT_EQ(payload["totalProcessCount"], 3);
    EXPECT_EQ(payload["problematicCount"], 1);
    EXPECT_EQ(payload["memoryLeakCount"], 0);
    EXPECT_EQ(payload["physicalUsedPercent"], 75);
    EXPECT_EQ(payload["zorvRAMRunning"], false);
    EXPECT_FALSE(payload.contains("pulseTempCelsius"));
    EXPECT_EQ(payload["summary"], "ZorvKill: 3 procs, 1 frozen/troubled • RAM 75.0% (critical)");
    // One text run and one JSON run, with a sample for each.
    EXPECT_EQ(dashboard.snapshotsTaken, 2);
}

TEST(ZorvKillSuiteStatus, NoMemoryTotalAndASensorWithoutReadings) {
    // All figures are zero, so a percentage worked out without a check would divide by zero; 0.0%
    // is expected.
    Dashboard dashboard(platform::KernelMemoryFigures{});
    auto pulse = dashboard.fixtureRecord<ZorvPulseLiveStatus>("zorvpulse-live.json");
    // A sensor status may come without these readings. The line expected below shows "--" twice
    // and "Passive" in their place, and the JSON leaves the temperature out.
    pulse.gpuTempCelsius.reset();
    pulse.socTempCelsius.reset();
    pulse.fanMaxRPM.reset();
    pulse.systemWatts.reset();
    dashboard.bus.publishPulseStatus(pulse);

    auto lines = linesOf(dashboard.run(false));
    // Fatal, because the checks below index into the lines.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "Physical RAM : 0 B / 0 B (0.0%) • Compressed: 0 B • Pressure: NORMAL");
    EXPECT_EQ(lines[3], "Virtual RAM  : 0 B (0.0%) • Effective Total: 0 B");
    EXPECT_EQ(lines[6], "ZorvPulse    : CPU 23.4% • GPU 8% • -- • Passive • -- • Score 88");
    auto payload = *json::parse(dashboard.run(true));
    EXPECT_EQ(payload["physicalUsedPercent"], 0);
    EXPECT_FALSE(payload.contains("pulseTempCelsius")) << "a sensor status without a temperature";
}

TEST(ZorvKillSuiteStatus, TheProgramPrintsThisMachinesDashboard) {
    auto text = runTool({"status"});
    ASSERT_EQ(text.exitCode, 0) << text.stderr;
    auto lines = linesOf(text.stdout);
    ASSERT_EQ(lines.size(), 8u) << text.stdout;
    EXPECT_EQ(lines[0], "Vantorel Live Suite Telemetry");
    EXPECT_TRUE(lines[2].starts_with("Physical RAM : ")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("Virtual RAM  : ")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("  • Swap             : ")) << lines[4];
    // This line and the next are compared whole, which relies on no sibling having published a
    // status in the test's environment. The others carry this machine's figures, so just their
    // fixed parts are checked.
    EXPECT_EQ(lines[5], "  • ZorvRAM Live     : STANDBY • Frozen Apps: 0");
    EXPECT_EQ(lines[6], "ZorvPulse    : Not installed");
    EXPECT_TRUE(lines[7].starts_with("ZorvKill     : ") && lines[7].ends_with(" leak alerts")) << lines[7];

    // Another name for the same command, given in capitals.
    auto json = runTool({"VM", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.stderr;
    auto payload = *json::parse(json.stdout);
    EXPECT_EQ(payload["ok"], true);
    EXPECT_GT(payload["physicalTotalBytes"].get<std::int64_t>(), 0);
    // At least the tool and this test program are running, so a real sample holds more than one
    // process.
    EXPECT_GT(payload["totalProcessCount"].get<std::int64_t>(), 1) << "the tool's own sample";
    EXPECT_EQ(payload["memoryLeakCount"], 0);
    EXPECT_EQ(payload["zorvRAMRunning"], false);
    const auto pressure = payload["pressureLevel"].get<std::string>();
    EXPECT_TRUE(pressure == "normal" || pressure == "warning" || pressure == "critical") << pressure;
}

TEST(ZorvKillSuiteCommands, OutcomesMapToOutputAndExitStatus) {
    // One outcome of the RAM tool, with what the user should see on both streams and as exit
    // status.
    struct Case {
        const char* what;
        cli::CommandKind kind;
        bool jsonMode;
        ZorvSuiteCommandResult result;
        std::string out, err;
        int status;
    };
    // Standard output and summary are set apart, so that a case shows which of the two was
    // printed.
    auto ok = [](std::string stdout, std::string summary) {
        return ZorvSuiteCommandResult{
            true, 0, std::move(stdout), "", ZorvSuiteCommandTransport::cli("zorvram"), std::move(summary)};
    };
    auto failed = [](std::int32_t code, std::string summary) {
        return ZorvSuiteCommandResult{
            false, code, "", "", ZorvSuiteCommandTransport::unavailable(), std::move(summary)};
    };
    using Kind = cli::CommandKind;
    const std::string unavailable = "Could not run 'ZorvRAM Thaw All Frozen Apps': ZorvRAM CLI is unavailable.";
    // JSON mode prints the tool's own output with a newline added, text mode the summary. An empty
    // summary is replaced by a sentence naming the command and its route. Failure codes pass
    // through unchanged except 0, which becomes 1: a failed command must not end with the status
    // of a success.
    const std::vector<Case> cases{
        {"JSON passes through", Kind::ramThaw, true, ok("{\"ok\":true}", "Thawed"), "{\"ok\":true}\n", "", 0},
        {"text shows the summary only", Kind::ramThaw, false, ok("{\"ok\":true}", "Thawed"), "Thawed\n", "", 0},
        {"nothing to say, JSON mode", Kind::ramOffload, true, ok("", ""),
         "Completed 'ZorvRAM Smart RAM Offload' via ZorvRAM CLI.\n", "", 0},
        {"failure with code 2", Kind::ramOffload, false, failed(2, "pool busy"), "", "pool busy\n", 2},
        {"failure with code 2, JSON mode", Kind::ramOffload, true, failed(2, "pool busy"),
         "{\"error\":\"pool busy\",\"ok\":false,\"summary\":\"pool busy\"}\n", "", 2},
        {"failure with code 0", Kind::ramThaw, false, failed(0, ""), "", unavailable + "\n", 1},
        {"failure with code 1", Kind::ramThaw, false, failed(1, "x"), "", "x\n", 1},
        {"no tool and no app", Kind::ramThaw, false, failed(127, "gone"), "", "gone\n", 127},
    };
    // Bus, folder and lists are new for each case, so exactly one request is expected each time.
    for (const auto& c : cases) {
        std::vector<ZorvSuiteCommandEnvelope> asked;
        std::vector<double> timeouts;
        TemporaryFolder folder;
        zorv::testing::RecordingAnnouncements announcements;
        // The last argument stands in for starting a program: it records the request and its
        // timeout and returns the case's result, so no process runs.
        ZorvSuiteCommandBus bus(folder.path(), std::make_shared<zorv::testing::FakeSuiteAppEnvironment>(),
                                announcements,
                                [&](const ZorvSuiteCommandEnvelope& envelope, const std::vector<std::string>&,
                                    double timeout) -> std::optional<ZorvSuiteCommandResult> {
                                    asked.push_back(envelope);
                                    timeouts.push_back(timeout);
                                    return c.result;
                                });
        zorv::cli::StringSink out, err;
        Console console{out, err};
        EXPECT_EQ(cli::suiteCommandThrough(console, c.kind, c.jsonMode, bus), c.status) << c.what;
        EXPECT_EQ(out.text(), c.out) << c.what;
        EXPECT_EQ(err.text(), c.err) << c.what;
        // Fatal, because asked[0] and timeouts[0] are read below; the two lists grow together.
        ASSERT_EQ(asked.size(), 1u) << c.what;
        EXPECT_EQ(asked[0].kind, c.kind == Kind::ramOffload ? ZorvSuiteCommandKind::ramSmartOffload
                                                            : ZorvSuiteCommandKind::ramThawAll);
        EXPECT_EQ(asked[0].sourceApp, ZorvSuiteApp::zorvKill);
        EXPECT_EQ(asked[0].targetApp, ZorvSuiteApp::zorvRAM);
        // True as soon as one of the three is set: these commands name no process and carry no
        // payload.
        EXPECT_FALSE(asked[0].targetPID || asked[0].targetName || asked[0].payload);
        EXPECT_EQ(timeouts[0], 45);
    }
}

TEST(ZorvKillSuiteCommands, TheProgramRunsStandInRAMToolsFromTheSearchPath) {
    TemporaryFolder tools;
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        auto equals = text.find('=');
        // Splits at the first equals sign, so "A=b=c" gives "A" and "b=c"; an entry without one
        // becomes a name with an empty value.
        environment[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    environment["PATH"] = tools.path().string() + ":" + environment["PATH"];
    auto run = [&](std::vector<std::string> arguments) {
        return ZorvProcessRunner::run(ZORVKILL_BINARY, arguments, std::nullopt, environment, true);
    };
    // Replaces the script of the step before. The owner's execute bit is needed for the file to be
    // run as a program.
    auto standIn = [&](const std::string& script) {
        writeFile(tools / "zorvram", "#!/bin/sh\n" + script + "\n");
        fs::permissions(tools / "zorvram", fs::perms::owner_all);
    };

    auto missing = run({"ram-thaw"});
    EXPECT_EQ(missing.exitCode, 127);
    EXPECT_EQ(missing.stdout, "");
    EXPECT_EQ(missing.stderr, "ZorvRAM CLI not found and app is not running in background.\n");

    // $* puts the received arguments into the summary, so the output shows the exact command line:
    // "thaw" arrives as "thaw --all --json".
    standIn(R"(echo "{\"ok\":true,\"summary\":\"ran: $*\"}")");
    auto thawJSON = run({"thaw", "--json"});
    EXPECT_EQ(thawJSON.exitCode, 0) << thawJSON.stderr;
    EXPECT_EQ(thawJSON.stdout, "{\"ok\":true,\"summary\":\"ran: thaw --all --json\"}\n");
    // The RAM tool is asked for JSON in text mode as well, and just the summary from its answer is
    // printed.
    auto offloadText = run({"OFFLOAD"});
    EXPECT_EQ(offloadText.exitCode, 0) << offloadText.stderr;
    EXPECT_EQ(offloadText.stdout, "ran: offload --mode gentle --json\n");

    // This answer has no summary, so its error text is expected under both keys, with exit status
    // 2 kept.
    standIn(R"(echo "{\"ok\":false,\"error\":\"pool busy\"}"; exit 2)");
    auto refused = run({"ram-offload", "--json"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.stdout, "{\"error\":\"pool busy\",\"ok\":false,\"summary\":\"pool busy\"}\n");
    EXPECT_EQ(refused.stderr, "");

    // No JSON at all this time: the script's standard error becomes the message.
    standIn("echo 'no memory to spare' >&2; exit 1");
    auto failed = run({"ram-thaw"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.stderr, "no memory to spare\n");
}

namespace {

// A user account of the test's own, made only when the test runs as administrator and removed with
// the object (no home folder is made for it).
class TemporaryUser {
public:
    TemporaryUser() : name_("zorvtest" + std::to_string(::getpid())) {
        const auto made = ZorvProcessRunner::run(
            "/usr/sbin/useradd",
            {"--system", "--no-create-home", "--shell", "/usr/sbin/nologin", "--user-group", name_}, std::nullopt,
            std::nullopt, true);
        if (made.exitCode == 0) {
            // getpwnam returns storage that later lookups may overwrite, so the two IDs are copied
            // at once.
            if (const passwd* entry = ::getpwnam(name_.c_str())) {
                uid_ = entry->pw_uid;
                gid_ = entry->pw_gid;
            }
        }
    }
    ~TemporaryUser() {
        // 0 is root's own ID and never that of a new account, so it marks an object that has no
        // user to remove.
        if (uid_ != 0) {
            ZorvProcessRunner::run("/usr/sbin/userdel", {name_}, std::nullopt, std::nullopt, true);
        }
    }
    // A copy would remove the same account a second time.
    TemporaryUser(const TemporaryUser&) = delete;
    TemporaryUser& operator=(const TemporaryUser&) = delete;

    bool exists() const { return uid_ != 0; }
    // Hands the folder and everything in it to the user.
    void give(const fs::path& path) const {
        // The iterator does not yield the starting folder, so that one is changed here. Inside it,
        // lchown changes a link itself and not the file it points to. A failed assertion leaves
        // this function but does not end the calling test.
        ASSERT_EQ(::chown(path.c_str(), uid_, gid_), 0);
        for (const auto& entry : fs::recursive_directory_iterator(path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), uid_, gid_), 0);
        }
    }

private:
    std::string name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace

// sudo -E keeps the invoking user's HOME: as administrator the tool runs no program from that home.
TEST(ZorvKillSuiteCommands, AsAdministratorNoProgramOfTheInvokingUsersHomeRuns) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs administrator rights to make a second user";
    }
    TemporaryUser user;
    ASSERT_TRUE(user.exists());
    TemporaryFolder folders;
    const auto home = folders / "home";
    // Outside the home folder, so handing the home over does not touch it.
    const auto marker = folders / "ran-as-administrator";
    writeFile(home / ".local/bin/zorvram", "#!/bin/sh\ntouch '" + marker.string() + "'\necho planted\n");
    // Others may read and run the script too, so after the hand-over its owner is what differs,
    // not whether it can be run.
    fs::permissions(home / ".local/bin/zorvram", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                                     fs::perms::others_read | fs::perms::others_exec);
    std::map<std::string, std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        auto equals = text.find('=');
        environment[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
    }
    // The user's own folders, as sudo -E passes them on; the data folders stay the test's own, so
    // nothing of the administrator's real home is written.
    environment["HOME"] = home.string();
    environment["XDG_RUNTIME_DIR"] = (home / "runtime").string();
    auto run = [&] { return ZorvProcessRunner::run(ZORVKILL_BINARY, {"ram-thaw"}, std::nullopt, environment, true); };

    // While the home is the administrator's own, its program runs: the test sees a run when one happens.
    const auto own = run();
    EXPECT_EQ(own.exitCode, 0) << own.stderr;
    ASSERT_TRUE(fs::exists(marker));
    // Removed so that a marker found after the second run can come from that run alone.
    fs::remove(marker);

    user.give(home);
    const auto theirs = run();
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_NE(theirs.stdout, "planted\n");
    // The script is treated as if it were not there, giving the same status as a missing tool.
    // This too relies on no other zorvram being on the search path.
    EXPECT_EQ(theirs.exitCode, 127) << theirs.stdout << theirs.stderr;
}
