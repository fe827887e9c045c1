/*
 * Turns a report kind into its text and back through one shared table.
 */
#include "ZorvKillCore/Models/CrashAutopsyReport.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// In the order of the enum's cases; a new case needs its name at the same place.
constexpr std::array<std::string_view, 5> names{"crash", "hang", "cpuResource", "jetsamMemory", "diagnostic"};

} // namespace

std::string_view rawValue(CrashReportKind kind) {
    return rawValueIn(names, kind);
}

bool fromRawValue(std::string_view text, CrashReportKind& out) {
    return fromRawValueIn(names, text, out);
}

} // namespace zorv
