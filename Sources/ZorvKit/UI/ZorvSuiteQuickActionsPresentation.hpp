#pragma once

#include "ZorvKit/DesignData/ZorvColor.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvKillLiveStatus.hpp"
#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"
#include "ZorvKit/System/ZorvSuiteCommandResult.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// One chip of the suite quick-actions strip: the command it sends and how it looks.
struct ZorvQuickActionChip {
    enum class Delivery { awaited, immediate };
    ZorvSuiteCommandKind kind;
    ZorvSuiteApp target;
    std::string title;
    std::string symbol;
    ZorvColor tint;
    bool emphasized = false;
    std::string help;
    Delivery delivery = Delivery::immediate;
    std::string successText;
    bool operator==(const ZorvQuickActionChip&) const = default;
};

// The strip's chips, from the catalogue of the RAM, process-control and sensor apps and what is
// present on this machine. An empty list means the strip takes no room at all.
struct ZorvSuiteQuickActionsModel {
    // Whether a sibling's tool or app is present; asked for each sibling at every build.
    using Presence = std::function<bool(ZorvSuiteApp)>;

    std::string title; // "Suite Actions", shown only in the studio bar
    std::vector<ZorvQuickActionChip> chips;

    static ZorvSuiteQuickActionsModel make(ZorvSuiteApp currentApp,
                                           const std::optional<ZorvVirtualMemorySummary>& vmSummary,
                                           const std::optional<ZorvKillLiveStatus>& killStatus, ZorvLanguage language,
                                           bool compact, const Presence& present);
    // Whether two memory summaries give the same chips: the RAM group reads only how many apps the
    // RAM app keeps frozen, so a strip need not be made anew for every other change of the summary.
    static bool sameChipsFor(const std::optional<ZorvVirtualMemorySummary>& a,
                             const std::optional<ZorvVirtualMemorySummary>& b);
    // The outcome text of an awaited chip: the bus's summary when not empty, else the chip's success
    // text, or on failure the target's "<app> CLI is unavailable".
    static std::string awaitedFeedback(const ZorvQuickActionChip& chip, const ZorvSuiteCommandResult& result,
                                       ZorvLanguage language);
    // The outcome text of an immediate chip: its success text, or the target's not-installed text.
    static std::string immediateFeedback(const ZorvQuickActionChip& chip, bool delivered, ZorvLanguage language);
};

} // namespace zorv
