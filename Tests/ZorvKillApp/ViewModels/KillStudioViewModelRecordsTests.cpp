/*
 * Checks how the view model changes the records it keeps (guard rules, settings, the kill log and
 * crash reports) and what it hands to the desktop. Each test gets its model from make(), which
 * works with the fixture's store, a fake service and an executor that runs queued work when the
 * test tells it to. Several tests open a second store on the same state file, so that the result
 * is judged by what reached the disk and not by what the model remembers. Answers to queued work,
 * and the toasts they bring, can be checked only after runUntilIdle.
 */
#include "ZorvKillApp/Support/StudioViewModelFixture.hpp"

#include "ZorvPlatform/Files.hpp"

#include <gtest/gtest.h>

namespace zorv {
namespace {

class KillStudioRecordsTest : public testing::StudioViewModelFixture {
protected:
    // Fills in the path, the file name cut from it and the app's name, and leaves the rest at its
    // defaults: "/home/u/reports/a.crash" gives the file name "a.crash". The path is copied and
    // not moved, because the next statement reads it again.
    static CrashAutopsyReport report(std::string path, std::string app) {
        CrashAutopsyReport r;
        r.filePath = path;
        r.fileName = std::filesystem::path(path).filename().string();
        r.appName = std::move(app);
        return r;
    }
};

// Two rules answer to one row, so that a toggle can be seen to take away a single rule and leave
// the process guarded until the last one has gone.
TEST_F(KillStudioRecordsTest, TogglingTheGuardRemovesTheFirstMatchingRuleOrAddsOneByName) {
    auto& model = make();
    ProcessEntry editor = process(100, "Editor");
    editor.bundleIdentifier = "org.example.Editor.desktop";
    // The executable name "x" cannot match the row, so this rule is found by its identifier,
    // written in another case than the row's, or by its display name.
    store->addGuardRule({ZorvUUID::random(), "Editor", std::string("org.example.editor.desktop"), "x"});
    store->addGuardRule({ZorvUUID::random(), "Editor", std::nullopt, "editor"});
    // The rules went into the store past the model, which has to load them before a toggle can
    // find them.
    model.reloadPersistedState();

    model.toggleGuard(editor);
    EXPECT_EQ(model.toastMessage(), "Removed Editor from Guard List");
    ASSERT_EQ(model.guardedRules().size(), 1u);
    EXPECT_EQ(model.guardedRules()[0].executableName, "editor");
    // The rule by executable name still answers to the row, so it takes a second toggle to end the
    // protection.
    EXPECT_TRUE(model.isGuarded(editor));
    model.toggleGuard(editor);
    EXPECT_TRUE(model.guardedRules().empty());
    EXPECT_FALSE(model.isGuarded(editor));

    // No rule matches this row, so the toggle takes its other branch and adds one. The row is
    // given no identifier, and the rule then has none either.
    const ProcessEntry tool = process(200, "backup-tool");
    model.toggleGuard(tool);
    EXPECT_EQ(model.toastMessage(), "Protected backup-tool in Guard List");
    ASSERT_EQ(model.guardedRules().size(), 1u);
    EXPECT_FALSE(model.guardedRules()[0].bundleIdentifier.has_value());
    EXPECT_EQ(model.guardedRules()[0].executableName, "backup-tool");
    // Another pid and another case still match: the rule follows the name of the program and not
    // the process it was made from.
    EXPECT_TRUE(model.isGuarded(process(300, "BACKUP-TOOL")));
    EXPECT_EQ(store->snapshot().guardedRules.size(), 1u);

    // Removal goes by the rule's id here, with no process to match against.
    model.removeGuardRule(model.guardedRules()[0].id);
    EXPECT_TRUE(model.guardedRules().empty());
}

// A rule made from an app's row keeps the executable beside the names shown, so the tool, run where
// no display names the app, still finds the program guarded.
TEST_F(KillStudioRecordsTest, AGuardRuleKeepsTheExecutableAndHoldsWithoutTheDisplaysNames) {
    auto& model = make();
    const std::string installed = (folder / "bin/myeyes").string();
    // Nothing runs the program, so an empty file at the path is enough.
    testing::writeFile(installed, "");
    // The name shown and the task name differ, so a rule that held only the shown name would miss
    // the console's row further down.
    ProcessEntry shown = process(100, "My Eyes");
    shown.bundleIdentifier = "org.example.MyEyes.desktop";
    shown.taskName = "myeyes";
    shown.executablePath = installed;
    shown.executableKnown = true;
    model.toggleGuard(shown);
    const auto rules = KillHistoryAndGuardStore(store->storageURL()).snapshot().guardedRules;
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].displayName, "My Eyes");
    EXPECT_EQ(rules[0].bundleIdentifier, "org.example.MyEyes.desktop");
    EXPECT_EQ(rules[0].executablePath, installed);

    // The same program as seen where no desktop entry is known: the name is the plain task name
    // and no identifier is set, which leaves the executable to tie the row to the rule.
    ProcessEntry onConsole = process(101, "myeyes");
    onConsole.taskName = "myeyes";
    onConsole.executablePath = installed;
    onConsole.executableKnown = true;
    EXPECT_TRUE(rules[0].matches(onConsole));
    // Only the path differs from the row that matched. A rule that knows its executable is not
    // satisfied by an equal name, so a program of that name in another folder stays unguarded.
    ProcessEntry sameNameElsewhere = onConsole;
    sameNameElsewhere.executablePath = "/home/user/myeyes";
    EXPECT_FALSE(rules[0].matches(sameNameElsewhere));

    // A row whose executable could not be read gives a rule by names, as before.
    model.toggleGuard(shown);
    // The toggle just before took the first rule away again, so the single rule counted below can
    // only be the one made from this row.
    ProcessEntry unread = process(102, "Other");
    model.toggleGuard(unread);
    ASSERT_EQ(model.guardedRules().size(), 1u);
    EXPECT_FALSE(model.guardedRules()[0].executablePath.has_value());
}

// Guarding a script keeps the script beside its interpreter: the interpreter's other scripts stay
// unguarded.
TEST_F(KillStudioRecordsTest, GuardingAScriptKeepsTheScriptBesideItsInterpreter) {
    auto& model = make();
    const std::string interpreter = (folder / "bin/python3.11").string();
    testing::writeFile(interpreter, "");
    // Makes the row of a script: the shown name is the script's file name followed by the
    // interpreter, as in "backup.py (python3)", while the task name and the executable are the
    // interpreter's. Two rows made here differ only in pid, shown name and script path.
    const auto scriptProcess = [&](std::int32_t pid, const std::string& script) {
        ProcessEntry entry = process(pid, std::filesystem::path(script).filename().string() + " (python3)");
        entry.taskName = "python3";
        entry.executablePath = interpreter;
        entry.executableKnown = true;
        entry.scriptPath = script;
        return entry;
    };
    const ProcessEntry backup = scriptProcess(100, "/home/me/backup.py");
    model.toggleGuard(backup);
    const auto rules = KillHistoryAndGuardStore(store->storageURL()).snapshot().guardedRules;
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].executablePath, interpreter);
    // The executable alone could not tell the two scripts apart, since both rows carry the same
    // interpreter; the script path makes the difference.
    EXPECT_EQ(rules[0].scriptPath, "/home/me/backup.py");
    EXPECT_TRUE(model.isGuarded(backup));
    EXPECT_FALSE(model.isGuarded(scriptProcess(101, "/home/me/other.py")));
    // The other script gets a rule of its own.
    model.toggleGuard(scriptProcess(101, "/home/me/other.py"));
    // Had the first rule matched the other script, this toggle would have removed it and left
    // none. Two rules show that no match was found and one was added.
    EXPECT_EQ(model.guardedRules().size(), 2u);
}

// A rule kept without an executable gains the one its program runs the first time the app sees it,
// through the file, so the tool matches it without a display too; while two programs answer to its
// names it is left as it is.
TEST_F(KillStudioRecordsTest, ARuleWithoutAnExecutableGainsTheOneItsProgramRuns) {
    // Makes a row whose executable is known and whose shown name and task name are the same, so
    // the rules below, which have names only, can answer to it.
    const auto seen = [](std::int32_t pid, const std::string& name, const std::string& executable) {
        ProcessEntry entry = process(pid, name);
        entry.taskName = name;
        entry.executablePath = executable;
        entry.executableKnown = true;
        entry.isOwnedByCurrentUser = true;
        return entry;
    };
    const GuardedAppRule editor{ZorvUUID::random(), "Editor", std::nullopt, "editor"};
    const GuardedAppRule player{ZorvUUID::random(), "Player", std::nullopt, "player"};
    store->addGuardRule(editor);
    store->addGuardRule(player);
    // What counts is the number of programs, not of processes. Both editor rows run
    // /usr/bin/editor, so that rule has one candidate and takes it. The player rows run two
    // different files, and choosing either could tie the rule to the wrong one.
    fake->nextSnapshot.processes = {seen(100, "editor", "/usr/bin/editor"), seen(101, "editor", "/usr/bin/editor"),
                                    seen(200, "player", "/usr/bin/player"), seen(201, "player", "/tmp/player")};
    // The rules and the snapshot have to be in place before the model is built, because its first
    // look at the processes, run by the executor, is what fills in the executable.
    make();
    executor.runUntilIdle();
    const auto rules = KillHistoryAndGuardStore(store->storageURL()).snapshot().guardedRules;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].executablePath, "/usr/bin/editor");
    EXPECT_FALSE(rules[1].executablePath.has_value());
    // The model's own list has gained the path as well, so it does not lag behind the file it has
    // just changed.
    EXPECT_EQ(viewModel->guardedRules(), rules);
}

// While the state file cannot be read the Guard List and Settings take no change, a standing notice
// names the file, an act is refused, and the file stays byte for byte: whether or not a good file was
// read before (the tool reads it afresh each time, and the app reads it as the tool does). Once the
// file is gone they take changes again.
TEST_F(KillStudioRecordsTest, AnUnreadableStateFileStopsGuardAndSettingsChangesAndSaysWhy) {
    auto& model = make();
    const auto file = store->storageURL();
    const ProcessEntry tool = process(200, "backup-tool");
    // Both rounds use the same model: the first has no rule to lose, the second has one that must
    // outlast the damage.
    for (const bool readBefore : {false, true}) {
        SCOPED_TRACE(readBefore ? "a good file read before" : "no file read before");
        // In the second round this also takes away the damaged file left by the first, without
        // which the toggle below would be refused.
        std::filesystem::remove(file);
        // The settings that the model must still show at the end of the round: the defaults in the
        // first, and in the second the same with showMenuBarTelemetry on.
        ZorvKillSettings held;
        if (readBefore) {
            model.toggleGuard(process(100, "Mail"));
            held.showMenuBarTelemetry = true;
            model.saveSettings(held);
            ASSERT_EQ(KillHistoryAndGuardStore(file).snapshot().guardedRules.size(), 1u);
            ASSERT_FALSE(model.stateFileProblem().has_value());
        }
        testing::writeFile(file, "not json"); // damaged by hand, or by another program
        // Taken after the file was damaged, so the comparisons below show that the refused changes
        // leave the list alone.
        const auto guardsBefore = model.guardedRules();
        model.toggleGuard(tool);
        EXPECT_EQ(model.guardedRules(), guardsBefore);
        // The problem is only the reason, without path or advice. The notice puts "it" before it
        // and sets it in brackets within the full text.
        EXPECT_EQ(model.stateFileProblem(), "is not a readable state file");
        const std::string notice = "The Guard List and Settings cannot be changed: the state file " + file.string() +
                                   " cannot be read (it is not a readable state file). Until it can, no process it "
                                   "might protect is acted on. Fix the file, or remove it to start again with an "
                                   "empty guard list.";
        EXPECT_EQ(model.protectionNotice(), notice);
        EXPECT_EQ(model.toastMessage(), notice);
        EXPECT_TRUE(model.toastIsError());
        // Only the second round has a rule to remove, and front() must not be called on an empty
        // list.
        if (!guardsBefore.empty()) {
            model.removeGuardRule(guardsBefore.front().id);
            EXPECT_EQ(model.guardedRules(), guardsBefore);
        }

        ZorvKillSettings settings = model.settings();
        settings.refreshIntervalSeconds = 5;
        model.saveSettings(settings);
        // A refused save must not linger in the model either: an interval of 5 that was shown but
        // never stored would differ from held.
        EXPECT_EQ(model.settings(), held);

        // Neither process is named by a rule, yet both acts are refused, since a list that cannot
        // be read cannot say whom it protects. The count is compared with its earlier value
        // because the fake lives through both rounds.
        const auto actsBefore = fake->actions.size();
        model.performAction(KillAction::forceKill, process(300, "Safari"), false);
        model.performAction(KillAction::suspend, process(301, "Notes"), false);
        executor.runUntilIdle();
        EXPECT_EQ(fake->actions.size(), actsBefore);
        ASSERT_TRUE(model.toastMessage().has_value());
        EXPECT_NE(model.toastMessage()->find("Refused: the guard list in " + file.string() + " cannot be read"),
                  std::string::npos)
            << *model.toastMessage();
        EXPECT_TRUE(model.stateFileProblem().has_value()) << "the notice stands";
        EXPECT_EQ(platform::files::read(file), "not json");
        // Moving the damaged file aside would leave none at its path. A missing file counts as an
        // empty guard list, so the protection would end without the user having chosen it.
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            EXPECT_FALSE(entry.path().filename().string().starts_with("state.json.unreadable"))
                << "nothing is kept aside: " << entry.path();
        }
    }

    // The file is still damaged after the last round, so the notice stands and follows the new
    // language. The reason in brackets stays in English, as it is passed on untranslated.
    model.setLanguage(ZorvLanguage::tr);
    EXPECT_EQ(model.protectionNotice(),
              "Koruma listesi ve ayarlar değiştirilemiyor: " + file.string() +
                  " durum dosyası okunamıyor (is not a readable state file). Okunabilene dek koruyabileceği hiçbir "
                  "sürece işlem yapılmaz. Dosyayı düzeltin ya da boş bir koruma listesiyle yeniden başlamak için "
                  "silin.");

    // No reload is asked for: the next toggle finds the file gone, adds its rule, and clears the
    // problem and the notice with it.
    std::filesystem::remove(file);
    model.toggleGuard(tool);
    EXPECT_TRUE(model.isGuarded(tool));
    EXPECT_FALSE(model.stateFileProblem().has_value());
    EXPECT_FALSE(model.protectionNotice().has_value());
}

// An act reads the guard list from the file first, as the tool does: a rule the tool has just added
// counts, whether or not its announcement has reached the app yet.
TEST_F(KillStudioRecordsTest, AnActReadsTheGuardListTheFileHoldsNow) {
    auto& model = make();
    // Written through a separate store object, so the model's list stays empty until something
    // makes it read the file.
    KillHistoryAndGuardStore(store->storageURL()).addGuardRule({ZorvUUID::random(), "Mail", std::nullopt, "Mail"});
    EXPECT_TRUE(model.guardedRules().empty()) << "no announcement came";
    model.performAction(KillAction::forceKill, process(300, "Mail"), false);
    executor.runUntilIdle();
    // The fake keeps the guard list handed over with an act. The model's list was empty just
    // before, so the rule in it can only have come from the file.
    ASSERT_EQ(fake->guardsGiven.size(), 1u);
    ASSERT_EQ(fake->guardsGiven[0].size(), 1u);
    EXPECT_EQ(fake->guardsGiven[0][0].executableName, "Mail");
}

TEST_F(KillStudioRecordsTest, SavedSettingsAreStoredAndANewIntervalRestartsTheLoopAtOnce) {
    auto& model = make();
    // Counts the snapshots taken so far. The test compares two counts, so what make() has already
    // caused does not matter.
    const auto passes = [this] { return std::count(fake->journal.begin(), fake->journal.end(), "captureSnapshot"); };
    const auto before = passes();
    ZorvKillSettings settings = model.settings();
    settings.refreshIntervalSeconds = 5;
    model.saveSettings(settings);
    EXPECT_EQ(model.settings().refreshIntervalSeconds, 5);
    EXPECT_EQ(store->snapshot().settings.refreshIntervalSeconds, 5);
    // The executor's clock is not moved, so the further pass did not wait for the new five seconds
    // to go by.
    executor.runUntilIdle();
    EXPECT_EQ(passes(), before + 1);
}

TEST_F(KillStudioRecordsTest, TheKillLogExportsThroughTheSavePanelAsTheStoreWritesIt) {
    auto& model = make();
    // The row checked further down follows this order of columns.
    const std::string header = "timestamp,process_name,pid,bundle_id,action,affected_count,succeeded,detail";

    model.exportLogsCSV(); // cancelled
    // No saveAnswer is set yet, which the model sees as a cancelled panel: the request is made,
    // but no toast claims an export.
    ASSERT_EQ(fake->desktopFake.saveRequests.size(), 1u);
    EXPECT_EQ(fake->desktopFake.saveRequests[0].proposedName, "zorvkill-history.csv");
    EXPECT_EQ(fake->desktopFake.saveRequests[0].contentType, "text/csv");
    EXPECT_FALSE(model.toastMessage().has_value());

    fake->desktopFake.saveAnswer = folder / "empty.csv";
    model.exportLogsCSV();
    // With nothing logged the file holds the header alone, without a line break after it.
    EXPECT_EQ(platform::files::read(folder / "empty.csv"), header);
    EXPECT_EQ(model.toastMessage(), "Exported CSV to empty.csv");

    fake->actionResult.succeeded = true;
    fake->actionResult.message = "Killed";
    // One affected pid gives the 1 in the affected_count column.
    fake->actionResult.affectedPIDs = {4321};
    ProcessEntry helper;
    helper.pid = 4321;
    helper.name = "Helper";
    fake->liveProcesses[4321] = helper; // newer than the snapshot: read afresh
    model.killByPID({4321, 0, "Helper"}, KillAction::forceKill);
    executor.runUntilIdle();
    fake->desktopFake.saveAnswer = folder / "history.csv";
    model.exportLogsCSV();
    const auto written = platform::files::read(folder / "history.csv");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, store->exportLogsCSV());
    // A search with rfind from position 0 can match only at the very start, so this asks whether
    // the text begins with the header.
    EXPECT_EQ(written->rfind(header, 0), 0u);
    EXPECT_NE(written->find("\n\"20"), std::string::npos) << *written; // a quoted timestamp starts the row
    // Text columns are quoted, while the pid, the count and the success flag are not. The helper
    // has no bundle identifier, which is written as an empty quoted text.
    EXPECT_NE(written->find("\",\"Helper\",4321,\"\",\"forceKill\",1,true,\"Killed\""), std::string::npos) << *written;

    // A place that cannot be written reports the system's reason as an error.
    fake->desktopFake.saveAnswer = folder / "empty.csv" / "inside.csv";
    // empty.csv is an ordinary file by now, so nothing can be created beneath it, whatever rights
    // the test runs with. The reason is the system's wording, so the test only rules out the
    // message of success.
    model.exportLogsCSV();
    EXPECT_TRUE(model.toastIsError());
    EXPECT_NE(model.toastMessage(), "Exported CSV to inside.csv");

    model.clearLogs();
    EXPECT_TRUE(model.logs().empty());
    EXPECT_EQ(model.toastMessage(), "Kill history cleared");
}

TEST_F(KillStudioRecordsTest, CrashReportsAreScannedPreviewedAndTrashedOnlyWhenTheUserOwnsThem) {
    // The fake lets trashAccepts decide whether a report may be trashed; the two paths only look
    // like a user's and a system's.
    fake->crashReports = {report("/home/u/reports/a.crash", "Editor"), report("/var/crash/b.crash", "Player")};
    auto& model = make();
    executor.runUntilIdle(); // the start-up scan
    // The start-up scan has left its entry in the journal, which would otherwise be counted below
    // with the scan asked for here.
    fake->journal.clear();
    bool done = false;
    model.refreshCrashReports([&done] { done = true; });
    // The flag goes up within the call itself, before the queued scan has run.
    EXPECT_TRUE(model.isLoadingCrashReports());
    executor.runUntilIdle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(model.isLoadingCrashReports());
    EXPECT_EQ(model.crashReports().size(), 2u);
    EXPECT_EQ(std::count(fake->journal.begin(), fake->journal.end(), "scanCrashReports 50"), 1);

    model.inspectCrashReport(model.crashReports()[0]);
    EXPECT_EQ(model.inspectedCrashTitle(), "Editor \u2014 a.crash");
    // The fake echoes the path and the limit it was called with, so this checks both arguments.
    EXPECT_EQ(model.inspectedCrashContent(), "preview of /home/u/reports/a.crash up to 48000");

    // A refused deletion has to keep the row, or a report still on the disk would vanish from the
    // list.
    fake->trashAccepts = false;
    model.trashCrashReport(model.crashReports()[1]);
    EXPECT_EQ(model.crashReports().size(), 2u);
    EXPECT_TRUE(model.toastIsError());
    EXPECT_EQ(model.toastMessage(),
              "System-owned diagnostic reports require the file manager or an administrator to delete.");
    fake->trashAccepts = true;
    model.trashCrashReport(model.crashReports()[0]);
    ASSERT_EQ(model.crashReports().size(), 1u);
    EXPECT_EQ(model.crashReports()[0].appName, "Player");
    EXPECT_EQ(model.toastMessage(), "Moved crash report to Trash.");
}

TEST_F(KillStudioRecordsTest, RevealCopyAndTerminalUseTheDesktopWithTheRightPaths) {
    auto& model = make();
    const auto program = folder / "bin" / "tool";
    // The result of writeAtomically is true when writing failed, hence the check for false.
    ASSERT_FALSE(platform::files::writeAtomically(program, "#!/bin/sh\n"));

    ProcessEntry running = process(100, "tool");
    running.executablePath = program.string();
    model.revealInFinder(running);
    EXPECT_EQ(fake->desktopFake.revealed, std::vector<std::filesystem::path>{program});
    model.revealInFinder(process(200, "ghost"));
    EXPECT_EQ(model.toastMessage(), "Executable path not found on disk");
    model.revealPathInFinder((folder / "missing").string());
    EXPECT_EQ(model.toastMessage(), "File not found on disk");
    // Still the one from the first call: neither failed lookup reached the desktop.
    EXPECT_EQ(fake->desktopFake.revealed.size(), 1u);

    model.copyPID(running);
    EXPECT_EQ(model.toastMessage(), "Copied PID 100");
    // The text need not be a path: an address with its port is copied unchanged, under the same
    // toast.
    model.copyPath("127.0.0.1:8080");
    EXPECT_EQ(model.toastMessage(), "Path copied to clipboard");
    // The inspector's command line only for the process it shows.
    ProcessInspectionDetail detail;
    // The detail belongs to pid 200. For pid 100 it is passed over and the executable's path is
    // copied instead, as the third entry of the list below shows; otherwise the user would get
    // another process's command line.
    detail.pid = 200;
    detail.commandLine = "ghost --daemon";
    model.selectedDetail.set(detail);
    model.copyCommandLine(running);
    model.copyCommandLine(process(200, "ghost"));
    EXPECT_EQ(model.toastMessage(), "Command line copied");
    EXPECT_EQ(fake->desktopFake.copied,
              (std::vector<std::string>{"100", "127.0.0.1:8080", program.string(), "ghost --daemon"}));

    // The empty path opens nothing, a file opens the folder that holds it, and a folder opens
    // itself. A path that does not exist gives its parent, so "gone/file" leads to "gone".
    model.openFolderInTerminal("");
    model.openFolderInTerminal(program.string());
    model.openFolderInTerminal(folder.path().string());
    model.openFolderInTerminal((folder / "gone" / "file").string());
    EXPECT_EQ(fake->desktopFake.terminals,
              (std::vector<std::filesystem::path>{program.parent_path(), folder.path(), folder / "gone"}));
}

} // namespace
} // namespace zorv
