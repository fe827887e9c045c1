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
    bool operator==(const ProcessInspectorPathBlock&) const = default;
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
};

struct ProcessInspectorInputs {
    std::optional<ProcessEntry> selectedProcess;
    std::optional<ProcessInspectionDetail> selectedDetail;
    bool isLoadingDetail = false;
    bool isFrozenByZorvRAM = false;
    ZorvLanguage language = ZorvLanguage::en;
};

ProcessInspectorDisplay makeProcessInspectorDisplay(const ProcessInspectorInputs& inputs);

} // namespace zorv::app
