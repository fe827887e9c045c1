#pragma once

#include "ZorvKillApp/Views/ProcessContextMenu/ProcessMenuModel.hpp"

#include <string>
#include <vector>

namespace zorv::app {

// One button of the inspector's action grid. It carries a menu entry, so a press is handed to the
// view model exactly as the action menu hands over the same command.
struct InspectorActionButton {
    enum class Style { primary, glass, glassActive };
    ProcessMenuEntry entry;
    Style style = Style::glass;
    std::string tooltip;
    bool operator==(const InspectorActionButton&) const = default;
};

// The grid's rows, top to bottom; the fifth (the sibling apps) only when it has a button.
struct InspectorActionGrid {
    std::string title;
    std::vector<std::vector<InspectorActionButton>> rows;
    bool hasSuiteRow = false;
    bool operator==(const InspectorActionGrid&) const = default;
};

InspectorActionGrid buildInspectorActionGrid(const ProcessEntry& process, const ProcessMenuContext& context);

} // namespace zorv::app
