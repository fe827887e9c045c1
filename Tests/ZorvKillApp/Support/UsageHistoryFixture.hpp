#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Models/UsageReportRecords.hpp"

#include <filesystem>
#include <vector>

namespace zorv::testing {

// A day of recorded usage for a handful of apps: an editor that works every hour, a browser, a
// compiler busy in bursts with heavy disk traffic, a player, a sync daemon and smaller helpers, some
// of which have exited by the end; two hours hold no samples (the machine slept).
// The processes still running at the end of the fixture day.
std::vector<ProcessEntry> fixtureRunningProcesses();

// Records the fixture into a usage store whose file lives in `folder`, then builds the report of
// `range` sorted by `focus`, as the app would.
ResourceUsageReport buildFixtureUsageReport(const std::filesystem::path& folder, Date now, UsageTimeRange range,
                                            UsageMetricFocus focus);

} // namespace zorv::testing
