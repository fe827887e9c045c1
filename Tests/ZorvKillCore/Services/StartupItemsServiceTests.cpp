/*
 * Checks how startup items are gathered from launchd plists, launchctl and sfltool output, login
 * helpers inside app bundles, crontabs and boot units, and how they are named, sorted and
 * previewed. The parser tests call static functions of the service with small plists in a
 * temporary folder, fixture texts or short strings. The load test then runs a whole service whose
 * folders lie under one temporary root and whose tools, administrator prompt and list of running
 * applications are fakes. That test is one long sequence: later steps compare against the items,
 * recorded calls and prompt commands left by earlier ones, so its steps cannot be reordered
 * freely.
 */
#include "FakeProcessActionPlatform.hpp"
#include "ZorvKillCore/Services/StartupItemsService.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvKit/Utilities/ZorvPropertyList.hpp"
#include "ZorvPlatform/Defaults.hpp"

#include <gtest/gtest.h>

using namespace zorv;
using zorv::testing::fixture;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;
namespace fs = std::filesystem;
using Dictionary = plist::Value::Dictionary;
using Array = plist::Value::Array;

namespace {

// ASSERT_TRUE leaves only this helper, not the calling test, so a failed conversion is reported
// here and the caller goes on without the file. Many callers pass a path whose folders they have
// not created and rely on writeFile to make them.
void writePlist(const fs::path& file, const Dictionary& entries, bool binary = false) {
    auto bytes = binary ? plist::binary(plist::Value(entries)) : plist::xml(plist::Value(entries));
    ASSERT_TRUE(bytes.has_value());
    writeFile(file, *bytes);
}

// With the default empty maps launchctl has no say, so the enabled state comes from the plist's
// own keys. Tests that need launchctl's answer pass the maps themselves.
std::optional<StartupItem> parse(const fs::path& file, StartupItemKind kind = StartupItemKind::userAgent,
                                 const StartupItemsService::DisabledMap& disabled = {},
                                 const StartupItemsService::RunningMap& running = {}) {
    return StartupItemsService::parseLaunchPlist(file, kind, disabled, running);
}

// The order is kept, so comparing the result with a list checks the sorting as well as which items
// are present.
std::vector<std::string> ids(const std::vector<StartupItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        out.push_back(item.id);
    }
    return out;
}

// Gives the form in which the service reports paths and builds ids. The normalising works on the
// text alone, so symbolic links stay unresolved and the file need not exist.
std::string standardized(const fs::path& path) {
    return fs::absolute(path).lexically_normal().string();
}

// Sets just what the sorting test needs; the id is there to tell apart items whose names differ
// only by case. Fields not set here keep the defaults of StartupItem.
StartupItem item(std::string name, StartupItemKind kind, bool enabled, std::string id) {
    StartupItem made;
    made.id = std::move(id);
    made.displayName = std::move(name);
    made.kind = kind;
    made.isEnabled = enabled;
    return made;
}

// Answers each tool run from a table keyed by the tool and its arguments joined with blanks.
struct FakeTools {
    // A key without an entry stands for a tool that could not be run, which is different from a
    // tool that ran and printed nothing.
    std::map<std::string, SystemToolOutput> outputs;
    // Holds the key of each run in order, including runs that found no answer, so a test can also
    // prove that a tool was not started.
    std::vector<std::string> calls;

    // The returned function keeps a pointer to this object, so the FakeTools must stay in place
    // and outlive every service that was given the runner.
    SystemToolRunner runner() {
        return [this](const fs::path& tool, const std::vector<std::string>& arguments) {
            // For example "/fake/launchctl" with the arguments "print-disabled" and "gui/501"
            // gives the key "/fake/launchctl print-disabled gui/501". The match is exact, so a
            // change in the order or number of arguments makes the lookup fail.
            std::string key = tool.string();
            for (const auto& argument : arguments) {
                key += " " + argument;
            }
            calls.push_back(key);
            auto found = outputs.find(key);
            return found == outputs.end() ? std::nullopt : std::optional<SystemToolOutput>(found->second);
        };
    }
};

// Replaces the file's mode with read, write and execute for the owner alone and returns the path,
// so the call can stand where a tool's path is needed. In the load test the fake runner answers
// for this path and the script itself is not run.
fs::path makeExecutable(const fs::path& file) {
    writeFile(file, "#!/bin/sh\n");
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

} // namespace

TEST(LaunchctlParsers, DisabledMapAndRunningLabels) {
    auto disabled =
        StartupItemsService::parseLaunchctlDisabledOutput(fixture("StartupItems/launchctl-print-disabled.txt"));
    // Comparing whole maps also catches entries that should have been skipped, not just missing
    // ones. The value true means disabled.
    EXPECT_EQ(disabled, (StartupItemsService::DisabledMap{{"com.example.agent", true},
                                                          {"com.example.enabled", false},
                                                          {"com.example.true", true},
                                                          {"com.example.false", false},
                                                          {"com.example.repeated", false},
                                                          {"com.example.bare", true}}));

    auto running = StartupItemsService::parseLaunchctlListOutput(fixture("StartupItems/launchctl-list.txt"));
    EXPECT_EQ(running, (StartupItemsService::RunningMap{
                           {"com.example.agent", 99}, {"com.example.helper", 518}, {"com.example.spaced", 77}}));

    EXPECT_TRUE(StartupItemsService::parseLaunchctlDisabledOutput("").empty());
    // The heading row is not an entry, and CRLF line ends and blank lines do no harm. 2147483648
    // is one above the largest signed 32-bit number, so that row must be dropped rather than
    // wrapped to a negative PID.
    EXPECT_TRUE(StartupItemsService::parseLaunchctlListOutput("PID Status Label\r\n\r\n2147483648 0 big\n").empty());
}

TEST(LaunchPlist, ManagedLoginAppAndItsFallbackName) {
    TemporaryFolder folder;
    const std::string label = "com.vantorel.zorvkill.startup.notes";
    writePlist(folder / "agent.plist", {{"Label", label},
                                        {"ProgramArguments", Array{"/usr/bin/open", "-a", "/Applications/Notes.app"}},
                                        {"RunAtLoad", true},
                                        {"KeepAlive", false}});
    // The file is passed as a global agent, yet the item comes back as a login app: the label's
    // prefix changes the kind, and the id is built from the changed kind.
    auto item = parse(folder / "agent.plist", StartupItemKind::globalAgent);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, StartupItemKind::loginApp);
    EXPECT_EQ(item->id, "loginApp:" + standardized(folder / "agent.plist"));
    EXPECT_EQ(item->plistPath, standardized(folder / "agent.plist"));
    // For "open -a target" the target counts as the executable, not /usr/bin/open, and the display
    // name is then its last part without ".app".
    EXPECT_EQ(item->executablePath, "/Applications/Notes.app");
    // Holds as long as the machine running the tests has nothing at this path.
    EXPECT_TRUE(item->isExecutableMissing);
    EXPECT_EQ(item->displayName, "Notes");
    EXPECT_EQ(item->developerName, "Vantorel");
    EXPECT_TRUE(item->runAtLoad);
    EXPECT_FALSE(item->keepAlive);
    EXPECT_TRUE(item->isEnabled);
    EXPECT_TRUE(item->requiresAdminToToggle); // the folder's kind decides, not the label's
    EXPECT_FALSE(item->managedInSystemSettingsOnly);
    EXPECT_EQ(item->primaryDisplayPath(), "/Applications/Notes.app");

    // Nothing follows "-a", so there is no executable to name or look for. The name falls back to
    // the last part of the label, the missing flag stays false because there is no path to check,
    // and the path shown is that of the plist.
    writePlist(folder / "no-target.plist", {{"Label", label}, {"ProgramArguments", Array{"open", "-a"}}});
    auto noTarget = parse(folder / "no-target.plist");
    ASSERT_TRUE(noTarget);
    EXPECT_EQ(noTarget->executablePath, std::nullopt);
    EXPECT_FALSE(noTarget->isExecutableMissing);
    EXPECT_EQ(noTarget->displayName, "notes");
    EXPECT_EQ(noTarget->primaryDisplayPath(), standardized(folder / "no-target.plist"));
}

TEST(LaunchPlist, KeysFlagsAndNames) {
    TemporaryFolder folder;
    // Binary form, a file name for a label, conditional keep-alive, launchctl overriding "Disabled".
    writePlist(folder / "com.example.unlabelled.plist",
               {{"Program", "/bin/sh"}, {"KeepAlive", Dictionary{{"SuccessfulExit", false}}}, {"Disabled", true}},
               true);
    auto unlabelled = parse(folder / "com.example.unlabelled.plist", StartupItemKind::userAgent,
                            {{"com.example.unlabelled", false}}, {{"com.example.unlabelled", 321}});
    ASSERT_TRUE(unlabelled);
    EXPECT_EQ(unlabelled->label, "com.example.unlabelled");
    // Program alone still yields an argument list, with the program as its single element.
    EXPECT_EQ(unlabelled->programArguments, std::vector<std::string>{"/bin/sh"});
    EXPECT_TRUE(unlabelled->keepAlive);
    EXPECT_TRUE(unlabelled->isEnabled);
    // The plist has no RunAtLoad key, and an absent key counts as false.
    EXPECT_FALSE(unlabelled->runAtLoad);
    EXPECT_EQ(unlabelled->runningPID, 321);
    EXPECT_TRUE(unlabelled->isRunning);
    EXPECT_FALSE(unlabelled->isExecutableMissing);
    EXPECT_FALSE(unlabelled->requiresAdminToToggle);
    // A shell gives no name: the label's last two parts do, and its second part names the vendor.
    EXPECT_EQ(unlabelled->displayName, "example unlabelled");
    EXPECT_EQ(unlabelled->developerName, "Example");

    struct Case {
        const char* name;
        Dictionary entries;
        std::string displayName;
        // An empty optional means that the item must have no developer name at all, not that the
        // check is skipped.
        std::optional<std::string> vendor;
        bool enabled;
    };
    // Worked through: " com.big-vendor.sync.agent \n" is trimmed and has four parts, so the last
    // two give "sync agent" and the second gives "Big-Vendor", capitalised after the hyphen too.
    // "a.b" has two parts and so no vendor, while "a.b.c" gives "B". The number 5 spoils the whole
    // argument list, so /opt/one is ignored and /opt/two names the item. /usr/bin/open says as
    // little about an item as a shell does, so the label names it.
    const Case cases[] = {
        {"shell with a four-part label",
         {{"Label", " com.big-vendor.sync.agent \n"}, {"ProgramArguments", Array{"/bin/zsh", "-c", "run"}}},
         "sync agent",
         "Big-Vendor",
         true},
        {"two-part label, no vendor",
         {{"Label", "example.tool"}, {"Program", "/usr/bin/open"}},
         "example tool",
         std::nullopt,
         true},
        {"label without a dot",
         {{"Label", "standalone"}, {"ProgramArguments", Array{}}},
         "standalone",
         std::nullopt,
         true},
        {"executable names the item",
         {{"Label", "a.b"}, {"ProgramArguments", Array{"/opt/x/Runner.bin", "-v"}}},
         "Runner",
         std::nullopt,
         true},
        {"mixed argument list falls back to Program",
         {{"Label", "a.b.c"}, {"ProgramArguments", Array{"/opt/one", 5}}, {"Program", "/opt/two"}, {"Disabled", true}},
         "two",
         "B",
         false},
        {"disabled by launchctl",
         {{"Label", "com.example.off"}, {"Program", "/bin/bash"}},
         "example off",
         "Example",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is overwritten in each round, so its name cannot be what makes the results
        // differ.
        writePlist(folder / "case.plist", c.entries);
        // The map goes to every case but matches the label of the last one only; the others must
        // be unaffected by an entry for a foreign label.
        auto item = parse(folder / "case.plist", StartupItemKind::userAgent, {{"com.example.off", true}});
        // A failure here ends the whole test, since the lines below dereference the item; the
        // remaining cases are then not run.
        ASSERT_TRUE(item);
        EXPECT_EQ(item->displayName, c.displayName);
        EXPECT_EQ(item->developerName, c.vendor);
        EXPECT_EQ(item->isEnabled, c.enabled);
    }

    // What gives no item: an empty label, a damaged file, another format, a list at the top.
    writePlist(folder / "empty-label.plist", {{"Label", "  "}, {"Program", "/bin/true"}});
    writeFile(folder / "damaged.plist", "<?xml version=\"1.0\"?><plist><dict><key>Label</key><string>x");
    writeFile(folder / "json.plist", "{\"Label\": \"x\"}");
    writeFile(folder / "empty.plist", "");
    writeFile(folder / "list.plist", *plist::xml(plist::Value(Array{"a"})));
    // "missing.plist" is never written, so the list also covers a file that does not exist.
    for (const char* name :
         {"empty-label.plist", "damaged.plist", "json.plist", "empty.plist", "list.plist", "missing.plist"}) {
        EXPECT_FALSE(parse(folder / name)) << name;
    }
}

TEST(BackgroundTaskDump, RecordsOfTheCurrentUser) {
    // 501 is the user ID whose records are wanted; the fixture also holds a record for 502, which
    // must not show up here.
    auto items = StartupItemsService::parseSfltoolDumpBTM(fixture("StartupItems/sfltool-dumpbtm.txt"), 501);
    ASSERT_EQ(items.size(), 3u);

    // The id is "btm:" followed by the label, and the label is the record's identifier with its
    // leading number, unlike the bundle identifier below.
    EXPECT_EQ(items[0].id, "btm:2.com.example.notes");
    EXPECT_EQ(items[0].displayName, "Notes");
    EXPECT_EQ(items[0].kind, StartupItemKind::loginApp);
    EXPECT_EQ(items[0].developerName, "Example Labs");
    EXPECT_EQ(items[0].bundleIdentifier, "com.example.notes");
    // The URL is kept as the dump writes it, scheme and closing slash included; it is not turned
    // into a plain path.
    EXPECT_EQ(items[0].executablePath, "file:///Applications/Notes.app/");
    EXPECT_TRUE(items[0].isExecutableMissing);
    EXPECT_TRUE(items[0].isEnabled);
    EXPECT_TRUE(items[0].runAtLoad);
    EXPECT_TRUE(items[0].managedInSystemSettingsOnly);
    EXPECT_FALSE(items[0].isRunning);
    EXPECT_EQ(items[0].plistPath, std::nullopt);

    // A disabled login item is listed, disabled; "(null)" counts as absent.
    EXPECT_EQ(items[1].label, "4.com.example.sync.helper");
    EXPECT_EQ(items[1].kind, StartupItemKind::smLoginHelper);
    EXPECT_FALSE(items[1].isEnabled);
    EXPECT_EQ(items[1].developerName, std::nullopt);
    EXPECT_EQ(items[1].programArguments,
              std::vector<std::string>{"/Applications/Sync.app/Contents/Library/LoginItems/SyncHelper.app"});

    // "disallowed" is not enabled; without a name the URL's last part names it.
    EXPECT_EQ(items[2].kind, StartupItemKind::smLoginHelper);
    EXPECT_FALSE(items[2].isEnabled);
    EXPECT_EQ(items[2].displayName, "com.example.agent");
    EXPECT_EQ(items[2].bundleIdentifier, std::nullopt);

    EXPECT_EQ(StartupItemsService::parseSfltoolDumpBTM(fixture("StartupItems/sfltool-dumpbtm.txt"), 502).size(), 1u);
    EXPECT_TRUE(StartupItemsService::parseSfltoolDumpBTM(fixture("StartupItems/sfltool-dumpbtm.txt"), 0).empty());
    // "x" is no number. The call asks for user 0 so that a parser which turns unreadable text into
    // 0 would wrongly return this record and fail.
    EXPECT_TRUE(
        StartupItemsService::parseSfltoolDumpBTM("Records for UID x\nType: app\nDisposition: enabled\n", 0).empty());
    // Without an identifier or UUID the label is a fresh UUID.
    auto generated = StartupItemsService::parseSfltoolDumpBTM(
        "Records for UID +7\n#1:\nType: login item\nExecutable Path: /opt/Tool.app\n", 7);
    // The size must be checked with ASSERT before the element is read. "+7" in the heading
    // therefore has to match user 7.
    ASSERT_EQ(generated.size(), 1u);
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens, 36 characters; its value
    // changes on each run, so the length is what can be compared.
    EXPECT_EQ(generated[0].label.size(), 36u);
    EXPECT_EQ(generated[0].displayName, "Tool");
}

TEST(EmbeddedLoginHelpers, ListedOnlyWhileRunning) {
    TemporaryFolder folder;
    auto apps = folder / "Applications";
    auto helpers = apps / "Sync.app/Contents/Library/LoginItems";
    writePlist(helpers / "SyncHelper.app/Contents/Info.plist",
               {{"CFBundleIdentifier", "com.example.Sync.Helper"}, {"CFBundleName", "Sync Helper"}}, true);
    // This helper is in neither map. The label map below has "com.example.idle.other", which
    // merely begins with its identifier, so a match by prefix would list it by mistake.
    writePlist(helpers / "Idle.app/Contents/Info.plist", {{"CFBundleIdentifier", "com.example.idle"}});
    writePlist(helpers / "ByLabel.app/Contents/Info.plist",
               {{"CFBundleIdentifier", "com.example.bylabel"}, {"CFBundleDisplayName", "Shown"}});
    writeFile(helpers / "Broken.app/Contents/Info.plist", "not a plist");
    // The same helper inside a second app is listed once.
    writePlist(folder / "More/Other.app/Contents/Library/LoginItems/Copy.app/Contents/Info.plist",
               {{"CFBundleIdentifier", "COM.EXAMPLE.SYNC.HELPER"}});
    // A bundle whose name starts with a dot must be skipped. Its identifier is given a PID below,
    // so the hidden folder is the one reason for it to be left out.
    writePlist(apps / ".Hidden.app/Contents/Library/LoginItems/H.app/Contents/Info.plist",
               {{"CFBundleIdentifier", "com.example.hidden"}});

    // The two maps are separate sources of PIDs: the Sync helper is found through the first and
    // the ByLabel helper through the second. The first map's key is in lower case while the plist
    // has "com.example.Sync.Helper", so the lookup has to ignore case. A folder that does not
    // exist is passed over.
    auto found = StartupItemsService::scanEmbeddedLoginHelpers(
        {apps, folder / "missing", folder / "More"}, {{"com.example.sync.helper", 600}, {"com.example.hidden", 1}},
        {{"com.example.bylabel", 601}, {"com.example.idle.other", 2}});
    ASSERT_EQ(found.size(), 2u);
    // The file system decides the listing order; look the helpers up by label.
    auto labelled = [&](const std::string& label) {
        // The label keeps the case used in the plist, so this exact comparison works although the
        // running check ignores case.
        auto at = std::find_if(found.begin(), found.end(), [&](const auto& i) { return i.label == label; });
        EXPECT_NE(at, found.end()) << label;
        // ASSERT cannot be used in a lambda that returns a value, so a missing helper is reported
        // above and an empty item is handed back, which avoids dereferencing the end.
        return at == found.end() ? StartupItem{} : *at;
    };

    const auto byLabel = labelled("com.example.bylabel");
    // The name joins the enclosing app, "Sync" from Sync.app, with the helper's own name. That
    // comes from CFBundleDisplayName here and from CFBundleName for the other helper.
    EXPECT_EQ(byLabel.displayName, "Sync \u2014 Shown");
    EXPECT_EQ(byLabel.runningPID, 601);

    const auto helper = labelled("com.example.Sync.Helper");
    EXPECT_EQ(helper.id, "smhelper:com.example.Sync.Helper");
    EXPECT_EQ(helper.displayName, "Sync \u2014 Sync Helper");
    EXPECT_EQ(helper.developerName, "Example");
    EXPECT_EQ(helper.kind, StartupItemKind::smLoginHelper);
    EXPECT_TRUE(helper.isEnabled);
    EXPECT_TRUE(helper.isRunning);
    EXPECT_EQ(helper.runningPID, 600);
    // The copy in the More folder has the same identifier in capitals; the path shows that the
    // helper from the folder given first is the one kept.
    EXPECT_EQ(helper.executablePath, standardized(helpers / "SyncHelper.app"));
    EXPECT_EQ(helper.programArguments, std::vector<std::string>{standardized(helpers / "SyncHelper.app")});
    EXPECT_EQ(helper.bundleIdentifier, "com.example.Sync.Helper");
    EXPECT_TRUE(helper.managedInSystemSettingsOnly);
    EXPECT_FALSE(helper.requiresAdminToToggle);
}

TEST(StartupItemsSort, EnabledThenKindThenNameIgnoringCase) {
    std::vector<StartupItem> items{
        item("Alpha", StartupItemKind::loginApp, false, "disabled-login-app"),
        item("Zeta", StartupItemKind::systemDaemon, true, "daemon"),
        item("beta", StartupItemKind::userAgent, true, "beta"),
        item("ALPHA", StartupItemKind::userAgent, true, "ALPHA-first"),
        item("alpha", StartupItemKind::userAgent, true, "alpha-second"),
        item("Çay", StartupItemKind::userAgent, true, "cay"),
        item("Delta", StartupItemKind::userAgent, true, "delta"),
        item("Zed", StartupItemKind::smLoginHelper, true, "helper"),
    };
    StartupItemsService::sortItems(items);
    // Being enabled outweighs the kind, so the disabled login app comes last. Among the user
    // agents "Çay" falls between "beta" and "delta", as if spelled with a plain c; a comparison by
    // bytes would put it after "delta". "ALPHA" and "alpha" are equal without case and must come
    // out in the order given above.
    EXPECT_EQ(ids(items), (std::vector<std::string>{"helper", "ALPHA-first", "alpha-second", "beta", "cay", "delta",
                                                    "daemon", "disabled-login-app"}));
}

TEST(StartupItemsLoad, CollectsSortsAndDropsRepeatedLabels) {
    TemporaryFolder root;
    FakeTools tools;
    // Disabled states are asked for per domain: gui/501 is built from the user ID in the settings
    // and covers the agents, while system covers the daemons. Each answer disables one item.
    tools.outputs["/fake/launchctl print-disabled gui/501"] = {0, "\"com.example.user\" => disabled\n", ""};
    tools.outputs["/fake/launchctl print-disabled system"] = {0, "\"com.example.daemon\" => disabled\n", ""};
    tools.outputs["/fake/launchctl list"] = {0, "PID Status Label\n88 0 com.example.global\n", ""};
    // The deep scan's sources: the user's crontab through the tool, the machine's crontab as a file, root's through
    // the administrator prompt, and a unit that a target pulls in at boot although it cannot be switched.
    auto crontab = makeExecutable(root / "bin/crontab");
    tools.outputs[crontab.string() + " -l"] = {0, "# m h dom mon dow command\n@reboot /opt/Mail --quiet\n", ""};
    // This format has a user column before the command, so "root" must not be taken for the
    // program. The variable and the hourly job do not run at boot and give no item, but they still
    // count as lines, which makes the id of the last one end in ":3".
    writeFile(root / "etc/crontab", "SHELL=/bin/sh\n17 * * * * root cd / && run-parts /etc/cron.hourly\n"
                                    "@reboot root /opt/Warm\n");
    // The test keeps its own pointer to the prompt, so it can change the answer between loads and
    // read the commands that were asked for.
    auto prompt = std::make_shared<zorv::testing::FakeAdminPrompt>();
    prompt->answer.standardOutput = "@reboot /opt/RootJob\n";
    // There is no [Install] section, which is why this unit cannot be enabled or disabled by
    // itself; the link below is what starts it at boot.
    writeFile(root / "lib/systemd/system/early.service", "[Unit]\nDescription=Early setup\n[Service]\n"
                                                         "ExecStart=/opt/Early\n");
    fs::create_directories(root / "lib/systemd/system/multi-user.target.wants");
    fs::create_symlink(root / "lib/systemd/system/early.service",
                       root / "lib/systemd/system/multi-user.target.wants/early.service");

    // Every folder and tool path the load uses is set to something under the temporary root or to
    // a fake, so the result does not depend on what the machine itself starts.
    StartupItemsService::Settings settings;
    settings.userID = 501;
    settings.userLaunchAgents = root / "home/Library/LaunchAgents";
    settings.globalLaunchAgents = root / "Library/LaunchAgents";
    settings.launchDaemons = root / "Library/LaunchDaemons";
    settings.applicationFolders = {root / "Applications"};
    settings.launchctl = "/fake/launchctl";
    settings.session.systemctl = root / "no-systemctl";
    settings.session.crontab = crontab;
    settings.session.systemCrontabs = {root / "etc/crontab", root / "etc/cron.d"};
    settings.session.systemUnits = {root / "etc/systemd/system", root / "lib/systemd/system"};
    settings.adminPrompt = prompt;
    settings.runTool = tools.runner();
    // The first two entries are the same identifier in different case, which the load must accept.
    // The third counts as running, so the embedded helper in Global.app would qualify for the
    // list; it is left out because of its repeated label alone.
    settings.runningApplications = [] {
        return std::vector<std::pair<std::string, std::int32_t>>{
            {"com.example.mail", 70}, {"COM.EXAMPLE.MAIL", 71}, {"com.example.global", 72}};
    };

    writePlist(settings.userLaunchAgents / "com.example.user.plist",
               {{"Label", "com.example.user"}, {"Program", "/opt/User"}});
    writePlist(settings.userLaunchAgents / "com.example.shared.plist",
               {{"Label", "com.example.shared"}, {"Program", "/opt/Shared"}});
    // Files without a plist extension are passed over, while the extension itself is matched
    // without regard to case, as the ".PLIST" file below shows.
    writeFile(settings.userLaunchAgents / "readme.txt", "not a plist");
    writePlist(settings.globalLaunchAgents / "com.example.shared.PLIST",
               {{"Label", "com.example.shared"}, {"Program", "/opt/Shared"}});
    writePlist(settings.globalLaunchAgents / "com.example.global.plist",
               {{"Label", "com.example.global"}, {"Program", "/opt/Global"}});
    writePlist(settings.launchDaemons / "com.example.daemon.plist",
               {{"Label", "com.example.daemon"}, {"Program", "/opt/Daemon"}});
    writePlist(settings.launchDaemons / "com.example.zdaemon.plist",
               {{"Label", "com.example.zdaemon"}, {"Program", "/opt/Zdaemon"}});
    // A helper whose identifier repeats a launchd label (ignoring case) is not added again.
    writePlist(root / "Applications/Global.app/Contents/Library/LoginItems/G.app/Contents/Info.plist",
               {{"CFBundleIdentifier", "COM.EXAMPLE.GLOBAL"}});

    StartupItemsService service(settings);
    auto items = service.loadAllStartupItems(false);
    const auto user = root / "home/Library/LaunchAgents";
    const auto global = root / "Library/LaunchAgents";
    const auto daemons = root / "Library/LaunchDaemons";
    // Both items labelled com.example.shared stay, since one is a user agent and the other a
    // global agent and their ids differ by kind and path. The two disabled items follow the four
    // enabled ones.
    EXPECT_EQ(ids(items), (std::vector<std::string>{
                              "userAgent:" + standardized(user / "com.example.shared.plist"),
                              "globalAgent:" + standardized(global / "com.example.global.plist"),
                              "globalAgent:" + standardized(global / "com.example.shared.PLIST"),
                              "systemDaemon:" + standardized(daemons / "com.example.zdaemon.plist"),
                              "userAgent:" + standardized(user / "com.example.user.plist"),
                              "systemDaemon:" + standardized(daemons / "com.example.daemon.plist"),
                          }));
    // launchctl reports 88 for this label and the running applications report 72; for an item read
    // from a launchd plist launchctl's number is used.
    EXPECT_EQ(items[1].runningPID, 88);
    // The plain scan neither reads crontabs nor asks for administrator rights.
    EXPECT_EQ(std::count(tools.calls.begin(), tools.calls.end(), crontab.string() + " -l"), 0);
    EXPECT_TRUE(prompt->commands.empty());

    // Starts with leftover text to prove that a load which misses nothing clears the string
    // instead of leaving it alone.
    std::string shortfall = "stale";
    auto deep = service.loadAllStartupItems(true, &shortfall);
    EXPECT_EQ(shortfall, "");
    // Root's crontab is asked for once, with the tool's path and its arguments as separate
    // strings.
    EXPECT_EQ(prompt->commands, (std::vector<std::vector<std::string>>{{crontab.string(), "-l", "-u", "root"}}));
    std::vector<std::string> added;
    for (const auto& item : deep) {
        // Picks out what the deep scan adds by id, in the order of the sorted result. Lines from
        // the user's own crontab count as user agents; root's and the machine's count as system
        // daemons.
        if (std::none_of(items.begin(), items.end(), [&](const StartupItem& i) { return i.id == item.id; })) {
            added.push_back(item.id + " " + item.displayName + " " + std::string(rawValue(item.kind)));
        }
    }
    EXPECT_EQ(added,
              (std::vector<std::string>{"cron:user:2 Mail userAgent", "boot:early.service Early setup systemDaemon",
                                        "cron:root:1 RootJob systemDaemon",
                                        "cron:" + standardized(root / "etc/crontab") + ":3 Warm systemDaemon"}));
    const auto early =
        std::find_if(deep.begin(), deep.end(), [](const StartupItem& i) { return i.id == "boot:early.service"; });
    ASSERT_NE(early, deep.end());
    EXPECT_TRUE(early->isEnabled);
    EXPECT_EQ(early->plistPath, standardized(root / "lib/systemd/system/early.service"));

    // Neither kind is switched from here: each says why, and nothing is run.
    const auto calls = tools.calls.size();
    EXPECT_EQ(service.setEnabled(false, *early).message,
              "Early setup is started at boot by another unit and cannot be switched on or off on its own.");
    const auto mail =
        std::find_if(deep.begin(), deep.end(), [](const StartupItem& i) { return i.id == "cron:user:2"; });
    ASSERT_NE(mail, deep.end());
    EXPECT_FALSE(service.setEnabled(false, *mail).succeeded);
    EXPECT_EQ(tools.calls.size(), calls);
    EXPECT_EQ(prompt->commands.size(), 1u);

    // A dismissed prompt leaves root's lines out and says so; the rest of the deep scan stands.
    prompt->answer = {platform::AdminCommandResult::Outcome::dismissed, 126, "", "", ""};
    auto withoutRoot = service.loadAllStartupItems(true, &shortfall);
    EXPECT_EQ(withoutRoot.size(), deep.size() - 1);
    EXPECT_EQ(shortfall, "Root's crontab was not read: Administrator authorization cancelled.");
    // Root has no crontab: nothing is missed.
    prompt->answer = {platform::AdminCommandResult::Outcome::finished, 1, "no crontab for root\n", "", ""};
    service.loadAllStartupItems(true, &shortfall);
    EXPECT_EQ(shortfall, "");

    // Without any tool every item counts as enabled and not running; nothing fails.
    settings.runTool = [](const fs::path&, const std::vector<std::string>&) { return std::nullopt; };
    settings.adminPrompt = nullptr;
    auto bare = StartupItemsService(settings).loadAllStartupItems(true);
    // The full deep scan found ten items, six plists and four additions. The user's crontab needs
    // the tool and root's needs the prompt, so those two are lost; the early unit and the
    // machine's crontab are read as files and remain.
    EXPECT_EQ(bare.size(), 8u);
    EXPECT_TRUE(std::all_of(bare.begin(), bare.end(), [](const auto& i) { return i.isEnabled && !i.isRunning; }));
}

TEST(StartupItemsPreview, XmlAsWrittenBinaryAsXmlElseAMessage) {
    TemporaryFolder folder;
    writePlist(folder / "binary.plist", {{"Label", "com.example.binary"}, {"RunAtLoad", true}}, true);
    // The blank lines and spaces before the XML declaration are deliberate: the preview must
    // return the text unchanged, so trimming or rewriting it would fail the comparison below.
    const std::string xml =
        "\n\n  <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
    writeFile(folder / "text.plist", xml);
    writeFile(folder / "empty.plist", "");
    writeFile(folder / "other.plist", "Label = nothing;");

    StartupItemsService service(StartupItemsService::Settings{});
    auto converted = service.readPlistPreview((folder / "binary.plist").string());
    // A search from position 0 that finds the text at 0 means the preview starts with it, so the
    // binary file was turned into XML.
    EXPECT_EQ(converted.rfind("<?xml", 0), 0u);
    EXPECT_NE(converted.find("<key>Label</key>"), std::string::npos);
    EXPECT_NE(converted.find("<string>com.example.binary</string>"), std::string::npos);
    EXPECT_NE(converted.find("<true/>"), std::string::npos);
    EXPECT_EQ(service.readPlistPreview((folder / "text.plist").string()), xml);

    for (const char* name : {"empty.plist", "other.plist", "missing.plist"}) {
        EXPECT_EQ(service.readPlistPreview((folder / name).string()), "Unable to read plist file.") << name;
    }
    auto& defaults = platform::Defaults::standard();
    // The defaults are shared by the whole process. The same service object answers in the new
    // language, so the setting is read when the message is made. The key must be removed
    // afterwards, or later tests that compare English messages would fail; EXPECT does not stop
    // the test, so the removal is reached even when the comparison fails.
    defaults.set("com.vantorel.preferredLanguage", "tr");
    EXPECT_EQ(service.readPlistPreview((folder / "empty.plist").string()), "Plist dosyası okunamadı.");
    defaults.remove("com.vantorel.preferredLanguage");
}
