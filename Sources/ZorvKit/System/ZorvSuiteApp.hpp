#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The maker's suite apps this program can address: itself and its siblings. The raw value is the
// display name ("ZorvKill", "ZorvRAM"); its lower-cased form is the app's stem everywhere in the
// suite (bundle identifier, tool names, command and live-status files, announcement names).
enum class ZorvSuiteApp {
    zorvKill,
    zorvRAM,
    zorvPulse,
    zorvNet,
    zorvClean,
    zorvWake,
    zorvFocus,
    zorvTask,
    zorvMan,
    zorvBeam,
    zorvTorrent,
    zorvDownloader,
    zorvCam,
    zorvVolt,
    zorvNotch,
    zorvTweak,
    zorvVoice,
    zorvPlay,
    zorvProxy,
    zorvTerm,
    zorvTor,
    zorvDNS,
    zorvFlow,
    zorvFind,
    zorvRead,
    zorvWave,
    zorvCanvas,
    zorvDesign,
    zorvMusic,
    zorvLink,
    zorvMixer,
    zorvMind,
    zorvMail,
    zorvDB,
    zorvServe,
    zorvPass,
    zorvContainer,
    zorvGit,
    zorvDisk,
    zorvSheet,
    zorvWall,
    zorvVM,
    zorvPhoto,
    zorvPhone,
    zorvRescue,
    zorvSMART,
    zorvVPN,
    zorvFinder,
    zorvBackup,
    zorvOmni,
};

inline constexpr std::size_t suiteAppCount = 50;

// Every suite app in declaration order.
const std::array<ZorvSuiteApp, suiteAppCount>& allSuiteApps();

// The display name; reading matches it exactly, letter case included.
std::string_view rawValue(ZorvSuiteApp app);
bool fromRawValue(std::string_view text, ZorvSuiteApp& out);

// The lower-cased raw value ("zorvram").
std::string suiteStem(ZorvSuiteApp app);

// "com.vantorel." + the stem.
std::string bundleIdentifier(ZorvSuiteApp app);

// The symbol name compact displays draw for the app.
std::string_view symbolName(ZorvSuiteApp app);

// The file names the app's command-line tool may have, in the order they are tried.
std::vector<std::string> cliBinaryNames(ZorvSuiteApp app);

} // namespace zorv
