#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zorv {

// How a command may be delivered: `headlessFeature` needs no window (the target's tool first, else a
// silent envelope to the running target, never a launch); `overlayOrMiniUI` is shown as an overlay or
// small panel (envelope or launch, never brought to the front); `openUI` opens a window (envelope or
// launch, brought to the front when the sender asks).
enum class ZorvSuiteCommandExecutionStyle { headlessFeature, overlayOrMiniUI, openUI };

std::string_view rawValue(ZorvSuiteCommandExecutionStyle style);
bool fromRawValue(std::string_view text, ZorvSuiteCommandExecutionStyle& out);

// The commands one suite app can send another. The raw value is the case name; its lower-case
// prefix names the app that serves the command.
enum class ZorvSuiteCommandKind {
    ramSmartOffload,
    ramBalancedOffload,
    ramThawAll,
    ramFreezePID,
    ramOpenDiskLab,
    ramOpenAppFreezer,
    ramToggleHUD,

    killAllFrozen,
    killOpenCrosshair,
    killToggleQuickHUD,
    killProcessTree,
    killInspectPID,
    killOpenAnalytics24h,
    killOpenStartup,
    killOpenPorts,

    pulseToggleHUD,
    pulseOpenMemoryDisk,
    pulseOpenThermalsPower,
    pulseStartThermalBenchmark,

    voltToggleTopUp,

    voiceToggleDictation,

    torNewIdentity,
    torToggleConnection,

    proxyToggleCapture,

    notchToggleExpanded,

    manImportRequest,

    playOpenMediaURL,

    beamOpenSFTPHost,

    dnsToggleShield,
    dnsSwitchProfile,

    flowRunWorkflow,

    findQuickSearch,

    readSaveURL,

    waveOpenAudioFile,

    canvasNewBoard,

    designToggleRuler,

    musicTogglePlayPause,
    musicNextTrack,
    musicPreviousTrack,
    musicSetVolume,

    linkConnectDevice,

    mixerToggleAppMute,
    mixerMuteAllActive,
    mixerUnmuteAll,

    mindAskPrompt,
    mindIndexFolder,
    mindToggleQuickBar,

    mailCompose,
    mailSyncNow,
    mailOpenUnread,

    dbOpenConnection,
    dbRunQuery,
    dbOpenSQLiteFile,

    serveStartAll,
    serveStopAll,
    serveOpenSite,
    serveParkFolder,
    serveToggleTLS,

    passLockVault,
    passUnlockVault,
    passQuickSearch,
    passCopyTOTP,
    passInjectEnv,

    containerRefresh,
    containerStartAll,
    containerStopAll,
    containerOpenLogs,
    containerPruneDangling,

    gitOpenRepo,
    gitRefresh,
    gitOpenWorktrees,
    gitGenerateAICommit,

    diskRefreshDrives,
    diskEjectAllExternal,
    diskInspectLocks,
    diskOpenFlasher,
    diskOpenBenchmark,

    sheetOpenFile,
    sheetRunSQL,
    sheetOpenDemo,

    wallToggleLockdown,
    wallSetMode,
    wallSwitchProfile,
    wallBlockProcess,
    wallOpenAudit,
    wallSimulateAlert,

    vmRefresh,
    vmStartMachine,
    vmStopMachine,
    vmCreateSnapshot,
    vmLaunchBurner,

    photoOpenImage,
    photoQuickUpscale,
    photoRemoveBackground,
    photoOpenBatch,

    phoneScanDevices,
    phoneStartBackup,
    phoneExportMessages,
    phoneOpenFiles,

    rescueScanSnapshots,
    rescueStartCarve,
    rescueOpenRepair,
    rescueOpenDiskImage,

    vpnConnect,
    vpnDisconnect,
    vpnToggle,
    vpnSwitchTopology,
    vpnNewTorIdentity,
    vpnToggleKillSwitch,
    vpnImportURI,

    finderOpenPath,
    finderRevealPath,
    finderOpenDualPane,
    finderOpenDiff,
    finderOpenBatchRename,
    finderToggleShelf,

    backupRunAll,
    backupRunPlan,
    backupOpenTimeTravel,
    backupOpenVerify,
    backupBindVolume,

    focusStartTaskSession,
    focusOpenMiniHUD,
    focusTogglePause,
    focusStopSession,
    focusAddFiveMinutes,
    focusCompleteSession,
    focusToggleHUD,
    focusToggleShield,
    focusToggleAmbient,
    focusUndockFromTask,
    focusSyncProjectRules,

    taskOpenQuickCapture,
    taskOpenMiniCompanion,
    taskDockFocusHUD,
    taskSelectTask,
    taskCompleteTask,
    taskRefreshFromFocus,
    taskOpenToday,
};

inline constexpr std::size_t suiteCommandKindCount = 139;

// Every kind in declaration order.
const std::array<ZorvSuiteCommandKind, suiteCommandKindCount>& allSuiteCommandKinds();

std::string_view rawValue(ZorvSuiteCommandKind kind);
bool fromRawValue(std::string_view text, ZorvSuiteCommandKind& out);

ZorvSuiteCommandExecutionStyle executionStyle(ZorvSuiteCommandKind kind);
bool isHeadlessFeature(ZorvSuiteCommandKind kind);

} // namespace zorv
