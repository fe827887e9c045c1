#pragma once

#include "ZorvKillCore/Models/ProcessInspectionDetail.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorv::app {

// Which of its four faces the inspector shows.
enum class ProcessInspectorState { nothingSelected, loaded, loading, withoutDetail };

// One path of the file-paths card with its title.
struct ProcessInspectorPathBlock {
    std::string title;
    std::string path;
    // The file's size, shown after the title; it stays whole where the title gives way.
    std::optional<std::string> size = std::nullopt;
    // The title with the size in brackets after it.
    std::string wholeTitle() const { return size ? title + " (" + *size + ")" : title; }
    bool operator==(const ProcessInspectorPathBlock&) const = default;
};

// One child of the child-processes card.
struct ProcessInspectorChildRow {
    ProcessEntry child;
    std::string pidText;
    std::string memoryText;
    bool operator==(const ProcessInspectorChildRow&) const = default;
};

// The child-processes card: the title counts every child, the rows stop at `maxChildRows`.
struct ProcessInspectorChildrenCard {
    std::string title;
    std::vector<ProcessInspectorChildRow> rows;
    bool operator==(const ProcessInspectorChildrenCard&) const = default;
};

// The open-ports card: the title counts every port, the rows stop at `maxPortRows`. The kill button
// is disabled for the app's own process.
struct ProcessInspectorPortsCard {
    std::string title;
    std::string killTitle;
    bool killEnabled = true;
    std::vector<ProcessPortBinding> rows;
    bool operator==(const ProcessInspectorPortsCard&) const = default;
};

// A file the diagnostics card lists: what is shown of it and the path its button acts on.
struct ProcessInspectorFileRow {
    std::string shown;
    std::string path;
    bool operator==(const ProcessInspectorFileRow&) const = default;
};

// The diagnostics-and-files card: recent reports (when any), the command line, the open-files sample
// (when any).
struct ProcessInspectorDiagnosticsCard {
    std::optional<std::string> reportsTitle;
    std::vector<ProcessInspectorFileRow> reports;
    std::string commandLineTitle;
    std::string commandLine;
    std::optional<std::string> openFilesTitle;
    std::vector<ProcessInspectorFileRow> openFiles;
    bool operator==(const ProcessInspectorDiagnosticsCard&) const = default;
};

// Everything the inspector's header and file-paths cards show. Detail fields come only from a detail
// of the shown process, so one left over from an earlier selection never appears.
struct ProcessInspectorDisplay {
    ProcessInspectorState state = ProcessInspectorState::nothingSelected;
    std::optional<ProcessEntry> process;
    std::optional<ProcessInspectionDetail> matchingDetail;

    std::string emptyTitle;
    std::string emptyHint;
    std::string loadingText;

    std::string identifiers;
    std::optional<std::string> frozenTag;
    std::optional<std::string> versionTag;
    std::optional<std::string> otherUserTag;
    std::optional<std::string> healthReason;

    // The metrics card: four (title, value) boxes, and the process-tree line when the tree adds to them.
    std::vector<std::pair<std::string, std::string>> metrics;
    std::optional<std::string> treeLabel;
    std::optional<std::string> treeFigures;

    std::string pathsTitle;
    std::vector<ProcessInspectorPathBlock> pathBlocks;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> parentLink;
    std::optional<std::int32_t> parentPID;

    // The cards of the loaded detail; each only when the matching detail gives it something to show.
    std::optional<ProcessInspectorChildrenCard> childrenCard;
    std::optional<ProcessInspectorPortsCard> portsCard;
    std::optional<ProcessInspectorDiagnosticsCard> diagnosticsCard;
};

// How many entries of each detail list the cards show.
inline constexpr std::size_t maxChildRows = 12;
inline constexpr std::size_t maxPortRows = 10;
inline constexpr std::size_t maxReportRows = 4;
inline constexpr std::size_t maxOpenFileRows = 8;
inline constexpr std::size_t maxCommandLineLines = 5;

struct ProcessInspectorInputs {
    std::optional<ProcessEntry> selectedProcess;
    std::optional<ProcessInspectionDetail> selectedDetail;
    bool isLoadingDetail = false;
    bool isFrozenByZorvRAM = false;
    ZorvLanguage language = ZorvLanguage::en;
};

ProcessInspectorDisplay makeProcessInspectorDisplay(const ProcessInspectorInputs& inputs);

} // namespace zorv::app
