/*
 * Turns a kill action into its text and back through one shared table.
 */
#include "ZorvKillCore/Models/KillAction.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// In the order of the enum's ten cases. These words are stored in files, so renaming one affects
// entries already written.
constexpr std::array<std::string_view, 10> names{
    "forceKill", "killTree",       "gracefulQuit",        "killAndRelaunch",       "suspend",
    "resume",    "adminForceKill", "throttleLowPriority", "restoreNormalPriority", "repairResetStateAndRelaunch"};

} // namespace

std::string_view rawValue(KillAction action) {
    return rawValueIn(names, action);
}

bool fromRawValue(std::string_view text, KillAction& out) {
    return fromRawValueIn(names, text, out);
}

} // namespace zorv
