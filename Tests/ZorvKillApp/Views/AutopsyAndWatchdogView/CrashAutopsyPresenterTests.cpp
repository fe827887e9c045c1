#include "Support/TestEnvironment.hpp"
#include "ZorvKillApp/Views/AutopsyAndWatchdogView/CrashAutopsyPresenter.hpp"
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"
#include "ZorvKit/DesignData/ZorvGlassTokens.hpp"

#include <filesystem>

#include <gtest/gtest.h>

namespace zorv {
namespace {

namespace fs = std::filesystem;
using zorv::testing::fixture;
using zorv::testing::writeFile;

CrashAutopsyReport report(std::string app, bool userOwned, std::optional<std::string> thread = std::nullopt) {
    CrashAutopsyReport result;
    result.appName = app;
    result.fileName = app + ".ips";
    result.filePath = "/reports/" + result.fileName;
    result.exceptionCode = "EXC_CRASH (SIGABRT)";
    result.faultingThread = std::move(thread);
    result.humanSummaryEN = "It crashed.";
    result.humanSummaryTR = "Çöktü.";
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
        EXPECT_EQ(app::crashKindBadge(kind), badge) << rawValue(kind);
    }
}

TEST(CrashAutopsyPresenter, CountsEveryReportAndShowsTheFirstTwentyFive) {
    app::CrashAutopsyCardInputs inputs;
    const auto empty = app::makeCrashAutopsyCard(inputs);
    EXPECT_EQ(empty.title, "Crash & Hang Autopsy Center (0)");
    EXPECT_TRUE(empty.emptyText);
    EXPECT_TRUE(empty.rows.empty());

    // The empty list names the folders that were read, in either language.
    inputs.reportFolders = {"~/.local/state/DiagnosticReports", "/Library/Logs/DiagnosticReports"};
    EXPECT_EQ(app::makeCrashAutopsyCard(inputs).emptyText,
              "No crash or hang diagnostic reports found in ~/.local/state/DiagnosticReports, "
              "/Library/Logs/DiagnosticReports.");
    inputs.language = ZorvLanguage::tr;
    EXPECT_EQ(app::makeCrashAutopsyCard(inputs).emptyText,
              "~/.local/state/DiagnosticReports, /Library/Logs/DiagnosticReports içinde çökme veya donma raporu "
              "bulunamadı.");

    for (int n = 0; n < 30; ++n) {
        inputs.reports.push_back(report("App" + std::to_string(n), n % 2 == 0,
                                        n == 0 ? std::optional<std::string>("Thread 0 Crashed") : std::nullopt));
    }
    inputs.language = ZorvLanguage::tr;
    inputs.isLoading = true;
    const auto full = app::makeCrashAutopsyCard(inputs);
    EXPECT_EQ(full.title, "Çökme & Donma Otopsi Merkezi (30)");
    EXPECT_TRUE(full.showsSpinner);
    ASSERT_EQ(full.rows.size(), 25u);
    EXPECT_FALSE(full.emptyText);
    EXPECT_EQ(full.rows[0].appName, "App0");
    EXPECT_EQ(full.rows[24].appName, "App24");
    EXPECT_EQ(full.rows[0].faultingThread, "\u2022 Thread 0 Crashed");
    EXPECT_FALSE(full.rows[1].faultingThread);
    EXPECT_EQ(full.rows[0].explanation, "Çöktü.");
    EXPECT_EQ(full.rows[0].size, "48.2 KB");
    EXPECT_TRUE(full.rows[0].offersTrash);
    EXPECT_FALSE(full.rows[1].offersTrash);
}

// Reports read from a folder of the user's and one of the system's: every kind gets its badge, and
// only the user's own reports offer the Trash.
TEST(CrashAutopsyPresenter, FixtureFoldersGiveBadgesAndTrashOnlyForTheUsersReports) {
    const fs::path user = zorv::testing::isolatedHome() / "autopsy-card-user";
    zorv::testing::TemporaryFolder system;
    fs::remove_all(user);
    writeFile(user / "Editor-2024-01-15-102345.ips", fixture("CrashReports/Editor-2024-01-15-102345.ips"));
    writeFile(user / "Viewer_2024-01-15-130000_host.spin", fixture("CrashReports/Viewer_2024-01-15-130000_host.spin"));
    writeFile(system / "Worker_2024-01-15-120000_host.cpu_resource.diag",
              fixture("CrashReports/Worker_2024-01-15-120000_host.cpu_resource.diag"));
    writeFile(system / "JetsamEvent-2024-01-16-080000.ips", fixture("CrashReports/JetsamEvent-2024-01-16-080000.ips"));

    CrashAutopsyService::Settings settings = CrashAutopsyService::Settings::standard();
    settings.defaultFolders = {user, system.path()};
    settings.userFolder = user;
    settings.coredumpctl = "/nonexistent/coredumpctl";
    const CrashAutopsyService service(settings);

    app::CrashAutopsyCardInputs inputs;
    inputs.reports = service.scanRecentReports(50);
    const auto display = app::makeCrashAutopsyCard(inputs);
    EXPECT_EQ(display.title, "Crash & Hang Autopsy Center (4)");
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
    EXPECT_EQ(byApp, expected);
    fs::remove_all(user);
}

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
