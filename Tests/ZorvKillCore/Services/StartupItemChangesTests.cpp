/*
 * Checks how startup items are switched, added, removed and launched, with the session's folders
 * and tools replaced by ones the test controls. The fixture points the service's settings at a
 * temporary folder and plugs in a tool runner, an administrator prompt and a trash that record
 * what they are asked. A test builds an item, calls a freshly made service and compares the result
 * with the expected message, the exact argument vectors and the files left behind. The recorders
 * keep adding up within a test, so they are cleared between steps where a later comparison needs
 * an empty list. Two tests go further and run real programs from the temporary folder.
 */
#include "FakeProcessActionPlatform.hpp"
#include "Support/TestEnvironment.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/Files.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>

using namespace zorv;
using zorv::testing::FakeAdminPrompt;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;
namespace fs = std::filesystem;
using Outcome = platform::AdminCommandResult::Outcome;
using Argv = std::vector<std::string>;

namespace {

// The values arrive as positional parameters, so the shell never parses them as code; the word
// `sh` after the script fills `$0`. For a daemon being enabled, `$1` is launchctl, `$2` and `$3`
// are `enable system/com.example.daemon`, and `$4` to `$6` are `bootstrap system` and the plist.
// The first command decides the exit status, and `|| true` drops a failure of the second.
constexpr const char* launchctlScript = R"("$1" "$2" "$3" && ("$1" "$4" "$5" "$6" || true))";
// The same shape for systemctl, with the unit name in `$3` used by both commands and the two verbs
// in `$2` and `$4`. The `--` keeps a name from being read as an option.
constexpr const char* systemUnitScript = R"("$1" "$2" -- "$3" && ("$1" "$4" -- "$3" || true))";

// Records every tool run as its argument vector (the tool first) and answers from a table; a tool
// listed as missing cannot be started.
struct RecordingTools {
    // Keyed by the whole argument vector, so an answer set for `enable` leaves `disable` alone. A
    // call that is not listed gets a default output, which these tests rely on as a success.
    std::map<Argv, SystemToolOutput> outputs;
    std::set<std::string> missing;
    std::vector<Argv> calls;

    ChangeToolRunner runner() {
        // Captures `this`, so the runner must not outlive the recorder.
        return [this](const fs::path& tool, const Argv& arguments) {
            Argv call{tool.string()};
            call.insert(call.end(), arguments.begin(), arguments.end());
            // Recorded before the check for a missing tool, so an attempt that could not start
            // still shows up in `calls`.
            calls.push_back(call);
            if (missing.contains(tool.string())) {
                throw ZorvProcessError::binaryNotFound(tool.string());
            }
            auto found = outputs.find(call);
            return found == outputs.end() ? SystemToolOutput{} : found->second;
        };
    }
};

class RecordingTrash : public platform::Trash {
public:
    // Tests change this to make a move fail. Nothing is moved on disk either way, and the path is
    // recorded even when the outcome is a failure.
    platform::TrashOutcome outcome{true, ""};
    std::vector<fs::path> moved;

    platform::TrashOutcome moveToTrash(const fs::path& item) override {
        moved.push_back(item);
        return outcome;
    }
};

// Returns the path so that fixture members can be initialised with it. The default script does
// nothing and exits with 0; the file has to exist because the service looks for the tool before it
// asks the administrator.
fs::path makeExecutable(const fs::path& file, const std::string& script = "#!/bin/sh\n") {
    writeFile(file, script);
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

// Switches the language of the messages for one scope through the shared defaults. Leaving the
// scope removes the key instead of bringing back an earlier value, so the checks that follow see
// the default language again.
struct ScopedLanguage {
    explicit ScopedLanguage(const std::string& code) {
        platform::Defaults::standard().set("com.vantorel.preferredLanguage", code);
    }
    ~ScopedLanguage() { platform::Defaults::standard().remove("com.vantorel.preferredLanguage"); }
};

struct StartupChanges : ::testing::Test {
    // Members are initialised in the order they are declared. The folder must come before the two
    // tool files made in it, and all of them, with the recorders, before `settings`, whose
    // initialiser reads them.
    TemporaryFolder root;
    RecordingTools tools;
    std::shared_ptr<FakeAdminPrompt> prompt = std::make_shared<FakeAdminPrompt>();
    std::shared_ptr<RecordingTrash> trash = std::make_shared<RecordingTrash>();
    fs::path launchctl = makeExecutable(root / "bin/launchctl");
    fs::path systemctl = makeExecutable(root / "bin/systemctl");
    StartupItemsService::Settings settings = [this] {
        StartupItemsService::Settings made;
        // This number ends up in the launchd domain of the user, which is why the expected calls
        // say `gui/501`.
        made.userID = 501;
        made.userLaunchAgents = root / "home/Library/LaunchAgents";
        made.launchctl = launchctl;
        made.session.userAutostart = root / "config/autostart";
        made.session.globalAutostart = {root / "etc/xdg/autostart"};
        made.session.userUnits = root / "config/systemd/user";
        // Both lists put the administrator's folder under `etc` before the one for packaged units
        // under `usr/lib`.
        made.session.globalUserUnits = {root / "etc/systemd/user", root / "usr/lib/systemd/user"};
        made.session.systemUnits = {root / "etc/systemd/system", root / "usr/lib/systemd/system"};
        made.session.systemctl = systemctl;
        made.runChangeTool = tools.runner();
        made.adminPrompt = prompt;
        made.trash = trash;
        return made;
    }();

    // Builds a new service on each call, so a change a test makes to `settings` takes effect from
    // the next call on.
    StartupItemsService service() const { return StartupItemsService(settings); }

    // The display name is the same for all items, so the expected messages can name "Thing"
    // whatever the label or file is.
    static StartupItem makeItem(StartupItemKind kind, std::string label, std::optional<std::string> path) {
        StartupItem item;
        item.kind = kind;
        item.label = std::move(label);
        item.displayName = "Thing";
        item.plistPath = std::move(path);
        return item;
    }
};

StartupToggleResult ok(std::string message) {
    return {true, false, std::move(message)};
}
StartupToggleResult failed(std::string message, bool hint = false) {
    return {false, hint, std::move(message)};
}

} // namespace

namespace zorv {
// Lets a failed comparison print the message and flags instead of raw bytes. It has to be in the
// namespace of the result type, since googletest finds it by argument-dependent lookup.
void PrintTo(const StartupToggleResult& result, std::ostream* out) {
    *out << "{succeeded " << result.succeeded << ", hint " << result.openSystemSettingsHint << ", \"" << result.message
         << "\"}";
}
} // namespace zorv

TEST_F(StartupChanges, ItemsOnlyTheSystemSettingsChangeAreLeftAloneWithTheHint) {
    auto helper = makeItem(StartupItemKind::loginApp, "com.example.helper", std::nullopt);
    helper.managedInSystemSettingsOnly = true;
    EXPECT_EQ(service().setEnabled(true, helper),
              failed("Thing is managed by the desktop's own startup settings.", true));
    // An empty path counts as no file at all, and the answer sends the user to the desktop's
    // settings.
    auto noFile = makeItem(StartupItemKind::userAgent, "com.example.none", "");
    EXPECT_EQ(service().setEnabled(false, noFile),
              failed("No startup file is associated with Thing. Manage it in the desktop's startup settings.", true));
    // This kind is refused although it has a path and does not carry the flag set on the helper
    // above.
    auto registered = makeItem(StartupItemKind::smLoginHelper, "com.example.sm", "/x/com.example.sm.plist");
    EXPECT_EQ(service().setEnabled(true, registered), failed("Managed by the desktop's startup settings.", true));
    {
        ScopedLanguage turkish("tr");
        EXPECT_EQ(service().setEnabled(true, helper).message,
                  "Thing masaüstünün kendi başlangıç ayarlarından yönetiliyor.");
    }
    // None of the refusals got as far as a tool or a password prompt.
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_TRUE(prompt->commands.empty());
}

TEST_F(StartupChanges, UserLaunchAgentsSwitchTheOverrideThenLoadOrUnload) {
    const auto plist = (root / "home/Library/LaunchAgents/com.example.agent.plist").string();
    const auto agent = makeItem(StartupItemKind::userAgent, "com.example.agent", plist);
    // Unloading a job that was not loaded fails; the result does not care.
    tools.outputs[{launchctl.string(), "bootout", "gui/501", plist}] = {3, "", "Boot-out failed: 3: No such process"};

    EXPECT_EQ(service().setEnabled(false, agent), ok("Disabled startup item: Thing"));
    EXPECT_EQ(service().setEnabled(true, agent), ok("Enabled startup item: Thing"));
    // The override is switched first in both directions. When enabling, this order is required,
    // because launchd refuses to load a service that is still marked as disabled.
    EXPECT_EQ(tools.calls, (std::vector<Argv>{{launchctl.string(), "disable", "gui/501/com.example.agent"},
                                              {launchctl.string(), "bootout", "gui/501", plist},
                                              {launchctl.string(), "enable", "gui/501/com.example.agent"},
                                              {launchctl.string(), "bootstrap", "gui/501", plist}}));

    // A refusal: the tool's own text, else an English line with the status, whatever the language.
    ScopedLanguage turkish("tr");
    tools.calls.clear();
    // Error text made of blanks counts as none after trimming, so the message is built from the
    // verb and the status 5.
    tools.outputs[{launchctl.string(), "enable", "gui/501/com.example.agent"}] = {5, "", " \n"};
    EXPECT_EQ(service().setEnabled(true, agent), failed("launchctl enable failed (5)"));
    // A refused `enable` ends the attempt: there is one call and no `bootstrap` after it.
    EXPECT_EQ(tools.calls.size(), 1u);
    tools.outputs[{launchctl.string(), "enable", "gui/501/com.example.agent"}] = {5, "", "Not privileged\n"};
    EXPECT_EQ(service().setEnabled(true, agent), failed("Not privileged"));
    // The refusal is stored for the `enable` call alone, so switching off still works and its
    // message is in the chosen language.
    EXPECT_EQ(service().setEnabled(false, agent), ok("Açılışta başlatma kapatıldı: Thing"));

    // The runner now throws instead of returning an output, and the service turns the exception
    // into a translated message that names the tool.
    tools.missing.insert(launchctl.string());
    EXPECT_EQ(service().setEnabled(true, agent), failed("Gerekli '" + launchctl.string() + "' aracı bulunamadı."));
}

TEST_F(StartupChanges, GlobalAgentsFallBackToTheAdministratorAndDaemonsGoStraightThere) {
    const std::string globalPlist = "/Library/LaunchAgents/com.example.global.plist";
    const auto global = makeItem(StartupItemKind::globalAgent, "com.example.global", globalPlist);
    // The user's own attempt is refused first, which is what sends the request on to the
    // administrator.
    tools.outputs[{launchctl.string(), "disable", "gui/501/com.example.global"}] = {1, "", "Operation not permitted"};
    prompt->answer = {Outcome::finished, 0, "", ""};

    EXPECT_EQ(service().setEnabled(false, global), ok("Disabled system startup service: Thing"));
    // The refused `disable` is the only direct call. The `bootout` is left to the administrator's
    // script, which repeats the switch and keeps the user's domain `gui/501`.
    EXPECT_EQ(tools.calls, (std::vector<Argv>{{launchctl.string(), "disable", "gui/501/com.example.global"}}));
    EXPECT_EQ(prompt->commands,
              (std::vector<Argv>{{"/bin/sh", "-c", launchctlScript, "sh", launchctl.string(), "disable",
                                  "gui/501/com.example.global", "bootout", "gui/501", globalPlist}}));

    // Reached through "..", the daemon's file is checked and used in its standardised form.
    tools.calls.clear();
    prompt->commands.clear();
    const auto daemon = makeItem(StartupItemKind::systemDaemon, "com.example.daemon",
                                 "/Library/LaunchAgents/../LaunchDaemons/com.example.daemon.plist");
    EXPECT_EQ(service().setEnabled(true, daemon), ok("Enabled system startup service: Thing"));
    // For a daemon there is no attempt without the administrator, and the domain is `system`
    // instead of the user's.
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(prompt->commands, (std::vector<Argv>{{"/bin/sh", "-c", launchctlScript, "sh", launchctl.string(),
                                                    "enable", "system/com.example.daemon", "bootstrap", "system",
                                                    "/Library/LaunchDaemons/com.example.daemon.plist"}}));

    // Pairs an answer of the prompt with the message the user gets. A cancellation is recognised
    // by its outcome or by the text of a finished command, in either spelling and whatever the
    // case. Other text is shown trimmed, blank text gives a general sentence, and a prompt program
    // that is not there is named in the message.
    const std::pair<platform::AdminCommandResult, std::string> answers[] = {
        {{Outcome::dismissed, 126, "", ""}, "Administrator authorization cancelled."},
        {{Outcome::finished, 1, "execution error: User canceled. (-128)", ""},
         "Administrator authorization cancelled."},
        {{Outcome::finished, 1, "Request CANCELLED by user", ""}, "Administrator authorization cancelled."},
        {{Outcome::finished, 1, "  Bootstrap failed: 5: Input/output error\n", ""},
         "Bootstrap failed: 5: Input/output error"},
        {{Outcome::finished, 1, "\n", ""}, "Failed to toggle system service."},
        {{Outcome::unavailable, 0, "", "/usr/bin/pkexec"}, "Required executable '/usr/bin/pkexec' was not found."},
        {{Outcome::failedToStart, 0, "", "cannot start /usr/bin/pkexec: Permission denied"},
         "cannot start /usr/bin/pkexec: Permission denied"},
    };
    for (const auto& [answer, message] : answers) {
        prompt->answer = answer;
        EXPECT_EQ(service().setEnabled(true, daemon), failed(message)) << message;
    }
    ScopedLanguage turkish("tr");
    prompt->answer = {Outcome::dismissed, 126, "", ""};
    EXPECT_EQ(service().setEnabled(true, daemon).message, "Yönetici doğrulaması iptal edildi.");

    // Without launchctl nobody is asked for a password.
    prompt->commands.clear();
    // With the file gone the service answers before it prompts. The Turkish scope above is still
    // open, hence the language of the message.
    fs::remove(launchctl);
    EXPECT_EQ(service().setEnabled(true, daemon), failed("Gerekli '" + launchctl.string() + "' aracı bulunamadı."));
    EXPECT_TRUE(prompt->commands.empty());
}

TEST(StartupAdminCommand, OnlyCheckedDomainsLabelsAndPathsMakeACommand) {
    EXPECT_EQ(StartupItemsService::buildSafeAdminLaunchctlCommand(true, "system", "com.example.d",
                                                                  "/Library/LaunchDaemons/com.example.d.plist"),
              "/bin/launchctl enable 'system/com.example.d' && (/bin/launchctl bootstrap 'system' "
              "'/Library/LaunchDaemons/com.example.d.plist' || true)");
    // The path is normalised before it is checked: `/Library/LaunchAgents/./x/../a b.plist`
    // becomes `/Library/LaunchAgents/a b.plist`. A blank is accepted in a path, which is quoted in
    // the command, but not in a label.
    EXPECT_EQ(StartupItemsService::buildSafeAdminLaunchctlCommand(false, "gui/501", "a_b@c-1",
                                                                  "/Library/LaunchAgents/./x/../a b.plist"),
              "/bin/launchctl disable 'gui/501/a_b@c-1' && (/bin/launchctl bootout 'gui/501' "
              "'/Library/LaunchAgents/a b.plist' || true)");

    const std::string good = "/Library/LaunchDaemons/com.example.d.plist";
    // Each row spoils one of the three parts and keeps the other two valid, so a row that is
    // accepted points at the check that let it through. The whole text must match, which is why a
    // trailing newline is refused. `/Library/LaunchDaemons/../../etc/evil.plist` normalises to
    // `/etc/evil.plist`, and `LaunchDaemonsX` shows that the folder name must match in full, not
    // as a prefix. Quotes are refused because they could end the quoting in the command.
    const std::tuple<std::string, std::string, std::string> refused[] = {
        {"gui/", "com.example.d", good},
        {"gui/50a", "com.example.d", good},
        {"user/501", "com.example.d", good},
        {"system ", "com.example.d", good},
        {"gui/501\n", "com.example.d", good},
        {"system", "", good},
        {"system", "com.example d", good},
        {"system", "com/example", good},
        {"system", "com.example'd", good},
        {"system", "com.example\"d", good},
        {"system", "com.example;d", good},
        {"system", "com.example.d\n", good},
        {"system", "çom.example", good},
        {"system", "$(id)", good},
        {"system", "com.example.d", "/Library/LaunchDaemons/../../etc/evil.plist"},
        {"system", "com.example.d", "/Library/LaunchDaemonsX/com.example.d.plist"},
        {"system", "com.example.d", "/tmp/Library/LaunchDaemons/com.example.d.plist"},
        {"system", "com.example.d", "Library/LaunchDaemons/com.example.d.plist"},
        {"system", "com.example.d", "/Library/LaunchDaemons/com.example.d.plist.bak"},
        {"system", "com.example.d", "/Library/LaunchDaemons/it's.plist"},
        {"system", "com.example.d", "/Library/LaunchDaemons/a\"b.plist"},
        {"system", "com.example.d", "/Library/LaunchDaemons/a;reboot;.plist"},
        {"system", "com.example.d", ""},
    };
    for (const auto& [domain, label, path] : refused) {
        EXPECT_EQ(StartupItemsService::buildSafeAdminLaunchctlCommand(true, domain, label, path), std::nullopt)
            << domain << " | " << label << " | " << path;
    }
}

TEST_F(StartupChanges, UnsafeAdministratorInputNeverReachesAPrompt) {
    // The same kinds of bad label and path, this time through `setEnabled`, where they have to
    // stop the request before the prompt.
    const std::pair<std::string, std::string> cases[] = {
        {"com.example d", "/Library/LaunchDaemons/com.example.d.plist"},
        {"com/example", "/Library/LaunchDaemons/com.example.d.plist"},
        {"com.example\"", "/Library/LaunchDaemons/com.example.d.plist"},
        {"com.example.d", "/etc/com.example.d.plist"},
        {"com.example.d", "/Library/LaunchDaemons/com.example.d.txt"},
    };
    for (const auto& [label, path] : cases) {
        EXPECT_EQ(service().setEnabled(true, makeItem(StartupItemKind::systemDaemon, label, path)),
                  failed("Invalid system service descriptor."))
            << label << " " << path;
    }
    EXPECT_TRUE(prompt->commands.empty());
    EXPECT_TRUE(tools.calls.empty());
}

TEST_F(StartupChanges, AutostartEntriesSwitchThroughTheUsersCopy) {
    const auto userEntry = root / "config/autostart/notes.desktop";
    writeFile(userEntry, "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n");
    const auto own = makeItem(StartupItemKind::loginApp, "notes.desktop", userEntry.string());
    // Switching an entry off stops nothing that runs, and the message says only what was done.
    EXPECT_EQ(service().setEnabled(false, own), ok("Disabled startup item: Thing"));
    // Switching off adds one key and leaves the other lines as they were.
    EXPECT_EQ(platform::files::read(userEntry), "[Desktop Entry]\nType=Application\nName=Notes\nExec=notes\n"
                                                "Hidden=true\n");
    EXPECT_TRUE(service().setEnabled(true, own).succeeded);
    // Looks at the parsed value instead of the text, so both removing the key and writing
    // `Hidden=false` would pass.
    EXPECT_EQ(platform::desktop::parseEntry(*platform::files::read(userEntry)).hidden, false);

    // Everyone's entry is switched off by a copy in the user's folder and on again by removing it.
    const auto everyones = root / "etc/xdg/autostart/sync.desktop";
    const std::string everyonesText = "[Desktop Entry]\nType=Application\nName=Sync\nExec=sync-agent --quiet\n";
    writeFile(everyones, everyonesText);
    const auto userCopy = root / "config/autostart/sync.desktop";
    const auto global = makeItem(StartupItemKind::globalAgent, "sync.desktop", everyones.string());
    EXPECT_EQ(service().setEnabled(false, global), ok("Disabled startup item: Thing"));
    EXPECT_EQ(platform::files::read(everyones), everyonesText);
    // The copy carries the full entry plus the key and has the same file name, because an entry in
    // the user's folder replaces the one of that name for everyone.
    EXPECT_EQ(platform::files::read(userCopy), everyonesText + "Hidden=true\n");
    // The list now shows the user's copy; enabling it lets everyone's entry start again.
    const auto copy = makeItem(StartupItemKind::loginApp, "sync.desktop", userCopy.string());
    // The copy is deleted because an entry of the same name exists for everyone and is not hidden.
    // The `notes.desktop` entry above has no such counterpart, so enabling it kept the file.
    EXPECT_EQ(service().setEnabled(true, copy), ok("Enabled startup item: Thing"));
    EXPECT_FALSE(fs::exists(userCopy));
    EXPECT_EQ(platform::files::read(everyones), everyonesText);

    // An entry switched off for everyone stays a copy that switches it on for this user.
    writeFile(everyones, everyonesText + "Hidden=true\n");
    EXPECT_TRUE(service().setEnabled(true, global).succeeded);
    // Deleting the copy would not help here, since the hidden entry for everyone would apply
    // again. The value is replaced in the copy, so the key does not appear twice.
    EXPECT_EQ(platform::files::read(userCopy), everyonesText + "Hidden=false\n");

    writeFile(root / "elsewhere/x.desktop", everyonesText);
    // The path begins inside the autostart folder but normalises to `elsewhere/x.desktop`, so it
    // is refused although the file exists.
    EXPECT_EQ(service().setEnabled(false, makeItem(StartupItemKind::loginApp, "x.desktop",
                                                   (root / "config/autostart/../../elsewhere/x.desktop").string())),
              failed("Invalid system service descriptor."));
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_TRUE(prompt->commands.empty());
}

TEST_F(StartupChanges, UserUnitsGoThroughSystemctlAndGlobalOnesFallBackToTheAdministrator) {
    const auto unitFile = (root / "config/systemd/user/backup.service").string();
    const auto unit = makeItem(StartupItemKind::userAgent, "backup.service", unitFile);
    const auto sc = systemctl.string();
    // Asks whether the unit runs. Status 0 means it does, and that is also what the recorder gives
    // for a call that is not listed.
    const Argv isActive{sc, "--user", "is-active", "--quiet", "--", "backup.service"};
    // "Stopped" only when the unit ran and the stop went through.
    EXPECT_EQ(service().setEnabled(false, unit), ok("Disabled & stopped startup item: Thing"));
    // Status 3 means the unit is not running, so the message does not claim that it was stopped.
    tools.outputs[isActive] = {3, "", ""};
    EXPECT_EQ(service().setEnabled(false, unit), ok("Disabled startup item: Thing"));
    tools.outputs.erase(isActive);
    // The unit now counts as running but the stop fails. The switch itself worked, so the result
    // is still a success, with the shorter message.
    tools.outputs[{sc, "--user", "stop", "--", "backup.service"}] = {5, "", "Unit backup.service not loaded."};
    EXPECT_EQ(service().setEnabled(false, unit), ok("Disabled startup item: Thing"));
    {
        ScopedLanguage turkish("tr");
        // The stop has to succeed for a moment to get the longer message in Turkish; the failure
        // is put back afterwards for the calls compared below.
        tools.outputs.erase({sc, "--user", "stop", "--", "backup.service"});
        EXPECT_EQ(service().setEnabled(false, unit).message, "Açılışta başlatma kapatıldı ve durduruldu: Thing");
        tools.outputs[{sc, "--user", "stop", "--", "backup.service"}] = {5, "", "Unit backup.service not loaded."};
    }
    tools.calls.clear();
    EXPECT_EQ(service().setEnabled(false, unit), ok("Disabled startup item: Thing"));
    EXPECT_EQ(service().setEnabled(true, unit), ok("Enabled startup item: Thing"));
    // The question whether the unit runs has to come before the stop, since afterwards the answer
    // would no longer tell whether there was anything to stop. Enabling starts the unit without
    // asking.
    EXPECT_EQ(tools.calls, (std::vector<Argv>{{sc, "--user", "disable", "--", "backup.service"},
                                              isActive,
                                              {sc, "--user", "stop", "--", "backup.service"},
                                              {sc, "--user", "enable", "--", "backup.service"},
                                              {sc, "--user", "start", "--", "backup.service"}}));
    tools.outputs[{sc, "--user", "enable", "--", "backup.service"}] = {1, "", ""};
    // With no error text, the message is built from the verb and the status, as for launchctl.
    EXPECT_EQ(service().setEnabled(true, unit), failed("systemctl enable failed (1)"));
    tools.missing.insert(sc);
    EXPECT_EQ(service().setEnabled(true, unit), failed("Required executable '" + sc + "' was not found."));
    tools.missing.clear();
    EXPECT_TRUE(prompt->commands.empty());

    // A unit everyone gets: this user's manager first, then the administrator for every user.
    tools.calls.clear();
    const auto shared = makeItem(StartupItemKind::globalAgent, "tracker.service",
                                 (root / "usr/lib/systemd/user/tracker.service").string());
    // A user's manager that cannot be reached fails the first attempt, and this failure leads to
    // the administrator.
    tools.outputs[{sc, "--user", "disable", "--", "tracker.service"}] = {1, "", "Failed to connect to bus"};
    prompt->answer = {Outcome::finished, 0, "", ""};
    EXPECT_EQ(service().setEnabled(false, shared), ok("Disabled system startup service: Thing"));
    // The administrator's command is a single systemctl call for all users, so it needs no shell
    // script and has no stop step.
    EXPECT_EQ(prompt->commands, (std::vector<Argv>{{sc, "--global", "disable", "--", "tracker.service"}}));
}

TEST_F(StartupChanges, SystemUnitsAskTheAdministratorWithCheckedNamesOnly) {
    const auto sc = systemctl.string();
    const auto daemon = makeItem(StartupItemKind::systemDaemon, "cups.service",
                                 (root / "usr/lib/systemd/system/cups.service").string());
    prompt->answer = {Outcome::finished, 0, "", ""};
    EXPECT_EQ(service().setEnabled(true, daemon), ok("Enabled system startup service: Thing"));
    EXPECT_EQ(service().setEnabled(false, daemon), ok("Disabled system startup service: Thing"));
    // The order follows the script's parameters: tool, first verb, unit name, second verb. The
    // unit file is never created in this test, so the checks before it work on the path alone.
    EXPECT_EQ(prompt->commands,
              (std::vector<Argv>{{"/bin/sh", "-c", systemUnitScript, "sh", sc, "enable", "cups.service", "start"},
                                 {"/bin/sh", "-c", systemUnitScript, "sh", sc, "disable", "cups.service", "stop"}}));
    prompt->commands.clear();

    // The file always matches the name and lies in the right folder, so the name alone is what
    // gets refused. Other unit types such as `x.socket`, a name with nothing before `.service`,
    // and a backslash escape like `x\x2d.service` are all turned down.
    for (const char* name :
         {"a b.service", "..service", "a..b.service", "-now.service", "x;reboot.service", "x\".service", "x'.service",
          "x$(id).service", "x\n.service", "x.socket", ".service", "ünit.service", "x\\x2d.service"}) {
        auto unsafe = makeItem(StartupItemKind::systemDaemon, name, (root / "usr/lib/systemd/system" / name).string());
        EXPECT_EQ(service().setEnabled(true, unsafe), failed("Invalid system service descriptor.")) << name;
    }
    // The file must be the unit of that name, directly in a unit folder of its scope.
    for (const fs::path& file :
         {root / "usr/lib/systemd/system/other.service", root / "elsewhere/cups.service",
          root / "usr/lib/systemd/system/sub/cups.service", root / "config/systemd/user/cups.service"}) {
        // The name is valid here and the place is wrong: a file of another name, a folder that
        // holds no units, a subfolder, and the user's unit folder for an item of the system.
        auto misplaced = makeItem(StartupItemKind::systemDaemon, "cups.service", file.string());
        EXPECT_EQ(service().setEnabled(true, misplaced), failed("Invalid system service descriptor.")) << file;
    }
    EXPECT_TRUE(prompt->commands.empty());
    EXPECT_TRUE(tools.calls.empty());

    // As with launchctl, a missing tool is reported without asking for a password.
    fs::remove(systemctl);
    EXPECT_EQ(service().setEnabled(true, daemon), failed("Required executable '" + sc + "' was not found."));
    EXPECT_TRUE(prompt->commands.empty());
}

TEST_F(StartupChanges, AdministratorScriptsPassValuesAsArgumentsAndOnlyTheSwitchDecides) {
    // Run the commands the prompt was given, without the prompt, against a tool that logs its arguments.
    const auto log = root / "log";
    // The tool writes each argument in brackets, one line per call, so the log shows where one
    // argument ends and the next begins. It exits with 0 for `enable`, 3 for `start` and
    // `bootstrap`, and 4 for anything else, `disable` included.
    const auto tool =
        makeExecutable(root / "bin/logging-tool", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\" >> '" +
                                                      log.string() + "'; done\necho >> '" + log.string() +
                                                      "'\ncase \"$1\" in enable) exit 0;; start|bootstrap) "
                                                      "exit 3;; *) exit 4;; esac\n");
    settings.launchctl = tool;
    settings.session.systemctl = tool;
    prompt->answer = {Outcome::finished, 0, "", ""};
    service().setEnabled(true, makeItem(StartupItemKind::systemDaemon, "cups.service",
                                        (root / "usr/lib/systemd/system/cups.service").string()));
    service().setEnabled(false, makeItem(StartupItemKind::systemDaemon, "cups.service",
                                         (root / "usr/lib/systemd/system/cups.service").string()));
    // `$(id)` would be replaced if the shell read the path as code. The log further down has it
    // unchanged, which shows that it stayed a plain argument.
    service().setEnabled(
        true, makeItem(StartupItemKind::systemDaemon, "com.example.d", "/Library/LaunchDaemons/a b $(id).plist"));
    // An assertion that ends the test, since the statuses below are compared in the order of these
    // three commands.
    ASSERT_EQ(prompt->commands.size(), 3u);
    std::vector<std::int32_t> statuses;
    for (const auto& command : prompt->commands) {
        statuses.push_back(ZorvProcessRunner::run(command.front(), Argv(command.begin() + 1, command.end())).exitCode);
    }
    // The first and third give 0 because `enable` worked, although the `start` and `bootstrap`
    // after it ended with 3. The second gives 4 because `disable` failed; `&&` then skips the
    // stop, so the log has no line for it.
    EXPECT_EQ(statuses, (std::vector<std::int32_t>{0, 4, 0}));
    EXPECT_EQ(platform::files::read(log), "[enable][--][cups.service]\n[start][--][cups.service]\n"
                                          "[disable][--][cups.service]\n"
                                          "[enable][system/com.example.d]\n"
                                          "[bootstrap][system][/Library/LaunchDaemons/a b $(id).plist]\n");
}

TEST_F(StartupChanges, AddLoginAppWritesAnAutostartEntryOpenedAtLogin) {
    const auto app = root / "apps/My Editor.desktop";
    writeFile(app, "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\n");
    // The name comes from the file name without its extension, "My Editor", and not from the
    // `Name=Editor` line inside.
    EXPECT_EQ(service().addLoginApp(app), ok("Added My Editor to the autostart entries."));
    const auto entry = root / "config/autostart/com.vantorel.zorvkill.startup.my-editor.desktop";
    // A desktop entry is not a program, so it is opened through `gio launch`. The path is quoted
    // because of its blank; without the quotes it would be read as two arguments.
    EXPECT_EQ(platform::files::read(entry), "[Desktop Entry]\nType=Application\nName=My Editor\nExec=/usr/bin/gio "
                                            "launch \"" +
                                                app.string() + "\"\n");
    const auto parsed = platform::desktop::parseEntry(*platform::files::read(entry));
    // Reads the written line back with the parser, which shows that the quoting gives the original
    // path again as one argument.
    EXPECT_EQ(parsed.command, (Argv{"/usr/bin/gio", "launch", app.string()}));
    EXPECT_EQ(parsed.name, "My Editor");

    // Any other file is run itself; the name becomes a label of letters and digits of any script.
    const auto script = root / "apps/Çay Saati (v2).sh";
    writeFile(script, "#!/bin/sh\n");
    ScopedLanguage turkish("tr");
    // The path is normalised before it is written, so the command read back below is the plain
    // script path without `./x/../`.
    EXPECT_EQ(service().addLoginApp(root / "apps/./x/../Çay Saati (v2).sh"),
              ok("Çay Saati (v2) oturum açılışında başlayacak uygulamalara eklendi."));
    // Letters become lower case, and a run of other characters becomes one dash, with none left at
    // the end: "Çay Saati (v2)" gives `çay-saati-v2`, where the blank and the bracket share a
    // dash.
    const auto scriptEntry = root / "config/autostart/com.vantorel.zorvkill.startup.çay-saati-v2.desktop";
    ASSERT_TRUE(fs::exists(scriptEntry));
    EXPECT_EQ(platform::desktop::parseEntry(*platform::files::read(scriptEntry)).command, Argv{script.string()});

    // Only punctuation gives "app"; adding it twice writes the same file again.
    writeFile(root / "apps/!!!.sh", "");
    EXPECT_TRUE(service().addLoginApp(root / "apps/!!!.sh").succeeded);
    EXPECT_TRUE(service().addLoginApp(root / "apps/!!!.sh").succeeded);
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(root / "config/autostart")) {
        names.push_back(file.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"com.vantorel.zorvkill.startup.app.desktop",
                                               "com.vantorel.zorvkill.startup.my-editor.desktop",
                                               "com.vantorel.zorvkill.startup.çay-saati-v2.desktop"}));
    EXPECT_TRUE(tools.calls.empty());
}

TEST_F(StartupChanges, AddLoginAppIntoAGivenFolderAndItsFailures) {
    const auto app = root / "apps/Tool";
    writeFile(app, "");
    // The second argument replaces the default folder, which is not even created, as the check
    // below shows. The target folder need not exist beforehand.
    EXPECT_TRUE(service().addLoginApp(app, root / "chosen").succeeded);
    EXPECT_TRUE(fs::exists(root / "chosen/com.vantorel.zorvkill.startup.tool.desktop"));
    EXPECT_FALSE(fs::exists(root / "config/autostart"));

    EXPECT_EQ(service().addLoginApp(root / "apps/Missing.desktop"), failed("Selected application does not exist."));
    // A regular file with the folder's name makes it impossible to create the entry inside.
    writeFile(root / "blocked", "a file where the folder should be");
    const auto blocked = service().addLoginApp(app, root / "blocked");
    EXPECT_FALSE(blocked.succeeded);
    // `rfind` from position 0 tests for the beginning of the text. The rest is the system's own
    // wording, so it is only required not to be empty.
    EXPECT_EQ(blocked.message.rfind("Could not save startup entry: ", 0), 0u) << blocked.message;
    EXPECT_GT(blocked.message.size(), std::string("Could not save startup entry: ").size());
    EXPECT_TRUE(tools.calls.empty());
}

TEST_F(StartupChanges, OnlyTheUsersOwnAgentsGoToTheTrash) {
    const auto plist = root / "home/Library/LaunchAgents/com.example.agent.plist";
    writeFile(plist, "");
    auto agent = makeItem(StartupItemKind::userAgent, "com.example.agent", plist.string());
    EXPECT_EQ(service().moveUserAgentToTrash(agent), ok("Moved Thing startup agent to Trash."));
    // The agent is unloaded while its plist is still in place, since `bootout` is given that path.
    // Unlike in `setEnabled`, unloading comes before the switch.
    EXPECT_EQ(tools.calls, (std::vector<Argv>{{launchctl.string(), "bootout", "gui/501", plist.string()},
                                              {launchctl.string(), "disable", "gui/501/com.example.agent"}}));
    EXPECT_EQ(trash->moved, std::vector<fs::path>{plist});

    // A failed move keeps the agent stopped and switched off, and says why.
    tools.calls.clear();
    trash->outcome = {false, "The Trash cannot be reached."};
    EXPECT_EQ(service().moveUserAgentToTrash(agent), failed("The Trash cannot be reached."));
    // Both launchctl calls were made before the move failed, and no further calls undo them.
    EXPECT_EQ(tools.calls.size(), 2u);
    trash->outcome = {true, ""};

    tools.calls.clear();
    const auto unit = root / "config/systemd/user/backup.service";
    const auto sc = systemctl.string();
    EXPECT_TRUE(service()
                    .moveUserAgentToTrash(makeItem(StartupItemKind::userAgent, "backup.service", unit.string()))
                    .succeeded);
    // A unit goes the same way, stopped first and then disabled, without asking whether it runs.
    EXPECT_EQ(tools.calls, (std::vector<Argv>{{sc, "--user", "stop", "--", "backup.service"},
                                              {sc, "--user", "disable", "--", "backup.service"}}));
    tools.calls.clear();
    const auto entry = root / "config/autostart/notes.desktop";
    EXPECT_TRUE(
        service().moveUserAgentToTrash(makeItem(StartupItemKind::loginApp, "notes.desktop", entry.string())).succeeded);
    // An autostart entry has nothing to unload, so it goes straight to the trash. The file was
    // never written here, so the service passes the path on without checking that it exists.
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(trash->moved.back(), entry);

    trash->moved.clear();
    EXPECT_EQ(service().moveUserAgentToTrash(makeItem(StartupItemKind::userAgent, "x", std::nullopt)),
              failed("No startup file to remove."));
    const std::string refused =
        "Only your own autostart entries and systemd user units can be moved to Trash directly.";
    // Covers folders for everyone, a sibling whose name merely begins like the right one, a path
    // that leaves the folder through `..`, and the folder itself. The item says it is the user's
    // own in each case, so the path decides and not the kind.
    for (const fs::path& file :
         {fs::path("/Library/LaunchAgents/com.example.global.plist"),
          root / "home/Library/LaunchAgentsOld/com.example.agent.plist",
          root / "home/Library/LaunchAgents/../com.example.agent.plist", root / "home/Library/LaunchAgents",
          root / "etc/xdg/autostart/sync.desktop", root / "usr/lib/systemd/user/tracker.service"}) {
        EXPECT_EQ(service().moveUserAgentToTrash(makeItem(StartupItemKind::userAgent, "x", file.string())),
                  failed(refused))
            << file;
    }
    EXPECT_TRUE(trash->moved.empty());
    ScopedLanguage turkish("tr");
    EXPECT_EQ(service().moveUserAgentToTrash(agent), ok("Thing başlangıç dosyası Çöp Kutusuna taşındı."));
}

TEST_F(StartupChanges, LaunchNowStartsEachKindTheWayItsSessionWouldAndGivesTheReasonOfAFailure) {
    // An autostart entry runs its Exec line: the fake program leaves a mark where it was told.
    const auto marker = root / "launched";
    // The arguments are written to a temporary file that is then renamed, so the marker appears in
    // one step and is complete as soon as it exists.
    makeExecutable(root / "bin/fake-app", "#!/bin/sh\necho \"$@\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\"\n");
    writeFile(root / "config/autostart/fake.desktop",
              "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + (root / "bin/fake-app").string() + " " +
                  marker.string() + "\n");
    writeFile(root / "config/autostart/gone.desktop",
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=" + (root / "bin/not-installed").string() + "\n");
    // The fixture leaves this setting alone; with the service's own function in place the entry's
    // program is really started.
    settings.launchDesktopEntry = StartupItemsService::launchDesktopEntryFile;

    auto entry = makeItem(StartupItemKind::loginApp, "fake.desktop", (root / "config/autostart/fake.desktop").string());
    ASSERT_TRUE(StartupItemsService::canLaunchNow(entry));
    EXPECT_EQ(service().launchNow(entry), ok("Launched Thing"));
    // The launch returns without waiting for the program, so the test looks for the marker up to
    // 500 times at 10 ms, about 5 seconds, and stops as soon as it is there.
    for (int i = 0; i < 500 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(fs::exists(marker));

    auto gone = makeItem(StartupItemKind::loginApp, "gone.desktop", (root / "config/autostart/gone.desktop").string());
    const auto notStarted = service().launchNow(gone);
    EXPECT_FALSE(notStarted.succeeded);
    // Only the beginning is compared, because the reason after it comes from the attempt to start
    // a program that does not exist.
    EXPECT_TRUE(notStarted.message.starts_with("Could not launch Thing: ")) << notStarted.message;

    // A user unit, the user's own or everyone's: started by the session's service manager.
    writeFile(root / "config/systemd/user/sync.service", "[Service]\nExecStart=/bin/true\n");
    writeFile(root / "usr/lib/systemd/user/shared.service", "[Service]\nExecStart=/bin/true\n");
    auto userUnit =
        makeItem(StartupItemKind::userAgent, "sync.service", (root / "config/systemd/user/sync.service").string());
    auto everyonesUnit = makeItem(StartupItemKind::globalAgent, "shared.service",
                                  (root / "usr/lib/systemd/user/shared.service").string());
    // The tool's text is put after the service's own words and loses its trailing newline.
    tools.outputs[{systemctl.string(), "--user", "start", "--", "shared.service"}] =
        SystemToolOutput{5, "", "Failed to start shared.service: Unit shared.service is masked.\n"};
    EXPECT_EQ(service().launchNow(userUnit), ok("Launched Thing"));
    EXPECT_EQ(service().launchNow(everyonesUnit),
              failed("Could not launch Thing: Failed to start shared.service: Unit shared.service is masked."));
    EXPECT_EQ(tools.calls, (std::vector<Argv>{{systemctl.string(), "--user", "start", "--", "sync.service"},
                                              {systemctl.string(), "--user", "start", "--", "shared.service"}}));
    // Without a service manager of the user (its socket is missing) the failure says so, not what systemctl
    // said about buses; a start that worked is still reported as it was.
    settings.session.userManagerSocket = root / "runtime/systemd/private";
    tools.outputs[{systemctl.string(), "--user", "start", "--", "sync.service"}] = SystemToolOutput{
        1, "", "Failed to start sync.service: Process org.freedesktop.systemd1 exited with status 1\n"};
    EXPECT_EQ(service().launchNow(userUnit), failed("Could not launch Thing: no systemd user instance runs in this "
                                                    "session, so systemctl --user cannot start it."));
    {
        ScopedLanguage turkish("tr");
        EXPECT_EQ(service().launchNow(userUnit),
                  failed("Thing başlatılamadı: bu oturumda çalışan bir systemd kullanıcı örneği yok, bu yüzden "
                         "systemctl --user onu başlatamıyor."));
    }
    // An ordinary file at the socket's path is enough for the service to take the manager as
    // present, so the same failure is now reported in systemctl's words.
    writeFile(root / "runtime/systemd/private", "");
    EXPECT_EQ(service().launchNow(userUnit), failed("Could not launch Thing: Failed to start sync.service: Process "
                                                    "org.freedesktop.systemd1 exited with status 1"));
    tools.outputs.erase({systemctl.string(), "--user", "start", "--", "sync.service"});
    EXPECT_EQ(service().launchNow(userUnit), ok("Launched Thing"));

    // A unit of the machine: through the administrator prompt, its refusal shown as it is.
    writeFile(root / "usr/lib/systemd/system/backup.service", "[Service]\nExecStart=/bin/true\n");
    auto daemon = makeItem(StartupItemKind::systemDaemon, "backup.service",
                           (root / "usr/lib/systemd/system/backup.service").string());
    prompt->answer = {Outcome::finished, 0, "", ""};
    // Starting is one command, so it goes to the prompt as a plain argument vector without the
    // shell script used for switching.
    EXPECT_EQ(service().launchNow(daemon), ok("Launched Thing"));
    prompt->answer = {Outcome::dismissed, 126, "", ""};
    EXPECT_EQ(service().launchNow(daemon), failed("Administrator authorization cancelled."));
    ASSERT_EQ(prompt->commands.size(), 2u);
    EXPECT_EQ(prompt->commands[0], (Argv{systemctl.string(), "start", "--", "backup.service"}));

    // Nothing else is started, and a unit outside its folders never reaches a tool.
    const auto toolCalls = tools.calls.size();
    // A launchd plist can be switched and removed, but it is neither an autostart entry nor a
    // service unit, so it cannot be launched from here.
    auto plist = makeItem(StartupItemKind::userAgent, "com.example.agent", "/x/com.example.agent.plist");
    EXPECT_FALSE(StartupItemsService::canLaunchNow(plist));
    EXPECT_EQ(service().launchNow(plist), failed("Thing has no autostart entry or service unit to start it from."));
    // The name is valid, but the file is outside the unit folders, so the usual check refuses it
    // and its message becomes the reason given.
    auto stray = makeItem(StartupItemKind::systemDaemon, "stray.service", (root / "tmp/stray.service").string());
    EXPECT_EQ(service().launchNow(stray), failed("Could not launch Thing: Invalid system service descriptor."));
    EXPECT_EQ(prompt->commands.size(), 2u);
    EXPECT_EQ(tools.calls.size(), toolCalls);
}
