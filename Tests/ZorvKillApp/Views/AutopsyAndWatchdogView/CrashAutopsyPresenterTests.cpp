/*
 * Checks the texts, badges and Trash offers that a crash report list turns into on screen. Most
 * tests fill a CrashAutopsyCardInputs by hand, pass it to makeCrashAutopsyCard and compare the
 * result in English or Turkish. One test goes the longer way: it writes fixture files into two
 * folders, lets CrashAutopsyService scan them and feeds the reports it finds to the same function.
 * The raw log sheet and the list of searched folders are checked on their own.
 */
#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashAutopsyPresenter.hpp"
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"
#include "ZorvKillCore/Services/DiagnosticReportLocations.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <filesystem>

#include <gtest/gtest.h>

namespace zorv {
namespace {

namespace fs = std::filesystem;
using zorv::testing::fixture;
using zorv::testing::writeFile;

// Only the name, the ownership and the thread vary; the other values are fixed so that tests can
// expect exact texts. The path is just a string and no file is written there. Inside this body the
// parameter hides the namespace app.
CrashAutopsyReport report(std::string app, bool userOwned, std::optional<std::string> thread = std::nullopt) {
    CrashAutopsyReport result;
    result.appName = app;
    result.fileName = app + ".ips";
    result.filePath = "/reports/" + result.fileName;
    result.exceptionCode = "EXC_CRASH (SIGABRT)";
    result.faultingThread = std::move(thread);
    result.humanSummaryEN = "It crashed.";
    result.humanSummaryTR = "Çöktü.";
    // Chosen to show that sizes use units of 1000: 48,213 bytes give 48.2 KB, where units of 1024
    // would give 47.1 KB.
    result.fileSizeBytes = 48'213;
    result.isUserOwnedFile = userOwned;
    return result;
}

TEST(CrashAutopsyPresenter, KindBadges) {
    const std::vector<std::pair<CrashReportKind, app::CrashKindBadge>> cases = {
        {CrashReportKind::crash, {"CRASH", ZorvGlassTokens::danger}},
        {CrashReportKind::hang, {"HANG", ZorvGlassTokens::danger}},
        {CrashReportKind::cpuResource, {"CPU", ZorvGlassTokens::warning}},
        {CrashReportKind::jetsamMemory, {"OOM", ZorvColor::fromHex(0xA98BFF)}},
        {CrashReportKind::diagnostic, {"DIAG", ZorvColor::fromHex(0x7CA4FF)}},
    };
    for (const auto& [kind, badge] : cases) {
        // The raw value is streamed so that a failure says which kind had the wrong badge.
        EXPECT_EQ(app::crashKindBadge(kind), badge) << rawValue(kind);
    }
}

TEST(CrashAutopsyPresenter, CountsEveryReportAndShowsTheFirstTwentyFive) {
    app::CrashAutopsyCardInputs inputs;
    const auto empty = app::makeCrashAutopsyCard(inputs);
    EXPECT_EQ(empty.title, "Crash & Hang Autopsy Center (0)");
    EXPECT_TRUE(empty.emptyText);
    EXPECT_TRUE(empty.rows.empty());

    // Thirty reports are five more than the card shows. Even numbers belong to the user, and
    // number 0 alone has a faulting thread, so rows 0 and 1 differ in both respects.
    for (int n = 0; n < 30; ++n) {
        inputs.reports.push_back(report("App" + std::to_string(n), n % 2 == 0,
                                        n == 0 ? std::optional<std::string>("Thread 0 Crashed") : std::nullopt));
    }
    inputs.language = ZorvLanguage::tr;
    inputs.isLoading = true;
    const auto full = app::makeCrashAutopsyCard(inputs);
    // The title counts all 30 reports although the rows stop at 25.
    EXPECT_EQ(full.title, "Çökme & Donma Otopsi Merkezi (30)");
    EXPECT_TRUE(full.showsSpinner);
    // An assertion that ends the test, because the lines below index up to rows[24].
    ASSERT_EQ(full.rows.size(), 25u);
    EXPECT_FALSE(full.emptyText);
    EXPECT_EQ(full.rows[0].appName, "App0");
    // The rows keep the input order, so App0 to App24 are shown and App25 to App29 are left out.
    EXPECT_EQ(full.rows[24].appName, "App24");
    EXPECT_EQ(full.rows[0].faultingThread, "\u2022 Thread 0 Crashed");
    EXPECT_FALSE(full.rows[1].faultingThread);
    EXPECT_EQ(full.rows[0].explanation, "Çöktü.");
    EXPECT_EQ(full.rows[0].size, "48.2 KB");
    EXPECT_TRUE(full.rows[0].offersTrash);
    EXPECT_FALSE(full.rows[1].offersTrash);
}

// The empty card names every place the scan read, and says when crashed programs cannot leave a
// report because systemd-coredump is missing.
TEST(CrashAutopsyPresenter, EmptyCardNamesWhereItLooked) {
    struct Case {
        std::vector<std::string> folders;
        bool readsCrashDumps;
        ZorvLanguage language;
        std::string text;
    };
    const std::string user = "~/.local/state/DiagnosticReports";
    // The command stays the same in both languages, so the English and Turkish cases share this
    // ending.
    const std::string install = "(sudo apt install systemd-coredump).";
    // The cases combine no, one or two folders with readsCrashDumps on and off. With it on,
    // systemd-coredump counts as a searched place; with it off, the text says instead that it is
    // not installed. With no folder and no crash dumps, only that second sentence remains.
    const std::vector<Case> cases = {
        {{user},
         true,
         ZorvLanguage::en,
         "No crash or hang reports found in systemd-coredump's records or in " + user + "."},
        {{user},
         true,
         ZorvLanguage::tr,
         "systemd-coredump kayıtlarında ve " + user + " içinde çökme veya donma raporu bulunamadı."},
        {{user, "/var/reports"},
         true,
         ZorvLanguage::en,
         "No crash or hang reports found in systemd-coredump's records or in " + user + " and /var/reports."},
        {{user},
         false,
         ZorvLanguage::en,
         "No crash or hang reports found in " + user +
             ". systemd-coredump is not installed, so crashed programs leave no report to find " + install},
        {{user, "/var/reports"},
         false,
         ZorvLanguage::tr,
         user +
             " ve /var/reports içinde çökme veya donma raporu bulunamadı. systemd-coredump kurulu değil, bu "
             "yüzden çöken programlar bulunacak bir rapor bırakmıyor " +
             install},
        {{}, true, ZorvLanguage::en, "No crash or hang reports found in systemd-coredump's records."},
        {{},
         false,
         ZorvLanguage::en,
         "systemd-coredump is not installed, so crashed programs leave no report to find " + install},
    };
    for (const Case& c : cases) {
        app::CrashAutopsyCardInputs inputs;
        inputs.reportFolders = c.folders;
        inputs.readsCrashDumps = c.readsCrashDumps;
        inputs.language = c.language;
        // The text is optional, and a missing one never equals a string, so this also fails if the
        // card leaves it out.
        EXPECT_EQ(app::makeCrashAutopsyCard(inputs).emptyText, c.text);
    }
}

// No folder of the other desktop system is named unless it is there to be read.
TEST(CrashAutopsyPresenter, SearchedFoldersAreTheUsersAndAnExistingSystemFolder) {
    const auto folders = diagnosticReports::searchedFolders();
    // Calling front() on an empty vector is undefined, so the test must stop here if there are no
    // folders.
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), diagnosticReports::userFolder());
    // The expected count depends on the machine: two folders where the system folder exists,
    // otherwise one. The test asks the file system itself rather than assuming either.
    const bool systemExists = fs::is_directory(diagnosticReports::systemFolder());
    EXPECT_EQ(folders.size(), systemExists ? 2u : 1u);
}

// Reports read from a folder of the user's and one of the system's: every kind gets its badge, and
// only the user's own reports offer the Trash.
TEST(CrashAutopsyPresenter, FixtureFoldersGiveBadgesAndTrashOnlyForTheUsersReports) {
    const fs::path user = zorv::testing::isolatedHome() / "autopsy-card-user";
    zorv::testing::TemporaryFolder system;
    // The folder has a fixed name, so leftovers of an interrupted run could add reports to the
    // expected four. Removing a path that does not exist is not an error.
    fs::remove_all(user);
    writeFile(user / "Editor-2024-01-15-102345.ips", fixture("CrashReports/Editor-2024-01-15-102345.ips"));
    writeFile(user / "Viewer_2024-01-15-130000_host.spin", fixture("CrashReports/Viewer_2024-01-15-130000_host.spin"));
    writeFile(system / "Worker_2024-01-15-120000_host.cpu_resource.diag",
              fixture("CrashReports/Worker_2024-01-15-120000_host.cpu_resource.diag"));
    writeFile(system / "JetsamEvent-2024-01-16-080000.ips", fixture("CrashReports/JetsamEvent-2024-01-16-080000.ips"));

    CrashAutopsyService::Settings settings = CrashAutopsyService::Settings::standard();
    // The scan is pointed at the two test folders, and userFolder names the one whose reports
    // count as the user's own.
    settings.defaultFolders = {user, system.path()};
    settings.userFolder = user;
    // A path meant to lead to no program, so that core dumps recorded on the machine running the
    // test do not join the four fixtures.
    settings.coredumpctl = "/nonexistent/coredumpctl";
    const CrashAutopsyService service(settings);

    app::CrashAutopsyCardInputs inputs;
    inputs.reports = service.scanRecentReports(50);
    const auto display = app::makeCrashAutopsyCard(inputs);
    EXPECT_EQ(display.title, "Crash & Hang Autopsy Center (4)");
    // Keyed by file name, so the check does not depend on the order of the rows.
    std::map<std::string, std::pair<std::string, bool>> byApp; // badge and Trash, by file
    for (const auto& row : display.rows) {
        byApp[row.fileName] = {row.badge.text, row.offersTrash};
    }
    const std::map<std::string, std::pair<std::string, bool>> expected = {
        {"Editor-2024-01-15-102345.ips", {"CRASH", true}},
        {"Viewer_2024-01-15-130000_host.spin", {"HANG", true}},
        {"Worker_2024-01-15-120000_host.cpu_resource.diag", {"CPU", false}},
        {"JetsamEvent-2024-01-16-080000.ips", {"OOM", false}},
    };
    // Comparing whole maps catches a missing or unexpected file as well as a wrong badge or Trash
    // offer.
    EXPECT_EQ(byApp, expected);
    // A failed EXPECT does not leave the test, so the folder is removed after a mismatch too.
    fs::remove_all(user);
}

// Title and content are optional independently: no title falls back to "Crash Log", even in
// Turkish, and no content takes the copy button away. An empty string counts as content.
TEST(CrashAutopsyPresenter, RawSheet) {
    const auto untitled = app::makeCrashRawSheet(std::nullopt, std::string(), ZorvLanguage::tr);
    EXPECT_EQ(untitled.title, "Crash Log");
    EXPECT_EQ(untitled.content, "");
    EXPECT_EQ(untitled.copyText, "Kopyala") << "an empty report is still content";
    EXPECT_EQ(untitled.closeText, "Kapat");
    const auto closed = app::makeCrashRawSheet(std::string("Editor \u2014 a.ips"), std::nullopt, ZorvLanguage::en);
    EXPECT_EQ(closed.title, "Editor \u2014 a.ips");
    EXPECT_FALSE(closed.copyText);
}

} // namespace
} // namespace zorv
