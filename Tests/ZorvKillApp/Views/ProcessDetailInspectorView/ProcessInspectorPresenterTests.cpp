/*
 * Builds ProcessInspectorInputs by hand, passes them to makeProcessInspectorDisplay and compares
 * the texts, tags and cards that come back. Nothing is drawn, so the display value alone is under
 * test. The tests share one sample process and a detail built for a chosen pid, and that pid
 * decides whether the detail counts as the selected process's own. Several tests then alter the
 * same inputs and build a second display, which has to reflect the new values, Turkish texts
 * included.
 */
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessInspectorPresenter.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"

#include <gtest/gtest.h>

using zorv::ProcessEntry;
using zorv::ProcessInspectionDetail;
using zorv::ZorvLanguage;
using zorv::app::makeProcessInspectorDisplay;
using zorv::app::ProcessInspectorInputs;
using zorv::app::ProcessInspectorState;

namespace {

// Ownership is left at its default, which is why the other-user tag appears until a test sets
// isOwnedByCurrentUser. Pid 812 is the number a detail must carry to match this process.
ProcessEntry processB() {
    ProcessEntry process;
    process.pid = 812;
    process.ppid = 1;
    process.userName = "root";
    process.bsdState = "Ss";
    process.name = "daemon";
    process.executablePath = "/usr/sbin/daemon";
    return process;
}

// Everything but the pid is the same for every call, so a difference between detailFor(812) and
// detailFor(77) can come only from the pid comparison.
ProcessInspectionDetail detailFor(std::int32_t pid) {
    ProcessInspectionDetail detail;
    detail.pid = pid;
    detail.bundleVersion = "2.4.1";
    detail.binarySizeBytes = 2'300'000;
    detail.workingDirectory = "/var/lib/daemon";
    ProcessEntry parent;
    parent.pid = 1;
    parent.name = "init";
    detail.parentEntry = parent;
    return detail;
}

} // namespace

TEST(ProcessInspectorPresenter, StateTableAndStaleDetail) {
    struct Case {
        const char* name;
        bool selected;
        std::optional<std::int32_t> detailPID;
        bool loading;
        ProcessInspectorState state;
    };
    // The rows fix the order of the checks. No selection wins even with a detail present and a
    // load running; then a detail with the selected pid gives loaded, whatever the loading flag
    // says. The flag decides only when the detail is missing or stale: pid 77 against 812 gives
    // loading while it is set and withoutDetail once it is clear.
    const Case cases[] = {
        {"nothing selected", false, 812, true, ProcessInspectorState::nothingSelected},
        {"matching detail", true, 812, false, ProcessInspectorState::loaded},
        {"matching detail wins over loading", true, 812, true, ProcessInspectorState::loaded},
        {"stale detail while loading", true, 77, true, ProcessInspectorState::loading},
        {"stale detail, load ended", true, 77, false, ProcessInspectorState::withoutDetail},
        {"no detail, loading", true, std::nullopt, true, ProcessInspectorState::loading},
        {"no detail at all", true, std::nullopt, false, ProcessInspectorState::withoutDetail},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ProcessInspectorInputs inputs;
        // When this is skipped the optional stays empty, which is how the inputs say that nothing
        // is selected.
        if (test.selected) {
            inputs.selectedProcess = processB();
        }
        if (test.detailPID) {
            inputs.selectedDetail = detailFor(*test.detailPID);
        }
        inputs.isLoadingDetail = test.loading;
        const auto display = makeProcessInspectorDisplay(inputs);
        EXPECT_EQ(display.state, test.state);
        // A stale detail must not be passed on, so matchingDetail is expected in the loaded state
        // alone and is empty even while a detail for pid 77 sits in the inputs.
        const bool matching = test.state == ProcessInspectorState::loaded;
        EXPECT_EQ(display.matchingDetail.has_value(), matching);
        if (test.selected) {
            // Lines that need the detail appear only with the shown process's own detail.
            EXPECT_EQ(display.versionTag.has_value(), matching);
            EXPECT_EQ(display.parentLink.has_value(), matching);
            // The executable path comes from the process itself and is there without a detail. The
            // second block is the working directory, which the detail supplies.
            EXPECT_EQ(display.pathBlocks.size(), matching ? 2u : 1u);
            EXPECT_EQ(display.pathBlocks.front().title, "Executable Binary");
            // The size in brackets also comes from the detail: 2'300'000 bytes read as 2.3 MB, in
            // steps of 1000. The plain title stays the same and only wholeTitle() gains the size.
            EXPECT_EQ(display.pathBlocks.front().wholeTitle(),
                      matching ? "Executable Binary (2.3 MB)" : "Executable Binary");
        }
    }
}

TEST(ProcessInspectorPresenter, HeaderAndPaths) {
    ProcessInspectorInputs inputs;
    ProcessEntry process = processB();
    // Present but empty strings must count as absent. The empty bundle identifier gives no line,
    // and the empty bundle path adds no block, so the executable and the working directory make
    // the two blocks expected below.
    process.bundlePath = "";
    process.bundleIdentifier = "";
    process.healthReason = "no answer";
    inputs.selectedProcess = process;
    inputs.selectedDetail = detailFor(812);
    inputs.isFrozenByZorvRAM = true;
    inputs.language = ZorvLanguage::tr;
    auto display = makeProcessInspectorDisplay(inputs);
    EXPECT_EQ(display.identifiers, "PID 812 • PPID 1 • root • Ss");
    EXPECT_EQ(display.frozenTag, "❄︎ ZorvRAM Donuk");
    EXPECT_EQ(display.versionTag, "v2.4.1");
    EXPECT_EQ(display.otherUserTag, "Sistem / Başka Kullanıcı");
    EXPECT_EQ(display.healthReason, "no answer");
    EXPECT_FALSE(display.bundleIdentifier.has_value());
    ASSERT_EQ(display.pathBlocks.size(), 2u);
    EXPECT_EQ(display.pathBlocks[1].title, "Çalışma Klasörü (CWD)");
    EXPECT_EQ(display.parentLink, "init (PID 1)");
    EXPECT_EQ(display.parentPID, 1);

    // The inputs hold a copy of the process, so these edits take effect only once it is assigned
    // to selectedProcess again. The detail for 812 stays in place and still matches.
    process.isOwnedByCurrentUser = true;
    process.executablePath.clear();
    process.bundlePath = "/opt/app";
    inputs.selectedProcess = process;
    inputs.isFrozenByZorvRAM = false;
    display = makeProcessInspectorDisplay(inputs);
    EXPECT_FALSE(display.otherUserTag || display.frozenTag);
    // With the executable path empty its block is dropped and the bundle path comes first; the
    // working directory is still the second block.
    ASSERT_EQ(display.pathBlocks.size(), 2u);
    EXPECT_EQ(display.pathBlocks[0].path, "/opt/app");
}

TEST(ProcessInspectorPresenter, MetricsAndTheTreeLine) {
    ProcessEntry process = processB();
    process.cpuPercent = 12.5;
    process.memoryBytes = 1000;
    process.threadCount = 14;
    process.elapsedText = "02:03:04";
    process.childCount = 1;
    // Only 0.1 above the process's own 12.5, with equal memory, so having one child is not enough
    // to bring out the tree line.
    process.treeCPUPercent = 12.6;
    process.treeMemoryBytes = 1000;
    ProcessInspectorInputs inputs;
    inputs.selectedProcess = process;
    auto display = makeProcessInspectorDisplay(inputs);
    ASSERT_EQ(display.metrics.size(), 4u);
    EXPECT_EQ(display.metrics[0].second, "12.5%");
    EXPECT_EQ(display.metrics[2], std::make_pair(std::string("Threads"), std::string("14")));
    EXPECT_EQ(display.metrics[3].second, "02:03:04");
    // A tree that adds no more than 0.1 CPU and no memory is not worth a line.
    EXPECT_FALSE(display.treeLabel.has_value());

    // Now 25 points above the process's own 12.5. The memory still adds nothing, so the CPU
    // difference alone is enough for the line.
    process.treeCPUPercent = 37.5;
    inputs.selectedProcess = process;
    inputs.language = ZorvLanguage::tr;
    display = makeProcessInspectorDisplay(inputs);
    EXPECT_EQ(display.treeLabel, "Toplam Ağaç (+1 alt süreç)");
    ASSERT_TRUE(display.treeFigures.has_value());
    // Only the CPU part is pinned; the memory text after the dot is left open. The check for a
    // value has to come first because the optional is dereferenced here, also for the failure
    // message.
    EXPECT_TRUE(display.treeFigures->starts_with("Σ 37.5% CPU · ")) << *display.treeFigures;
    EXPECT_EQ(display.metrics[2].first, "İş Parçacığı");
}

namespace {

ProcessEntry child(std::int32_t pid) {
    ProcessEntry entry;
    entry.pid = pid;
    entry.name = "worker-" + std::to_string(pid);
    entry.memoryBytes = 2'000'000;
    return entry;
}

std::vector<std::string> paths(int count, const std::string& folder) {
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.push_back(folder + "/file-" + std::to_string(i) + ".log");
    }
    return result;
}

} // namespace

// Each list is filled past its limit, so that the count in a title and the number of rows differ:
// 13 children give 12 rows, 11 ports give 10, 5 reports give 4, 9 open files give 8, and 7 command
// lines give 5.
TEST(ProcessInspectorPresenter, DetailCardsCountEverythingAndListTheFirstFew) {
    ProcessInspectionDetail detail = detailFor(812);
    for (int i = 0; i < 13; ++i) {
        detail.childEntries.push_back(child(900 + i));
    }
    for (int i = 0; i < 11; ++i) {
        // The first port has no state. Its row must still be listed, with an empty state text.
        detail.openPorts.emplace_back("TCP", "127.0.0.1:" + std::to_string(8000 + i), i == 0 ? "" : "LISTEN");
    }
    detail.recentDiagnosticFiles = paths(5, "/var/crash");
    detail.openFilesSample = paths(9, "/home/ada");
    detail.commandLine = "one\ntwo\nthree\nfour\nfive\nsix\nseven";
    ProcessInspectorInputs inputs;
    inputs.selectedProcess = processB();
    inputs.selectedDetail = detail;
    auto display = makeProcessInspectorDisplay(inputs);

    ASSERT_TRUE(display.childrenCard.has_value());
    EXPECT_EQ(display.childrenCard->title, "Child Processes (13) — Right-click to kill");
    ASSERT_EQ(display.childrenCard->rows.size(), 12u);
    EXPECT_EQ(display.childrenCard->rows.front().pidText, "PID 900");
    // The pids run from 900 to 912, so the twelfth and last row shown is 911 and 912 is the one
    // cut off.
    EXPECT_EQ(display.childrenCard->rows.back().child.pid, 911);
    EXPECT_EQ(display.childrenCard->rows.front().memoryText, zorv::ZorvByteFormatter::format(2'000'000));

    ASSERT_TRUE(display.portsCard.has_value());
    EXPECT_EQ(display.portsCard->title, "Open Network Ports (11)");
    EXPECT_EQ(display.portsCard->rows.size(), 10u);
    EXPECT_EQ(display.portsCard->rows.front().state, "");
    EXPECT_TRUE(display.portsCard->killEnabled);

    ASSERT_TRUE(display.diagnosticsCard.has_value());
    const auto& diagnostics = *display.diagnosticsCard;
    EXPECT_EQ(diagnostics.reportsTitle, "Recent Crash / Hang Reports");
    ASSERT_EQ(diagnostics.reports.size(), 4u);
    // Reports show the bare file name and keep the full path beside it, while the open files below
    // are shown with their whole path.
    EXPECT_EQ(diagnostics.reports.front().shown, "file-0.log");
    EXPECT_EQ(diagnostics.reports.front().path, "/var/crash/file-0.log");
    EXPECT_EQ(diagnostics.openFiles.size(), 8u);
    EXPECT_EQ(diagnostics.openFiles.back().shown, "/home/ada/file-7.log");
    EXPECT_EQ(diagnostics.commandLine, "one\ntwo\nthree\nfour\nfive");

    // The app's own process still lists its ports, without the kill.
    ProcessEntry self = processB();
    // The pid is still 812, so the detail matches and the cards remain; only the kill on the ports
    // card is switched off.
    self.isOwnProcess = true;
    inputs.selectedProcess = self;
    inputs.language = ZorvLanguage::tr;
    display = makeProcessInspectorDisplay(inputs);
    EXPECT_FALSE(display.portsCard->killEnabled);
    EXPECT_EQ(display.portsCard->killTitle, "Öldür & Portları Boşalt");
    EXPECT_EQ(display.childrenCard->title, "Alt Süreçler (13) — Öldürmek için sağ tıkla");
    EXPECT_EQ(display.diagnosticsCard->openFilesTitle, "Kilitli / Açık Dosya Örnekleri");
}

TEST(ProcessInspectorPresenter, DetailCardsByState) {
    struct Case {
        const char* name;
        std::optional<std::int32_t> detailPID;
        bool withChildrenAndPorts;
        bool children, ports, diagnostics;
    };
    // The second row carries children and ports under pid 77, so the cards stay away because of
    // the pid and not for lack of content. The third row shows that the diagnostics card needs
    // nothing but a matching detail.
    const Case cases[] = {
        {"no detail", std::nullopt, true, false, false, false},
        {"another process's detail", 77, true, false, false, false},
        {"matching detail without children or ports", 812, false, false, false, true},
        {"matching detail with both", 812, true, true, true, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ProcessInspectorInputs inputs;
        inputs.selectedProcess = processB();
        // Set for every row, so the last two also show that a running load does not hide the cards
        // of a detail that matches.
        inputs.isLoadingDetail = true;
        if (test.detailPID) {
            ProcessInspectionDetail detail = detailFor(*test.detailPID);
            if (test.withChildrenAndPorts) {
                detail.childEntries = {child(901)};
                detail.openPorts.emplace_back("UDP", "0.0.0.0:5353", "");
            }
            inputs.selectedDetail = detail;
        }
        const auto display = makeProcessInspectorDisplay(inputs);
        EXPECT_EQ(display.childrenCard.has_value(), test.children);
        EXPECT_EQ(display.portsCard.has_value(), test.ports);
        EXPECT_EQ(display.diagnosticsCard.has_value(), test.diagnostics);
        if (display.diagnosticsCard) {
            // An empty command line keeps its title; no reports and no open files leave their parts out.
            EXPECT_EQ(display.diagnosticsCard->commandLineTitle, "Command Line");
            EXPECT_EQ(display.diagnosticsCard->commandLine, "");
            EXPECT_FALSE(display.diagnosticsCard->reportsTitle || display.diagnosticsCard->openFilesTitle);
        }
    }
}
