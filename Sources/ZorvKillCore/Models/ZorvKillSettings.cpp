/*
 * Writes the settings as a flat JSON object and reads them back key by key, replacing what is not
 * stored with a default. A new setting needs its key in both functions, or it is lost on the next
 * write and read.
 */
#include "ZorvKillCore/Models/ZorvKillSettings.hpp"

namespace zorv {

void to_json(json::Json& out, const ZorvKillSettings& settings) {
    out = {{"refreshIntervalSeconds", settings.refreshIntervalSeconds},
           {"runawayCPUThreshold", settings.runawayCPUThreshold},
           {"confirmBeforeKill", settings.confirmBeforeKill},
           {"protectCriticalSystemProcesses", settings.protectCriticalSystemProcesses},
           {"showMenuBarBadge", settings.showMenuBarBadge},
           {"showMenuBarTelemetry", settings.showMenuBarTelemetry},
           {"enableDesktopNotifications", settings.enableDesktopNotifications},
           {"autoFreezeDelaySeconds", settings.autoFreezeDelaySeconds}};
}

void from_json(const json::Json& in, ZorvKillSettings& settings) {
    // A fresh object supplies the defaults, so the member initialisers stay their one source and
    // earlier values in `settings` do not leak through. An object holding just `confirmBeforeKill`
    // as true thus gives that value, an interval of 2.0 and a threshold of 95.0.
    const ZorvKillSettings defaults;
    settings.refreshIntervalSeconds = json::valueOr(in, "refreshIntervalSeconds", defaults.refreshIntervalSeconds);
    settings.runawayCPUThreshold = json::valueOr(in, "runawayCPUThreshold", defaults.runawayCPUThreshold);
    settings.confirmBeforeKill = json::valueOr(in, "confirmBeforeKill", defaults.confirmBeforeKill);
    settings.protectCriticalSystemProcesses =
        json::valueOr(in, "protectCriticalSystemProcesses", defaults.protectCriticalSystemProcesses);
    settings.showMenuBarBadge = json::valueOr(in, "showMenuBarBadge", defaults.showMenuBarBadge);
    settings.showMenuBarTelemetry = json::valueOr(in, "showMenuBarTelemetry", defaults.showMenuBarTelemetry);
    settings.enableDesktopNotifications =
        json::valueOr(in, "enableDesktopNotifications", defaults.enableDesktopNotifications);
    settings.autoFreezeDelaySeconds = json::valueOr(in, "autoFreezeDelaySeconds", defaults.autoFreezeDelaySeconds);
}

} // namespace zorv
