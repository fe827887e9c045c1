#pragma once

#include "ZorvKillCore/Models/StartupItem.hpp"
#include "ZorvKillCore/Services/SystemToolRunner.hpp"
#include "ZorvPlatform/SessionStartup.hpp"
#include "ZorvPlatform/SessionStartupLocations.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zorv {

// What starts with the session or the machine, as startup items: the platform's session startup
// records, the user's entries as login apps, the user's units as user agents, everyone's entries and
// user units as global agents and the machine's units as system daemons.
class SessionStartupScanner {
public:
    using Locations = platform::SessionStartupLocations;

    SessionStartupScanner(Locations locations, SystemToolRunner runTool);

    // Every item, in collection order: user entries, user units, everyone's entries, everyone's user units, system
    // units. `runningByBundle` maps lower-cased desktop-file ids of running apps to their process identifiers.
    // Entries that could not be read are no items: they go to `unread`, when given.
    std::vector<StartupItem> scan(const std::map<std::string, std::int32_t>& runningByBundle,
                                  std::vector<UnreadStartupFile>* unread = nullptr) const;

    // What only the deep scan adds, in collection order: everyone's entries of the default folder, the machine's
    // units pulled in at boot (ids "boot:<unit>") and "@reboot" crontab lines (ids "cron:<where>:<line>"), the
    // ones in `readCrontabs` too. Items the plain scan lists come again; the caller drops repeated labels.
    std::vector<StartupItem> scanDeep(const std::map<std::string, std::int32_t>& runningByBundle,
                                      const std::vector<platform::ReadCrontab>& readCrontabs,
                                      std::vector<UnreadStartupFile>* unread = nullptr) const;

private:
    Locations locations_;
    SystemToolRunner runTool_;
};

} // namespace zorv
