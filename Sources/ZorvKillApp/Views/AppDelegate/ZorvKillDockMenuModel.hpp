#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKit/Localization/ZorvLanguage.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zorv::app {

// The tray icon's menu (the app's counterpart of a dock menu), worked out afresh each time it opens:
// the quick-kill panel, the crosshair, up to 8 troubled processes and a submenu of up to 10 running
// apps, each of those killing the process tree.
struct ZorvKillDockMenuItem {
    enum class Kind { action, separator, header, submenu };
    enum class Command { none, quickKillPanel, crosshair, killProcess };

    Kind kind = Kind::action;
    std::string title;
    Command command = Command::none;
    std::int64_t tag = 0;        // the process id of a kill item
    std::uint64_t startTime = 0; // when that process started, as the menu saw it
    std::string processName;     // that process's name, for the message when it has exited since
    std::vector<ZorvKillDockMenuItem> children;

    bool operator==(const ZorvKillDockMenuItem&) const = default;
};

struct ZorvKillDockMenuModel {
    static constexpr std::size_t maxTroubled = 8;
    static constexpr std::size_t maxRunningApps = 10;

    std::string title; // "ZorvKill"
    std::vector<ZorvKillDockMenuItem> items;

    bool operator==(const ZorvKillDockMenuModel&) const = default;
};

// `problematic` and `runningApps` in the view model's order; running apps that are themselves
// troubled are listed only among the troubled.
ZorvKillDockMenuModel makeDockMenuModel(const std::vector<ProcessEntry>& problematic,
                                        const std::vector<ProcessEntry>& runningApps, ZorvLanguage language);

} // namespace zorv::app
