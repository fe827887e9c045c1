#pragma once

#include "ZorvKillCore/Models/UsageReportRecords.hpp"

#include <QWidget>
#include <memory>

namespace zorv::testing {

// The usage analytics screen over a report built from the fixture day of usage, in the current
// language, `width` wide and tall enough to show every section. `withHistory` false shows a report
// without any recorded usage.
std::unique_ptr<QWidget> makeAnalyticsScreen(int width, UsageMetricFocus focus, bool withHistory);

} // namespace zorv::testing
