#pragma once

#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"

#include <functional>

// The suite dashboard and the RAM commands over given buses; the handlers use the shared ones.
// Tests hand in a telemetry root, kernel figures and a command bus of their own.
namespace zorv::cli {

// How old a sibling's live status may be for the dashboard.
inline constexpr double statusMaxAgeSeconds = 18;

// The RAM commands wait this long for the sibling's tool.
inline constexpr double ramCommandTimeoutSeconds = 45;

struct SuiteStatusSources {
    const ZorvSuiteTelemetryBus& bus;
    std::function<ProcessSnapshot()> takeSnapshot; // only when the app reports no fresh status
    std::function<bool()> isPulseInstalled;
    Date now;
};

int suiteStatusFrom(Console& console, bool jsonMode, const SuiteStatusSources& sources);

// `kind` is `CommandKind::ramOffload` or `CommandKind::ramThaw`.
int suiteCommandThrough(Console& console, CommandKind kind, bool jsonMode, const ZorvSuiteCommandBus& bus);

} // namespace zorv::cli
