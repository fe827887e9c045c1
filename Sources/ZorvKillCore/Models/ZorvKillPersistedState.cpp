#include "ZorvKillCore/Models/ZorvKillPersistedState.hpp"

namespace zorv {

ZorvKillPersistedState ZorvKillPersistedState::defaultState() {
    ZorvKillPersistedState state;
    state.watchdogRules = WatchdogRule::defaultPresets();
    state.focusProfiles = FocusProfile::defaultPresets();
    return state;
}

void to_json(json::Json& out, const ZorvKillPersistedState& state) {
    out = {{"logs", state.logs},
           {"guardedRules", state.guardedRules},
           {"watchdogRules", state.watchdogRules},
           {"autoFreezeRules", state.autoFreezeRules},
           {"focusProfiles", state.focusProfiles},
           {"settings", state.settings}};
}

void from_json(const json::Json& in, ZorvKillPersistedState& state) {
    state.logs = json::valueOr(in, "logs", std::vector<KillLogEntry>{});
    state.guardedRules = json::valueOr(in, "guardedRules", std::vector<GuardedAppRule>{});
    auto watchdogRules = json::optional<std::vector<WatchdogRule>>(in, "watchdogRules");
    state.watchdogRules = watchdogRules ? std::move(*watchdogRules) : WatchdogRule::defaultPresets();
    state.autoFreezeRules = json::valueOr(in, "autoFreezeRules", std::vector<AutoFreezeAppRule>{});
    auto focusProfiles = json::optional<std::vector<FocusProfile>>(in, "focusProfiles");
    state.focusProfiles = focusProfiles ? std::move(*focusProfiles) : FocusProfile::defaultPresets();
    state.settings = json::valueOr(in, "settings", ZorvKillSettings{});
}

} // namespace zorv
