#pragma once

#include "ZorvKillCore/Models/FocusRecords.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Models/ThermalBatterySnapshot.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// The blue of a consumer row's freeze button (the glass tokens have no such colour).
inline constexpr ZorvColor freezeButtonBlue = ZorvColor::fromHex(0x7CA4FF);

struct ThermalPill {
    std::string text;
    ZorvColor colour;
    bool operator==(const ThermalPill&) const = default;
};
ThermalPill thermalPill(ThermalLevel level, ZorvLanguage language);

// The battery or adapter line: its icon follows the charging and battery-power flags even without a
// battery; its text names the battery only when there is one.
struct PowerStateDisplay {
    std::string symbol;
    ZorvColor colour;
    std::string text;
    bool operator==(const PowerStateDisplay&) const = default;
};
PowerStateDisplay powerState(const ThermalBatterySnapshot& reading, ZorvLanguage language);

// "CPU " and the total rounded half away from zero, with a percent sign.
std::string totalCPUText(double cpuTotalPercent);

struct PowerConsumerRow {
    std::int32_t pid = 0;
    std::string name;
    std::string cpuText;
    ZorvColor cpuColour;
    bool operator==(const PowerConsumerRow&) const = default;
};
PowerConsumerRow powerConsumerRow(const ProcessEntry& process);

struct ThermalRadarDisplay {
    std::string title;
    ThermalPill pill;
    PowerStateDisplay power;
    std::string cpuText;
    std::string consumersCaption;
    std::vector<PowerConsumerRow> consumers;
    std::optional<std::string> idleText; // instead of rows when no process stands out
    std::string brakeText;
    std::string brakeHelp;
    std::string freezeHelp;
};
ThermalRadarDisplay makeThermalRadar(const ThermalBatterySnapshot& reading,
                                     const std::vector<ProcessEntry>& topConsumers, ZorvLanguage language);

struct FocusProfileBox {
    ZorvUUID id;
    std::string name;
    std::string modeBadge;
    bool activateIsActive = false; // the profile of the session in force
    std::vector<std::string> chips;
    std::string addText; // the add-app box's text from the composer
};

struct FocusModesDisplay {
    std::string title;
    std::optional<std::string> restoreText; // only while a session is active
    std::optional<std::string> sessionTitle;
    std::optional<std::string> sessionFootprint;
    std::vector<FocusProfileBox> profiles;
    std::string activateText;
    std::string addPlaceholder;
};
FocusModesDisplay makeFocusModes(const std::vector<FocusProfile>& profiles,
                                 const std::optional<ActiveFocusSession>& session,
                                 const std::map<ZorvUUID, std::string>& newAppByProfile, ZorvLanguage language);

} // namespace zorv::app
