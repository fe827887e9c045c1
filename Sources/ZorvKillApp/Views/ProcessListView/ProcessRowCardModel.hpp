#pragma once

#include "ZorvKillApp/ViewModels/KillStudioEnums.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zorv::app {

// What the card is drawn from besides the process: the list's and the view model's answers for it,
// and the card's own hover flag.
struct ProcessRowCardInputs {
    bool isSelected = false;
    bool isChecked = false;
    bool isGuarded = false;
    bool isHovering = false;
    bool isFrozenByZorvRAM = false;
    bool isAutoFreezeEnabled = false;
    // The process has exited; its card stays where it was while the user works on the list.
    bool hasExited = false;
    std::optional<std::int64_t> leakGrowthBytes;
    KillSidebarTab tab = KillSidebarTab::apps;
    ZorvLanguage language = ZorvLanguage::en;
    // The home folder the path line shows as "~".
    std::string homeFolder;
};

// Everything one process card shows, worked out from the process and its inputs; the delegate only
// paints it.
struct ProcessRowCardModel {
    ZorvColor background;
    ZorvColor border;
    double borderWidth = 1;
    bool checkEnabled = true;
    bool isChecked = false;

    std::string name;
    enum class StatusBadge { none, frozenByZorvRAM, health };
    StatusBadge statusBadge = StatusBadge::none;
    // The health badge's state and language, when `statusBadge` is `health`.
    ProcessHealthState healthState = ProcessHealthState::healthy;
    ZorvLanguage language = ZorvLanguage::en;
    std::string frozenText;
    std::optional<std::string> leakText;
    bool showsAutoFreezeMark = false;
    bool showsGuardMark = false;
    bool showsSystemBadge = false;

    std::string pidText;
    std::string userName;
    ZorvColor userColour;
    std::optional<std::string> childText;
    std::optional<std::string> detailText;
    ZorvColor detailColour;

    std::string path;
    std::string fullPath;
    std::string pathSymbol;
    // What the process icon is looked up by (`ProcessIconCache`).
    std::optional<std::string> iconBundlePath;
    std::string iconExecutablePath;
    bool showsPathButtons = false;

    bool usesTreeFigures = false;
    std::string cpuText;
    bool cpuBold = false;
    ZorvColor cpuColour;
    std::string memoryText;
    std::optional<std::string> figuresTooltip;

    bool showsKillButton = true;
    std::string killTitle;
    ZorvColor killColour;

    // The hover texts of the Kill button, the two marks and the path buttons.
    std::string killTooltip;
    std::string autoFreezeTooltip;
    std::string guardTooltip;
    std::string copyTooltip;
    std::string revealTooltip;

    bool operator==(const ProcessRowCardModel&) const = default;
};

ProcessRowCardModel makeProcessRowCardModel(const ProcessEntry& process, const ProcessRowCardInputs& inputs);

} // namespace zorv::app
