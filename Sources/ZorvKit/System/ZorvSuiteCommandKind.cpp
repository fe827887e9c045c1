/*
 * Gives command kinds and execution styles their text names and assigns each kind a delivery
 * style. The enum in the header, kindNames and styleLetters must change together, since a kind's
 * position in the enum is its only link to the other two. Each name table serves conversion in
 * both directions, while executionStyle reads the letter and isHeadlessFeature builds on its
 * answer.
 */
#include "ZorvKit/System/ZorvSuiteCommandKind.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"

namespace zorv {
namespace {

// Same order as the cases of ZorvSuiteCommandExecutionStyle: headlessFeature is 0, overlayOrMiniUI
// 1, openUI 2. The table holds no enum values, so position alone ties a name to its case.
constexpr std::array<std::string_view, 3> styleNames{"headlessFeature", "overlayOrMiniUI", "openUI"};

// Follows the enum case by case, so a new kind goes to the same place here as in the header. Too
// many names do not compile, but too few do: the array then ends in an empty string_view, and
// names after the gap sit one place too early.
constexpr std::array<std::string_view, suiteCommandKindCount> kindNames{
    "ramSmartOffload",
    "ramBalancedOffload",
    "ramThawAll",
    "ramFreezePID",
    "ramOpenDiskLab",
    "ramOpenAppFreezer",
    "ramToggleHUD",
    "killAllFrozen",
    "killOpenCrosshair",
    "killToggleQuickHUD",
    "killProcessTree",
    "killInspectPID",
    "killOpenAnalytics24h",
    "killOpenStartup",
    "killOpenPorts",
    "pulseToggleHUD",
    "pulseOpenMemoryDisk",
    "pulseOpenThermalsPower",
    "pulseStartThermalBenchmark",
    "voltToggleTopUp",
    "voiceToggleDictation",
    "torNewIdentity",
    "torToggleConnection",
    "proxyToggleCapture",
    "notchToggleExpanded",
    "manImportRequest",
    "playOpenMediaURL",
    "beamOpenSFTPHost",
    "dnsToggleShield",
    "dnsSwitchProfile",
    "flowRunWorkflow",
    "findQuickSearch",
    "readSaveURL",
    "waveOpenAudioFile",
    "canvasNewBoard",
    "designToggleRuler",
    "musicTogglePlayPause",
    "musicNextTrack",
    "musicPreviousTrack",
    "musicSetVolume",
    "linkConnectDevice",
    "mixerToggleAppMute",
    "mixerMuteAllActive",
    "mixerUnmuteAll",
    "mindAskPrompt",
    "mindIndexFolder",
    "mindToggleQuickBar",
    "mailCompose",
    "mailSyncNow",
    "mailOpenUnread",
    "dbOpenConnection",
    "dbRunQuery",
    "dbOpenSQLiteFile",
    "serveStartAll",
    "serveStopAll",
    "serveOpenSite",
    "serveParkFolder",
    "serveToggleTLS",
    "passLockVault",
    "passUnlockVault",
    "passQuickSearch",
    "passCopyTOTP",
    "passInjectEnv",
    "containerRefresh",
    "containerStartAll",
    "containerStopAll",
    "containerOpenLogs",
    "containerPruneDangling",
    "gitOpenRepo",
    "gitRefresh",
    "gitOpenWorktrees",
    "gitGenerateAICommit",
    "diskRefreshDrives",
    "diskEjectAllExternal",
    "diskInspectLocks",
    "diskOpenFlasher",
    "diskOpenBenchmark",
    "sheetOpenFile",
    "sheetRunSQL",
    "sheetOpenDemo",
    "wallToggleLockdown",
    "wallSetMode",
    "wallSwitchProfile",
    "wallBlockProcess",
    "wallOpenAudit",
    "wallSimulateAlert",
    "vmRefresh",
    "vmStartMachine",
    "vmStopMachine",
    "vmCreateSnapshot",
    "vmLaunchBurner",
    "photoOpenImage",
    "photoQuickUpscale",
    "photoRemoveBackground",
    "photoOpenBatch",
    "phoneScanDevices",
    "phoneStartBackup",
    "phoneExportMessages",
    "phoneOpenFiles",
    "rescueScanSnapshots",
    "rescueStartCarve",
    "rescueOpenRepair",
    "rescueOpenDiskImage",
    "vpnConnect",
    "vpnDisconnect",
    "vpnToggle",
    "vpnSwitchTopology",
    "vpnNewTorIdentity",
    "vpnToggleKillSwitch",
    "vpnImportURI",
    "finderOpenPath",
    "finderRevealPath",
    "finderOpenDualPane",
    "finderOpenDiff",
    "finderOpenBatchRename",
    "finderToggleShelf",
    "backupRunAll",
    "backupRunPlan",
    "backupOpenTimeTravel",
    "backupOpenVerify",
    "backupBindVolume",
    "focusStartTaskSession",
    "focusOpenMiniHUD",
    "focusTogglePause",
    "focusStopSession",
    "focusAddFiveMinutes",
    "focusCompleteSession",
    "focusToggleHUD",
    "focusToggleShield",
    "focusToggleAmbient",
    "focusUndockFromTask",
    "focusSyncProjectRules",
    "taskOpenQuickCapture",
    "taskOpenMiniCompanion",
    "taskDockFocusHUD",
    "taskSelectTask",
    "taskCompleteTask",
    "taskRefreshFromFocus",
    "taskOpenToday",
};

// One letter per kind, in declaration order: H headless, O overlay or mini panel, U opens a window.
constexpr std::string_view styleLetters = "HHHHUUOHOOHUUUUOUUUHOHHHOUUUHHHHHUUOHHHHUHHHHHOUHUUHUHHUHHHU"
                                          "UHHHHHUHUHUHHHUUUUHUHHHHUUHHHHUUHHUHHHUHUUUHHHHHHHUUUUUOHHUU"
                                          "UOOHHHHOHHHHUOOUHHU";
// Catches a letter forgotten when a kind is added, but compares lengths only: two different
// letters swapped still compile and change the style of both kinds. Counting from 0,
// ramOpenDiskLab is at 4 and reads U, ramToggleHUD is at 6 and reads O.
static_assert(styleLetters.size() == suiteCommandKindCount);

std::array<ZorvSuiteCommandKind, suiteCommandKindCount> makeAllKinds() {
    std::array<ZorvSuiteCommandKind, suiteCommandKindCount> kinds{};
    for (std::size_t index = 0; index < suiteCommandKindCount; ++index) {
        // The cast relies on the enum having no explicit values: its cases run without gaps from
        // 0, ramSmartOffload, to 138, taskOpenToday.
        kinds[index] = static_cast<ZorvSuiteCommandKind>(index);
    }
    return kinds;
}

} // namespace

std::string_view rawValue(ZorvSuiteCommandExecutionStyle style) {
    return rawValueIn(styleNames, style);
}

bool fromRawValue(std::string_view text, ZorvSuiteCommandExecutionStyle& out) {
    return fromRawValueIn(styleNames, text, out);
}

// Built at the first call and kept until the program ends, so the reference stays valid; the
// language runs that initialisation once even when several threads arrive together.
const std::array<ZorvSuiteCommandKind, suiteCommandKindCount>& allSuiteCommandKinds() {
    static const auto kinds = makeAllKinds();
    return kinds;
}

std::string_view rawValue(ZorvSuiteCommandKind kind) {
    return rawValueIn(kindNames, kind);
}

bool fromRawValue(std::string_view text, ZorvSuiteCommandKind& out) {
    return fromRawValueIn(kindNames, text, out);
}

// Indexes without a range check, so kind must be one of the declared cases, 0 to 138. For
// killAllFrozen, position 7, the letter is H and the result headlessFeature.
ZorvSuiteCommandExecutionStyle executionStyle(ZorvSuiteCommandKind kind) {
    switch (styleLetters[static_cast<std::size_t>(kind)]) {
    case 'H':
        return ZorvSuiteCommandExecutionStyle::headlessFeature;
    case 'O':
        return ZorvSuiteCommandExecutionStyle::overlayOrMiniUI;
    default:
        return ZorvSuiteCommandExecutionStyle::openUI;
    }
}

bool isHeadlessFeature(ZorvSuiteCommandKind kind) {
    return executionStyle(kind) == ZorvSuiteCommandExecutionStyle::headlessFeature;
}

} // namespace zorv
