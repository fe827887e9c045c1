/*
 * Checks how crash, hang and resource reports are found, parsed, explained, previewed and moved to
 * the Trash. Parser tests hand text straight to the static parse functions; scan tests write files
 * with set modification times and let the service choose, read and sort them. System coredumps
 * join only the scan of the default folders. The service gets its folders, its tool runner and its
 * Trash through Settings, which most tests replace, so that no real tool runs and nothing is
 * really moved; one test near the end uses the defaults inside the test's own home.
 */
#include "ZorvKillCore/Services/CrashAutopsyService.hpp"
#include "ZorvKillCore/Services/DiagnosticReportLocations.hpp"

#include "Support/TestEnvironment.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace zorv;
using namespace std::chrono;
using zorv::testing::fixture;
using zorv::testing::TemporaryFolder;
using zorv::testing::writeFile;
namespace fs = std::filesystem;

namespace {

// The explanations are compared word for word, so a change of wording in the service has to be
// made here as well. The trap and guard texts stand in English only, as no test compares their
// Turkish.
constexpr const char* memoryEN = "Invalid memory access inside the application (null/dangling pointer bug).";
constexpr const char* memoryTR = "Uygulama içinde geçersiz bellek erişimi oluştu (yazılım içi bellek/pointer hatası).";
constexpr const char* jetsamEN = "System ran low on memory and the system terminated this app to protect stability.";
constexpr const char* jetsamTR =
    "Sistem belleği (RAM) dolduğu için sistem kararlılığı korumak adına uygulamayı kapattı.";
constexpr const char* hangEN = "Main UI thread stopped responding to user events (deadlock or slow I/O stall).";
constexpr const char* hangTR = "Ana arayüz iş parçacığı kilitlendi veya yavaş disk/ağ beklemesi yüzünden dondu.";
constexpr const char* cpuEN = "Exceeded sustained CPU usage budget (possible stuck loop or runaway background work).";
constexpr const char* cpuTR = "Uzun süre aşırı CPU tüketti (takılı kalmış döngü veya yoğun arka plan görevi).";
constexpr const char* abortEN = "Unhandled exception or runtime abort terminated the process.";
constexpr const char* abortTR = "Yakalanmayan bir hata (exception) veya çalışma zamanı iptali nedeniyle kapandı.";
constexpr const char* trapEN = "Internal assertion or fatal precondition failed (app halted itself safely).";
constexpr const char* guardEN =
    "Protected OS resource guard violation (invalid file descriptor, Mach port, or system call).";
constexpr const char* genericEN = "Diagnostic snapshot captured by the system for abnormal behavior.";
constexpr const char* genericTR = "Sistem tarafından anormal davranış veya kaynak kullanımı raporu kaydedildi.";

// Builds a time from its UTC parts without any zone, so a report time with an offset can be
// compared after conversion: 10:23:45 +0300 equals utc(..., 7, 23, 45).
Date utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int ms = 0) {
    return time_point_cast<Date::duration>(sys_days(year(y) / month(mo) / day(d)) + hours(h) + minutes(mi) +
                                           seconds(s) + milliseconds(ms));
}

// Stands for the file's own date. It lies years before the times in the reports, so a result
// showing 2020 proves that the parser found no time in the text and fell back.
const Date fileDate = utc(2020, 1, 1, 0, 0, 0);

// The path under /reports is made up; the parser works on the text it is handed. The file name
// matters, though, because it supplies the app name and can decide the kind.
CrashAutopsyReport ips(std::string_view text, const std::string& fileName = "App-2024-01-01-000000.ips") {
    return CrashAutopsyService::parseIPSContent(text, "/reports/" + fileName, fileName, fileDate, 10, true);
}

CrashAutopsyReport diag(std::string_view text, const std::string& fileName) {
    return CrashAutopsyService::parseTextDiagContent(text, "/reports/" + fileName, fileName, fileDate, 10, false);
}

void setModified(const fs::path& file, Date date) {
    // last_write_time takes a time of the file clock, whose epoch may differ from the system
    // clock's, hence the conversion.
    fs::last_write_time(file, file_clock::from_sys(date));
}

// Records what would have gone to the Trash.
class RecordingTrash : public platform::Trash {
public:
    explicit RecordingTrash(bool succeed = true) : succeed_(succeed) {}
    platform::TrashOutcome moveToTrash(const fs::path& item) override {
        // The item is recorded even when the move is set to fail. This lets a test tell a refused
        // report, which never gets here, from one the Trash could not take.
        moved.push_back(item);
        return {succeed_, succeed_ ? "" : "no trash here"};
    }
    std::vector<fs::path> moved;

private:
    bool succeed_;
};

struct ToolCall {
    fs::path tool;
    std::vector<std::string> arguments;
};

// Gives each test a service that touches nothing outside the given folders: no coredump tool at
// its path, a runner that fails the test when called, and a recording Trash. A test that wants a
// tool or its own Trash must replace the setting before it builds the service.
CrashAutopsyService::Settings settingsFor(std::vector<fs::path> folders, fs::path userFolder) {
    CrashAutopsyService::Settings settings;
    settings.defaultFolders = std::move(folders);
    settings.userFolder = std::move(userFolder);
    settings.coredumpctl = "/nonexistent/coredumpctl";
    settings.runTool = [](const fs::path&, const std::vector<std::string>&) -> std::optional<SystemToolOutput> {
        // ADD_FAILURE marks the test as failed but lets it go on, so the runner still has to
        // return something.
        ADD_FAILURE() << "no tool should run";
        return std::nullopt;
    };
    settings.trash = std::make_shared<RecordingTrash>();
    return settings;
}

} // namespace

TEST(CrashAutopsyIPS, ReadsAFullCrashReport) {
    auto report = ips(fixture("CrashReports/Editor-2024-01-15-102345.ips"), "Editor-2024-01-15-102345.ips");
    EXPECT_EQ(report.id(), "/reports/Editor-2024-01-15-102345.ips");
    EXPECT_EQ(report.appName, "Editor");
    EXPECT_EQ(report.bundleIdentifier, "com.example.editor");
    EXPECT_EQ(report.appVersion, "4.2.1");
    EXPECT_EQ(report.executablePath, "/Applications/Editor.app/Contents/MacOS/Editor");
    // The file name says 10:23:45 but the expected time is 07:23:45 UTC, so the report's own time
    // with its offset was used, not the name or fileDate.
    EXPECT_EQ(report.timestamp, utc(2024, 1, 15, 7, 23, 45));
    EXPECT_EQ(report.kind, CrashReportKind::crash);
    EXPECT_EQ(report.exceptionCode, "EXC_BAD_ACCESS (SIGSEGV)");
    EXPECT_EQ(report.terminationIndicator, "Segmentation fault: 11");
    EXPECT_EQ(report.faultingThread, "MainRenderer");
    EXPECT_EQ(report.humanSummaryEN, memoryEN);
    EXPECT_EQ(report.humanSummaryTR, memoryTR);
}

TEST(CrashAutopsyIPS, JetsamWinsOverTheBodysException) {
    // The fixture is passed under another name on purpose. A file name starting with JetsamEvent
    // sets the kind by itself, so "Memory-..." proves that the content alone is enough.
    auto report = ips(fixture("CrashReports/JetsamEvent-2024-01-16-080000.ips"), "Memory-2024-01-16-080000.ips");
    EXPECT_EQ(report.kind, CrashReportKind::jetsamMemory);
    EXPECT_EQ(report.exceptionCode, "JETSAM (Out of Memory)");
    EXPECT_EQ(report.timestamp, utc(2024, 1, 16, 8, 0, 0, 123));
    EXPECT_EQ(report.appName, "Memory");
    EXPECT_EQ(report.humanSummaryEN, jetsamEN);
    EXPECT_EQ(report.humanSummaryTR, jetsamTR);

    // A termination namespace reading JETSAM in any case does the same.
    auto byNamespace = ips("{}\n{\"exception\":{\"type\":\"EXC_CRASH\",\"signal\":\"SIGKILL\"},"
                           "\"termination\":{\"namespace\":\"JetSam\",\"reason\":\"highwater\"}}");
    EXPECT_EQ(byNamespace.kind, CrashReportKind::jetsamMemory);
    EXPECT_EQ(byNamespace.exceptionCode, "JETSAM (Out of Memory)");
    EXPECT_EQ(byNamespace.terminationIndicator, "highwater");
}

TEST(CrashAutopsyIPS, FieldsAndFallbacks) {
    struct Case {
        const char* name;
        std::string text;
        std::string fileName;
        CrashReportKind kind;
        std::string appName;
        std::string code;
        std::string summaryEN;
    };
    // The text up to the first line feed is the header and the rest is the body, each read as JSON
    // by itself, so a broken header does not spoil the body. Without a line feed neither is read.
    // The app name comes from the body's procName, then the header's app_name, then its name, and
    // last from the file name. The code stays "Crash" without an exception type, even if a signal
    // is given, and values of the wrong JSON type are passed over.
    const Case cases[] = {
        {"no line feed: starting values", "{\"app_name\":\"Ignored\"}", "Finder-2024-01-01-000000.ips",
         CrashReportKind::crash, "Finder", "Crash", genericEN},
        {"no line feed, jetsam in the name", "{}", "JetsamEvent-2024-01-01-000000.ips", CrashReportKind::jetsamMemory,
         "JetsamEvent", "JETSAM (Out of Memory)", jetsamEN},
        {"abort", "{}\n{\"exception\":{\"type\":\"EXC_CRASH\",\"signal\":\"SIGABRT\"}}", "A-2024-01-01-000000.ips",
         CrashReportKind::crash, "A", "EXC_CRASH (SIGABRT)", abortEN},
        {"empty type", "{}\n{\"exception\":{\"type\":\"\",\"signal\":\"SIGSEGV\"}}", "A-2024-01-01-000000.ips",
         CrashReportKind::crash, "A", "Crash", genericEN},
        {"type alone", "{}\n{\"exception\":{\"type\":\"EXC_BREAKPOINT\"}}", "A-2024-01-01-000000.ips",
         CrashReportKind::crash, "A", "EXC_BREAKPOINT", trapEN},
        {"guard", "{}\n{\"exception\":{\"type\":\"EXC_GUARD\",\"signal\":7}}", "A-2024-01-01-000000.ips",
         CrashReportKind::crash, "A", "EXC_GUARD", guardEN},
        {"empty app_name falls to name", "{\"app_name\":\"\",\"name\":\"Helper\"}\n{}", "A-2024-01-01-000000.ips",
         CrashReportKind::crash, "Helper", "Crash", genericEN},
        {"procName wins over the header", "{\"app_name\":\"Header\"}\n{\"procName\":\"Body\"}",
         "A-2024-01-01-000000.ips", CrashReportKind::crash, "Body", "Crash", genericEN},
        {"bug_type as a number changes nothing", "{\"bug_type\":298}\n{}", "A-2024-01-01-000000.ips",
         CrashReportKind::crash, "A", "Crash", genericEN},
        {"invalid header, body still read", "{not json\n{\"procName\":\"Body\"}", "A-2024-01-01-000000.ips",
         CrashReportKind::crash, "Body", "Crash", genericEN},
        {"header array, body truncated", "[1]\n{\"procName\":\"Bo", "A-2024-01-01-000000.ips", CrashReportKind::crash,
         "A", "Crash", genericEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = ips(c.text, c.fileName);
        EXPECT_EQ(report.kind, c.kind);
        EXPECT_EQ(report.appName, c.appName);
        EXPECT_EQ(report.exceptionCode, c.code);
        EXPECT_EQ(report.humanSummaryEN, c.summaryEN);
        // None of these texts holds a time, so the file's date has to come through unchanged.
        EXPECT_EQ(report.timestamp, fileDate);
    }

    // An empty bundle identifier and an empty indicator are kept as given.
    auto report = ips("{\"bundleID\":\"\"}\n{\"termination\":{\"indicator\":\"\",\"reason\":\"ignored\"}}");
    EXPECT_EQ(report.bundleIdentifier, "");
    // Unlike an empty app_name, an empty indicator does not give way to the next field: the reason
    // "ignored" stays unused. The explanation, however, treats it as absent and uses the general
    // text.
    EXPECT_EQ(report.terminationIndicator, "");
    EXPECT_EQ(report.humanSummaryTR, genericTR);

    // A crash without a known marker explains itself with its indicator.
    auto indicated = ips("{}\n{\"exception\":{\"type\":\"EXC_RESOURCE\"},\"termination\":{\"indicator\":\"Killed\"}}");
    EXPECT_EQ(indicated.humanSummaryEN, "Killed");
    EXPECT_EQ(indicated.humanSummaryTR, "Killed");
}

TEST(CrashAutopsyText, ResourceHangCrashAndDiagnosticReports) {
    auto cpu = diag(fixture("CrashReports/Worker_2024-01-15-120000_host.cpu_resource.diag"),
                    "Worker_2024-01-15-120000_host.cpu_resource.diag");
    EXPECT_EQ(cpu.kind, CrashReportKind::cpuResource);
    EXPECT_EQ(cpu.appName, "Worker");
    EXPECT_EQ(cpu.executablePath, "/Applications/Worker.app/Contents/MacOS/Worker");
    EXPECT_EQ(cpu.bundleIdentifier, "com.example.worker");
    EXPECT_EQ(cpu.appVersion, "2.0 (200)");
    EXPECT_EQ(cpu.timestamp, utc(2024, 1, 15, 12, 0, 0));
    EXPECT_EQ(cpu.exceptionCode, "cpu usage");
    // The CPU time used and the action taken are joined by a middle dot (U+00B7). The cases below
    // show that either one stands alone when the other is missing.
    EXPECT_EQ(cpu.terminationIndicator, "90s \u00B7 none");
    EXPECT_EQ(cpu.faultingThread, std::nullopt);
    EXPECT_EQ(cpu.humanSummaryEN, cpuEN);
    EXPECT_EQ(cpu.humanSummaryTR, cpuTR);

    // Carriage-return line ends; a .spin file without an event is a hang.
    auto hang = diag(fixture("CrashReports/Viewer_2024-01-15-130000_host.spin"), "Viewer_2024-01-15-130000_host.spin");
    EXPECT_EQ(hang.kind, CrashReportKind::hang);
    EXPECT_EQ(hang.appName, "Viewer");
    EXPECT_EQ(hang.exceptionCode, "Application Hang");
    EXPECT_EQ(hang.timestamp, utc(2024, 1, 15, 13, 0, 0));
    EXPECT_EQ(hang.humanSummaryEN, hangEN);
    EXPECT_EQ(hang.humanSummaryTR, hangTR);

    struct Case {
        const char* name;
        std::string text;
        std::string fileName;
        CrashReportKind kind;
        std::string code;
        std::optional<std::string> indicator;
        std::string summaryEN;
    };
    // The kind follows from the file name and the event text together: a .diag file becomes a hang
    // when its event mentions one, and a cpu_resource name is enough without an event. Each kind
    // has its own code for a missing event, such as "CPU Resource Limit". A value of blanks counts
    // as missing. When no known marker matches, the indicator serves as the explanation, as "5s"
    // does for wakeups.
    const Case cases[] = {
        {"crash file without event", "Command: Tool\n", "Tool-2024-01-01.crash", CrashReportKind::crash,
         "Diagnostic Event", std::nullopt, genericEN},
        {"event mentioning a hang", "Event: Hang detected\r", "Tool-2024-01-01.diag", CrashReportKind::hang,
         "Hang detected", std::nullopt, hangEN},
        {"cpu_resource name without event", "Action taken: throttled\n", "Tool.cpu_resource.diag",
         CrashReportKind::cpuResource, "CPU Resource Limit", "throttled", cpuEN},
        {"other diag with an indicator", "Event: wakeups\nCPU used: 5s\n", "Tool-2024-01-01.diag",
         CrashReportKind::diagnostic, "wakeups", "5s", "5s"},
        {"crash event with a signal", "Event: SIGBUS\n", "Tool-2024-01-01.crash", CrashReportKind::crash, "SIGBUS",
         std::nullopt, memoryEN},
        {"empty values are skipped", "Event:   \n", "Tool-2024-01-01.hang", CrashReportKind::hang, "Application Hang",
         std::nullopt, hangEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto report = diag(c.text, c.fileName);
        EXPECT_EQ(report.kind, c.kind);
        EXPECT_EQ(report.exceptionCode, c.code);
        EXPECT_EQ(report.terminationIndicator, c.indicator);
        EXPECT_EQ(report.humanSummaryEN, c.summaryEN);
    }
}

TEST(CrashAutopsyText, KeysAndLineLimit) {
    EXPECT_EQ(diag("Command: Safari Web Content [1234]\n", "x.diag").appName, "Safari Web Content");
    EXPECT_EQ(diag("Process: [1234]\n", "x.diag").appName, "1234]");
    // The byte 0xFF is never valid UTF-8. It becomes U+FFFD, written here as its three bytes, so
    // the name can be shown and stored as text.
    EXPECT_EQ(diag("Command: Name\xff [1]\n", "x.diag").appName, "Name\xEF\xBF\xBD");

    // Only the first 70 lines count; line ends of all three kinds count as one line each.
    std::string text;
    // Makes 68 lines that take turns ending in CR LF, LF and CR. The 23 lines ending in CR LF
    // would push the count to 91 if each of those ends counted twice, and the identifiers below
    // would then be out of reach.
    for (int i = 0; i < 68; ++i) {
        text += (i % 3 == 0) ? "filler\r\n" : (i % 3 == 1 ? "filler\n" : "filler\r");
    }
    auto within = diag(text + "Identifier: a\nIdentifier: b\n", "x.diag");
    // When a key appears again inside the limit, the later value replaces the earlier one.
    EXPECT_EQ(within.bundleIdentifier, "b"); // lines 69 and 70
    auto beyond = diag(text + "\n\nEvent: cpu\nIdentifier: c\n", "x.diag");
    EXPECT_EQ(beyond.bundleIdentifier, std::nullopt);
    EXPECT_EQ(beyond.kind, CrashReportKind::diagnostic);
}

TEST(CrashAutopsyTimestamps, ReadsTheThreeFormsOnly) {
    // The fraction is a decimal part of a second, so .12 means 120 milliseconds. The offset is
    // subtracted to reach UTC: 10:23:45 +0300 gives 07:23:45, and 10:23:45 -0130 gives 11:53:45.
    EXPECT_EQ(CrashAutopsyService::parseIPSTimestamp("2024-01-15 10:23:45.12 +0300"), utc(2024, 1, 15, 7, 23, 45, 120));
    EXPECT_EQ(CrashAutopsyService::parseIPSTimestamp("2024-01-15 10:23:45.123 -0130"),
              utc(2024, 1, 15, 11, 53, 45, 123));
    EXPECT_EQ(CrashAutopsyService::parseIPSTimestamp("2024-02-29 23:59:59 +0000"), utc(2024, 2, 29, 23, 59, 59));
    // The whole text has to fit a form. A fraction of one digit, a missing offset, a T between
    // date and time or trailing text is refused, and so is 29 February in 2023, which is no leap
    // year.
    for (const char* bad : {"2024-01-15 10:23:45.1 +0300", "2024-01-15 10:23:45", "2023-02-29 10:00:00 +0000",
                            "2024-01-15T10:23:45 +0000", "2024-01-15 10:23:45 +0000 extra", "", "yesterday",
                            // Years a Date cannot hold.
                            "4048-01-15 13:00:00.00 +0000", "1012-01-15 10:23:45.00 +0300"}) {
        EXPECT_EQ(CrashAutopsyService::parseIPSTimestamp(bad), std::nullopt) << bad;
    }
}

TEST(CrashAutopsyScan, NewestFilesOfAcceptedKindsWithOwnership) {
    TemporaryFolder outside; // not below the home folder
    auto user = zorv::testing::isolatedHome() / "scan-user";
    // The folder has a fixed name in the shared test home, so anything left in it would join the
    // scan and change the counts.
    fs::remove_all(user);
    writeFile(user / "Editor-2024-01-15-102345.IPS", fixture("CrashReports/Editor-2024-01-15-102345.ips"));
    writeFile(user / "Viewer_2024-01-15-130000_host.spin", fixture("CrashReports/Viewer_2024-01-15-130000_host.spin"));
    // Each of the next two files breaks one rule only. The notes hold a proper event but lack a
    // report extension; the other has the extension but a hidden name.
    writeFile(user / "notes.txt", "Event: cpu\n");
    writeFile(user / ".Hidden-2024-01-01.crash", "Event: SIGSEGV\n");
    writeFile(outside / "Tool-2024-01-01.crash", "Command: Tool\n");
    writeFile(outside / "Empty-2024-01-01.hang", "");
    // Files written one after another could get almost equal times, so the dates are set by hand.
    // From newest to oldest they run Empty, Tool, Viewer, Editor; the empty file comes first so
    // that it takes one of the two places in the smaller scan below.
    setModified(user / "Editor-2024-01-15-102345.IPS", utc(2024, 3, 1, 0, 0, 0));
    setModified(user / "Viewer_2024-01-15-130000_host.spin", utc(2024, 3, 2, 0, 0, 0));
    setModified(outside / "Tool-2024-01-01.crash", utc(2024, 3, 3, 0, 0, 0));
    setModified(outside / "Empty-2024-01-01.hang", utc(2024, 3, 4, 0, 0, 0));

    CrashAutopsyService service(settingsFor({}, user));
    const std::vector<fs::path> folders{user, outside.path()};
    EXPECT_TRUE(service.scanRecentReports(0, folders).empty());

    // All four candidates: the empty file drops out; the reports' own times decide the order.
    auto all = service.scanRecentReports(50, folders);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].fileName, "Tool-2024-01-01.crash");
    EXPECT_FALSE(all[0].isUserOwnedFile);
    // This text holds no time, so the file's date of 3 March stands. The other two reports carry
    // times of 15 January and sort after it.
    EXPECT_EQ(all[0].timestamp, utc(2024, 3, 3, 0, 0, 0));
    EXPECT_EQ(all[1].fileName, "Viewer_2024-01-15-130000_host.spin");
    EXPECT_TRUE(all[1].isUserOwnedFile);
    EXPECT_EQ(all[2].fileName, "Editor-2024-01-15-102345.IPS");
    EXPECT_EQ(all[2].exceptionCode, "EXC_BAD_ACCESS (SIGSEGV)"); // capital extension still goes to the IPS parser
    EXPECT_EQ(all[2].fileSizeBytes, static_cast<std::int64_t>(fs::file_size(user / "Editor-2024-01-15-102345.IPS")));
    EXPECT_EQ(all[2].filePath, (user / "Editor-2024-01-15-102345.IPS").string());

    // The newest two files are read; the empty one leaves its slot empty.
    auto two = service.scanRecentReports(2, folders);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].fileName, "Tool-2024-01-01.crash");

    // Folders that do not exist are passed over.
    EXPECT_TRUE(service.scanRecentReports(5, std::vector<fs::path>{outside / "missing"}).empty());
}

TEST(CrashAutopsyScan, ReadsAtMost256KiBOfALargeReport) {
    TemporaryFolder folder;
    // The padding pushes the closing quote and braces beyond 256 KiB. The process name and the
    // exception lie well inside the part that is read, yet the body cannot be parsed without its
    // end.
    std::string body = "{\"procName\":\"Big\",\"exception\":{\"type\":\"EXC_BAD_ACCESS\"},\"pad\":\"" +
                       std::string(300 * 1024, 'x') + "\"}";
    writeFile(folder / "Large-2024-01-01-000000.ips", "{\"app_name\":\"Header\"}\n" + body);
    CrashAutopsyService service(settingsFor({}, folder.path()));
    auto reports = service.scanRecentReports(5, std::vector<fs::path>{folder.path()});
    ASSERT_EQ(reports.size(), 1u);
    // The cut body is no JSON: only the header counts; the size is the file's own.
    EXPECT_EQ(reports[0].appName, "Header");
    EXPECT_EQ(reports[0].exceptionCode, "Crash");
    EXPECT_EQ(reports[0].fileSizeBytes,
              static_cast<std::int64_t>(fs::file_size(folder / "Large-2024-01-01-000000.ips")));
}

TEST(CrashAutopsyCoredumps, RecordsBecomeCrashReports) {
    auto reports = CrashAutopsyService::parseCoredumpList(fixture("CrashReports/coredumps.json"));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].appName, "imageviewer");
    EXPECT_EQ(reports[0].executablePath, "/usr/bin/imageviewer");
    EXPECT_EQ(reports[0].kind, CrashReportKind::crash);
    EXPECT_EQ(reports[0].exceptionCode, "SIGSEGV");
    // The list gives times as microseconds since 1970: 1705312800000000 is 15 January 2024,
    // 10:00:00 UTC.
    EXPECT_EQ(reports[0].timestamp, utc(2024, 1, 15, 10, 0, 0));
    EXPECT_EQ(reports[0].fileSizeBytes, 1048576);
    EXPECT_EQ(reports[0].humanSummaryEN, memoryEN);
    EXPECT_FALSE(reports[0].isUserOwnedFile);
    // Two dumps need different ids even when much else about them agrees, or a list keyed by id
    // would mix them up.
    EXPECT_NE(reports[0].id(), reports[1].id());
    EXPECT_EQ(reports[1].exceptionCode, "SIGABRT");
    EXPECT_EQ(reports[1].humanSummaryTR, abortTR);
    EXPECT_EQ(reports[1].fileSizeBytes, 0);
    EXPECT_EQ(reports[2].exceptionCode, "Crash");
    EXPECT_EQ(reports[2].humanSummaryEN, genericEN);

    // The tool's output can be empty or a plain sentence. An object instead of an array, or array
    // elements that are no objects, give no reports either.
    for (const char* bad : {"", "No coredumps found.\n", "{\"time\":1}", "[1, \"x\", null]"}) {
        EXPECT_TRUE(CrashAutopsyService::parseCoredumpList(bad).empty()) << bad;
    }

    // A time past what a Date holds (here the year 2264) leaves its record out.
    auto kept = CrashAutopsyService::parseCoredumpList(R"([{"time":9300000000000000,"pid":1,"exe":"/usr/bin/late"},)"
                                                       R"({"time":1705312800000000,"pid":2,"exe":"/usr/bin/ok"}])");
    // Only the record with the impossible time is dropped. The one after it is still read, so a
    // single bad entry does not cost the whole list.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].appName, "ok");
}

TEST(CrashAutopsyCoredumps, JoinTheDefaultScanOnly) {
    TemporaryFolder folder;
    auto tool = folder / "coredumpctl";
    // This script is never run, because the runner set below answers in its place.
    writeFile(tool, "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    writeFile(folder / "reports/Tool-2024-01-01.crash", "Command: Tool\n");
    setModified(folder / "reports/Tool-2024-01-01.crash", utc(2024, 1, 15, 10, 30, 0));

    std::vector<ToolCall> calls;
    int exitStatus = 0;
    auto settings = settingsFor({folder / "reports"}, folder / "reports");
    settings.coredumpctl = tool;
    // The runner captures by reference, so setting exitStatus or clearing calls later in the test
    // still affects the service, although the service was built from these settings earlier.
    settings.runTool = [&](const fs::path& path, const std::vector<std::string>& arguments) {
        calls.push_back({path, arguments});
        return std::optional<SystemToolOutput>(
            SystemToolOutput{exitStatus, fixture("CrashReports/coredumps.json"), ""});
    };
    CrashAutopsyService service(settings);

    auto reports = service.scanRecentReports(3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tool, tool);
    // The arguments are part of the contract: the parser expects JSON, and a pager must not wait
    // for a user.
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"--json=short", "--no-pager", "list"}));
    // Newest three of four candidates: the file (10:30) sits between the coredumps of 10:00 and 11:00.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].appName, "daemond");
    EXPECT_EQ(reports[1].appName, "indexer");
    EXPECT_EQ(reports[2].fileName, "Tool-2024-01-01.crash");

    // Given folders are read alone; a failing tool adds nothing.
    calls.clear();
    EXPECT_EQ(service.scanRecentReports(10, std::vector<fs::path>{folder / "reports"}).size(), 1u);
    EXPECT_TRUE(calls.empty());
    // The runner still returns the full list of dumps with this status, so getting only the file's
    // report shows that the exit status is checked before the output is used.
    exitStatus = 1;
    EXPECT_EQ(service.scanRecentReports(10).size(), 1u);
}

TEST(CrashAutopsyPreview, CutsAtTheByteLimit) {
    TemporaryFolder folder;
    writeFile(folder / "ten.crash", "0123456789");
    CrashAutopsyService service(settingsFor({}, folder.path()));
    EXPECT_EQ(service.readRawPreview((folder / "ten.crash").string(), 11), "0123456789");
    // A read that fills the limit counts as cut, even when the file ends exactly there. Ten bytes
    // with a limit of 10 therefore get the mark, and only a limit of 11 shows them as complete.
    EXPECT_EQ(service.readRawPreview((folder / "ten.crash").string(), 10), "0123456789\n\n... [truncated at 10 B] ...");
    EXPECT_EQ(service.readRawPreview((folder / "ten.crash").string(), 4), "0123\n\n... [truncated at 4 B] ...");
    writeFile(folder / "bad.crash", "ok\xff");
    EXPECT_EQ(service.readRawPreview((folder / "bad.crash").string(), 100), "ok\xEF\xBF\xBD");

    EXPECT_EQ(service.readRawPreview((folder / "missing.crash").string(), 100), "Unable to open report file.");
    auto& defaults = platform::Defaults::standard();
    // The language is read when the message is made, so the same service answers in Turkish from
    // here on. The standard store is shared by the process, so the key is removed again at the
    // end. The checks between use EXPECT, which does not leave the test early and skip that.
    defaults.set("com.vantorel.preferredLanguage", "tr");
    EXPECT_EQ(service.readRawPreview((folder / "missing.crash").string(), 100), "Rapor dosyası açılamadı.");
    defaults.remove("com.vantorel.preferredLanguage");
}

TEST(CrashAutopsyTrash, OnlyReportsInsideTheUsersFolder) {
    TemporaryFolder root;
    auto user = root / "user";
    auto system = root / "system";
    writeFile(user / "A-2024.crash", "x");
    writeFile(system / "B-2024.crash", "x");
    // The link itself lies in the user's folder but its target does not. Comparing only the path
    // as written would let it through.
    fs::create_symlink(system / "B-2024.crash", user / "Link-2024.crash");

    auto trash = std::make_shared<RecordingTrash>();
    auto settings = settingsFor({}, user);
    settings.trash = trash;
    CrashAutopsyService service(settings);

    EXPECT_FALSE(service.trashUserReport((system / "B-2024.crash").string()));
    // As text this path begins with the user's folder, yet after the .. is resolved it ends in the
    // system folder.
    EXPECT_FALSE(service.trashUserReport((user / "../system/B-2024.crash").string()));
    EXPECT_FALSE(service.trashUserReport((user / "Link-2024.crash").string())); // a link out of the folder
    EXPECT_FALSE(service.trashUserReport(user.string()));
    // "user-other" begins with the same letters as "user". The comparison has to go by whole path
    // parts, not by characters.
    EXPECT_FALSE(service.trashUserReport((root / "user-other/A.crash").string())); // a look-alike prefix
    EXPECT_TRUE(trash->moved.empty());

    // A detour is accepted when the resolved path ends inside the folder. The folder sub does not
    // exist, which the resolving has to cope with.
    EXPECT_TRUE(service.trashUserReport((user / "sub/../A-2024.crash").string()));
    ASSERT_EQ(trash->moved.size(), 1u);
    // The Trash receives the resolved path, not the one passed in. The expected value is resolved
    // as well, because the temporary folder may itself be reached through a link.
    EXPECT_EQ(trash->moved[0], fs::weakly_canonical(user / "A-2024.crash"));

    auto failing = std::make_shared<RecordingTrash>(false);
    settings.trash = failing;
    // The recording Trash left the file in place, so it can be used again. The result is false
    // this time, although the one recorded item shows that the request did reach the Trash.
    EXPECT_FALSE(CrashAutopsyService(settings).trashUserReport((user / "A-2024.crash").string()));
    EXPECT_EQ(failing->moved.size(), 1u);
}

TEST(CrashAutopsyTrash, MovesIntoTheFreedesktopTrash) {
    // Here the file must lie in the service's own default user folder, as the service is built
    // without settings and accepts no other.
    auto folder = diagnosticReports::userFolder();
    writeFile(folder / "Gone-2024-01-01.crash", "Command: Gone\n");
    CrashAutopsyService service; // the real folders and Trash, inside the test's own home

    EXPECT_TRUE(service.trashUserReport((folder / "Gone-2024-01-01.crash").string()));
    EXPECT_FALSE(fs::exists(folder / "Gone-2024-01-01.crash"));
    // The freedesktop layout keeps trashed items under files in the Trash folder, with their names
    // kept when nothing there has the same one.
    EXPECT_TRUE(fs::exists(platform::paths::applicationSupport() / "Trash/files/Gone-2024-01-01.crash"));
    EXPECT_FALSE(service.trashUserReport((folder / "Gone-2024-01-01.crash").string())); // nothing left to move
}

TEST(DiagnosticReportLocations, ProcessPrefixAndFolders) {
    struct Case {
        const char* fileName;
        const char* prefix;
    };
    // The prefix ends at the hyphen or underscore before the date, so "node-helper-2024-..." keeps
    // its inner hyphen. Without a date the hyphen itself ends it, and "kernel-panic" gives
    // "kernel". Spaces around the result are trimmed, and a name that starts with the date leaves
    // an empty prefix.
    for (const auto& c :
         {Case{"Editor-2024-01-15-102345.ips", "Editor"},
          Case{"Web Content_2024-01-15-102345_host.cpu_resource.diag", "Web Content"},
          Case{"node-helper-2024-01-15-102345.crash", "node-helper"}, Case{"kernel-panic.hang", "kernel"},
          Case{" spaced .spin", "spaced"}, Case{"plain", "plain"}, Case{"-2024-01-01.crash", ""}}) {
        EXPECT_EQ(diagnosticReports::extractProcessPrefix(c.fileName), c.prefix) << c.fileName;
    }
    EXPECT_EQ(diagnosticReports::userFolder(), platform::paths::state() / "DiagnosticReports");
    // The vectors are compared in order: the user's folder comes first, the system's second.
    EXPECT_EQ(diagnosticReports::defaultFolders(),
              (std::vector<fs::path>{diagnosticReports::userFolder(), "/Library/Logs/DiagnosticReports"}));
    // Case does not matter, but only the last extension counts, so a report saved as text is not
    // taken for one.
    EXPECT_TRUE(diagnosticReports::hasReportExtension("a.Crash"));
    EXPECT_FALSE(diagnosticReports::hasReportExtension("a.crash.txt"));
}
