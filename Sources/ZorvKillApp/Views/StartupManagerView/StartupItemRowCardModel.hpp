#pragma once

#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv::app {

// One capsule of the card's title line.
struct StartupBadge {
    enum class Kind { kind, running, missingExecutable, keepAlive };
    Kind kind = Kind::kind;
    std::string text;
    ZorvColor colour;
    double fillOpacity = 0;
    bool operator==(const StartupBadge&) const = default;
};

// A path line: a symbol, the label and the home-relative path; tooltip, copy and reveal use `fullPath`.
struct StartupPathLine {
    std::string symbol;
    std::string label;
    std::string shownPath;
    std::string fullPath;
    bool operator==(const StartupPathLine&) const = default;
};

// What sits at the right end of the card: the progress of a change in flight, the Manage button for
// items only the desktop's startup settings change, or the switch.
enum class StartupStateSlot { progress, manage, toggle };

struct StartupItemRowCardModel {
    std::string id;
    // The file whose icon the card shows (what the item starts, else its startup file); none draws the
    // fallback symbol.
    std::optional<std::string> iconPath;
    std::string title;
    std::vector<StartupBadge> badges; // in drawing order
    std::string label;
    std::optional<std::string> developerText; // "• " and the developer
    std::optional<StartupPathLine> appLine;
    std::optional<StartupPathLine> plistLine;
    std::string copyTooltip;
    std::string revealTooltip;
    bool showsKill = false;
    std::string killTooltip;
    bool showsInspect = false;
    std::string inspectTooltip;
    StartupStateSlot stateSlot = StartupStateSlot::toggle;
    std::string manageTitle;
    std::string manageTooltip;
    bool switchIsOn = false;
    std::string switchTooltip;
    ZorvColor fill;
    ZorvColor border;
    double opacity = 1;
    bool operator==(const StartupItemRowCardModel&) const = default;
};

// The kind badge's text and colour.
StartupBadge startupKindBadge(StartupItemKind kind, ZorvLanguage language);

// `fileExists` answers the icon rule's existence checks.
StartupItemRowCardModel makeStartupItemRowCard(const StartupItem& item, bool isInFlight, ZorvLanguage language,
                                               const std::string& home,
                                               const std::function<bool(const std::string&)>& fileExists);

} // namespace zorv::app
