#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessInspectorPresenter.hpp"

#include <gtest/gtest.h>

using zorv::ProcessEntry;
using zorv::ProcessInspectionDetail;
using zorv::ZorvLanguage;
using zorv::app::makeProcessInspectorDisplay;
using zorv::app::ProcessInspectorInputs;
using zorv::app::ProcessInspectorState;

namespace {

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
        if (test.selected) {
            inputs.selectedProcess = processB();
        }
        if (test.detailPID) {
            inputs.selectedDetail = detailFor(*test.detailPID);
        }
        inputs.isLoadingDetail = test.loading;
        const auto display = makeProcessInspectorDisplay(inputs);
        EXPECT_EQ(display.state, test.state);
        const bool matching = test.state == ProcessInspectorState::loaded;
        EXPECT_EQ(display.matchingDetail.has_value(), matching);
        if (test.selected) {
            // Lines that need the detail appear only with the shown process's own detail.
            EXPECT_EQ(display.versionTag.has_value(), matching);
            EXPECT_EQ(display.parentLink.has_value(), matching);
            EXPECT_EQ(display.pathBlocks.size(), matching ? 2u : 1u);
            EXPECT_EQ(display.pathBlocks.front().title, matching ? "Executable Binary (2.3 MB)" : "Executable Binary");
        }
    }
}

TEST(ProcessInspectorPresenter, HeaderAndPaths) {
    ProcessInspectorInputs inputs;
    ProcessEntry process = processB();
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

    process.isOwnedByCurrentUser = true;
    process.executablePath.clear();
    process.bundlePath = "/opt/app";
    inputs.selectedProcess = process;
    inputs.isFrozenByZorvRAM = false;
    display = makeProcessInspectorDisplay(inputs);
    EXPECT_FALSE(display.otherUserTag || display.frozenTag);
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

    process.treeCPUPercent = 37.5;
    inputs.selectedProcess = process;
    inputs.language = ZorvLanguage::tr;
    display = makeProcessInspectorDisplay(inputs);
    EXPECT_EQ(display.treeLabel, "Toplam Ağaç (+1 alt süreç)");
    ASSERT_TRUE(display.treeFigures.has_value());
    EXPECT_TRUE(display.treeFigures->starts_with("Σ 37.5% CPU · ")) << *display.treeFigures;
    EXPECT_EQ(display.metrics[2].first, "İş Parçacığı");
}
