/*
 * Turns the selected process and its inspection detail into the texts, rows and optional cards the
 * inspector draws. makeProcessInspectorDisplay settles the process, the matching detail and the
 * state first, then hands one display value through the fill helpers, which read those fields back
 * and add their own. That order matters, because the helpers dereference the process without
 * checking it, and the header and paths take extra facts from the detail when there is one. Labels
 * are chosen by the language in the inputs, and an optional field left unset means that piece has
 * nothing to show.
 */
#include "ZorvKillApp/Views/ProcessDetailInspectorView/ProcessInspectorPresenter.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/Utilities/ZorvByteFormatter.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <algorithm>
#include <filesystem>

namespace zorv::app {

namespace {

// A missing value and an empty string count the same, so an empty path or identifier doesn't
// produce a titled block with nothing under it.
bool present(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// Needs display.process to be set. The version tag also depends on the matching detail, so it is
// absent until that detail has arrived.
void fillHeader(ProcessInspectorDisplay& display, const ProcessInspectorInputs& inputs) {
    const ProcessEntry& process = *display.process;
    auto text = [&inputs](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, inputs.language); };
    display.identifiers = "PID " + std::to_string(process.pid) + " • PPID " + std::to_string(process.ppid) + " • " +
                          process.userName + " • " + process.bsdState;
    if (inputs.isFrozenByZorvRAM) {
        display.frozenTag = text("❄︎ ZorvRAM Frozen", "❄︎ ZorvRAM Donuk");
    }
    if (display.matchingDetail && display.matchingDetail->bundleVersion) {
        display.versionTag = "v" + *display.matchingDetail->bundleVersion;
    }
    if (!process.isOwnedByCurrentUser) {
        display.otherUserTag = text("Other User / Root", "Sistem / Başka Kullanıcı");
    }
    display.healthReason = process.healthReason;
}

std::string percent(double value) {
    return text::fixedPoint(value, 1) + "%";
}

// Yields four boxes in a fixed order, whatever the process; the view keeps four title and four
// value labels for them.
void fillMetrics(ProcessInspectorDisplay& display, const ProcessInspectorInputs& inputs) {
    const ProcessEntry& process = *display.process;
    auto text = [&inputs](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, inputs.language); };
    display.metrics = {{"CPU", percent(process.cpuPercent)},
                       {"RAM", ZorvByteFormatter::format(process.memoryBytes)},
                       {text("Threads", "İş Parçacığı"), std::to_string(process.threadCount)},
                       {text("Uptime", "Süre"), process.elapsedText}};
    // The tree line appears when there is a child and the tree's memory or CPU exceeds the
    // process's own. Memory is compared exactly, CPU with a margin of 0.1 because percentages are
    // printed to one decimal. With equal memory, 12.0 own and 12.05 tree CPU gives no line, while
    // 12.0 and 12.3 gives one.
    if (process.childCount >= 1 &&
        (process.memoryBytes < process.treeMemoryBytes || process.treeCPUPercent > process.cpuPercent + 0.1)) {
        const std::string count = std::to_string(process.childCount);
        display.treeLabel = text("Full Tree (+" + count + " children)", "Toplam Ağaç (+" + count + " alt süreç)");
        display.treeFigures =
            "Σ " + percent(process.treeCPUPercent) + " CPU · " + ZorvByteFormatter::format(process.treeMemoryBytes);
    }
}

void fillPaths(ProcessInspectorDisplay& display, const ProcessInspectorInputs& inputs) {
    const ProcessEntry& process = *display.process;
    const auto& detail = display.matchingDetail;
    auto text = [&inputs](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, inputs.language); };
    display.pathsTitle = text("File Paths & Origin", "Dosya Yolları ve Konum");
    if (present(process.bundlePath)) {
        display.pathBlocks.push_back({text("Desktop Entry", "Masaüstü Girdisi"), *process.bundlePath});
    }
    if (!process.executablePath.empty()) {
        // The size comes from the detail, but the path comes from the process itself, so the block
        // is shown without a size while the detail is loading.
        std::optional<std::string> size;
        if (detail && detail->binarySizeBytes) {
            size = ZorvByteFormatter::format(*detail->binarySizeBytes);
        }
        display.pathBlocks.push_back(
            {text("Executable Binary", "Çalıştırılabilir Dosya"), process.executablePath, size});
    }
    if (detail && present(detail->workingDirectory)) {
        display.pathBlocks.push_back(
            {text("Working Directory (CWD)", "Çalışma Klasörü (CWD)"), *detail->workingDirectory});
    }
    if (present(process.bundleIdentifier)) {
        display.bundleIdentifier = process.bundleIdentifier;
    }
    // The link text and the PID are set together, so a shown parent link has a PID to act on.
    if (detail && detail->parentEntry) {
        display.parentLink = detail->parentEntry->name + " (PID " + std::to_string(detail->parentEntry->pid) + ")";
        display.parentPID = detail->parentEntry->pid;
    }
}

// Copies at most `limit` leading entries. The min keeps the end iterator inside the vector: with a
// limit of 12, 30 entries give 12 and 3 entries give 3.
template <class T> std::vector<T> firstOf(const std::vector<T>& all, std::size_t limit) {
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(limit, all.size()))};
}

// The first `maxCommandLineLines` lines of a text; the rest is cut.
std::string firstLines(const std::string& text, std::size_t count) {
    // `end` is where the next search starts, and after the last pass it is the cut position. For
    // "a\nb\nc" and a count of 2, the first newline is at 1, the search resumes at 2 and finds the
    // next at 3, and the result is "a\nb".
    std::size_t end = 0;
    for (std::size_t line = 0; line < count; ++line) {
        end = text.find('\n', end);
        // Fewer newlines than the count means the text already fits, so it is returned whole.
        if (end == std::string::npos) {
            return text;
        }
        // The last newline is not stepped over, so the cut text doesn't end in a line break.
        if (line + 1 < count) {
            ++end;
        }
    }
    return text.substr(0, end);
}

// A path that ends in a slash has an empty filename part; the whole path is used then, so the row
// still has a label.
std::string fileName(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

// Dereferences the matching detail, so the caller must check that there is one.
void fillDetailCards(ProcessInspectorDisplay& display, const ProcessInspectorInputs& inputs) {
    const ProcessInspectionDetail& detail = *display.matchingDetail;
    auto text = [&inputs](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, inputs.language); };
    if (!detail.childEntries.empty()) {
        ProcessInspectorChildrenCard card;
        // Counted before the rows are cut: 30 children give "(30)" in the title above 12 rows.
        const std::string count = std::to_string(detail.childEntries.size());
        card.title = text("Child Processes (" + count + ") — Right-click to kill",
                          "Alt Süreçler (" + count + ") — Öldürmek için sağ tıkla");
        for (const ProcessEntry& child : firstOf(detail.childEntries, maxChildRows)) {
            card.rows.push_back(
                {child, "PID " + std::to_string(child.pid), ZorvByteFormatter::format(child.memoryBytes)});
        }
        display.childrenCard = std::move(card);
    }
    if (!detail.openPorts.empty()) {
        ProcessInspectorPortsCard card;
        const std::string count = std::to_string(detail.openPorts.size());
        card.title = text("Open Network Ports (" + count + ")", "Açık Ağ Portları (" + count + ")");
        card.killTitle = text("Kill & Free Ports", "Öldür & Portları Boşalt");
        card.killEnabled = !display.process->isOwnProcess;
        card.rows = firstOf(detail.openPorts, maxPortRows);
        display.portsCard = std::move(card);
    }
    // Unlike the other two cards, this one is set for every matching detail, since the command
    // line has its place even when both file lists are empty.
    ProcessInspectorDiagnosticsCard diagnostics;
    if (!detail.recentDiagnosticFiles.empty()) {
        diagnostics.reportsTitle = text("Recent Crash / Hang Reports", "Son Çökme / Donma Raporları");
        for (const std::string& path : firstOf(detail.recentDiagnosticFiles, maxReportRows)) {
            diagnostics.reports.push_back({fileName(path), path});
        }
    }
    diagnostics.commandLineTitle = text("Command Line", "Komut Satırı");
    diagnostics.commandLine = firstLines(detail.commandLine, maxCommandLineLines);
    if (!detail.openFilesSample.empty()) {
        diagnostics.openFilesTitle = text("Locked / Open Files Sample", "Kilitli / Açık Dosya Örnekleri");
        // Open files are shown by full path, where reports are shortened to their file name.
        for (const std::string& path : firstOf(detail.openFilesSample, maxOpenFileRows)) {
            diagnostics.openFiles.push_back({path, path});
        }
    }
    display.diagnosticsCard = std::move(diagnostics);
}

} // namespace

ProcessInspectorDisplay makeProcessInspectorDisplay(const ProcessInspectorInputs& inputs) {
    auto text = [&inputs](std::string_view en, std::string_view tr) { return zorvText(en, tr, {}, inputs.language); };
    ProcessInspectorDisplay display;
    display.emptyTitle = text("Select or Right-Click Any Process", "Bir Süreç Seçin veya Sağ Tıklayın");
    display.emptyHint = text("Right-click any row to force kill, kill the full process tree, restart, pause, or "
                             "escalate with Admin privileges.",
                             "Herhangi bir programa sağ tıklayarak zorla öldürebilir, tüm alt süreçleriyle "
                             "silebilir, yeniden başlatabilir veya yönetici yetkisiyle sonlandırabilirsiniz.");
    display.loadingText =
        text("Inspecting ports, children & open files...", "Portlar, alt süreçler ve açık dosyalar inceleniyor...");
    // The empty-state and loading texts are filled before this return, so they are present in
    // every state. The state keeps its default, nothingSelected.
    if (!inputs.selectedProcess) {
        return display;
    }
    display.process = inputs.selectedProcess;
    // A detail counts only if its PID is the selected one. If 200 is selected while the detail of
    // 100 is still held, that detail is ignored and the loading flag picks between loading and
    // withoutDetail.
    if (inputs.selectedDetail && inputs.selectedDetail->pid == inputs.selectedProcess->pid) {
        display.matchingDetail = inputs.selectedDetail;
        display.state = ProcessInspectorState::loaded;
    } else {
        display.state = inputs.isLoadingDetail ? ProcessInspectorState::loading : ProcessInspectorState::withoutDetail;
    }
    fillHeader(display, inputs);
    fillMetrics(display, inputs);
    fillPaths(display, inputs);
    if (display.matchingDetail) {
        fillDetailCards(display, inputs);
    }
    return display;
}

} // namespace zorv::app
