#pragma once

namespace zorv::app {

// The view model's published properties, one announcement each (see `KillStudioViewModel`).
enum class KillStudioProperty {
    // Process list and selection
    snapshot,
    selectedTab,
    sortMode,
    quickFilter,
    searchQuery,
    hudSearchQuery,
    selectedPID,
    selectedPIDs,
    selectedDetail,
    isLoadingDetail,
    // System state
    virtualMemorySummary,
    suiteRAMStatus,
    suitePulseStatus,
    installedSuiteApps,
    thermalBattery,
    memoryLeakAlerts,
    // Automation
    watchdogRules,
    recentWatchdogEvents,
    autoFreezeRules,
    autoFrozenPIDs,
    focusProfiles,
    activeFocusSession,
    // Crash reports
    crashReports,
    isLoadingCrashReports,
    inspectedCrashTitle,
    inspectedCrashContent,
    // Usage analytics
    analyticsRange,
    analyticsFocus,
    analyticsSearchQuery,
    analyticsReport,
    // Startup items
    startupItems,
    startupCategoryFilter,
    startupSearchQuery,
    isLoadingStartupItems,
    togglingStartupItemIDs,
    inspectedPlistTitle,
    inspectedPlistContent,
    didIncludeBTMScan,
    // Ports and file locks
    listeningPorts,
    listeningPortsReadError,
    portSearchQuery,
    isLoadingPorts,
    inspectedLockPath,
    fileLockOwners,
    isScanningFileLocks,
    // Window shell
    isPollingPaused,
    isStudioWindowVisible,
    isCrosshairActive,
    toastMessage,
    toastIsError,
    pendingConfirmation,
    pendingAdminEscalation,
    // Preferences and persisted lists
    logs,
    guardedRules,
    stateFileProblem,
    settings,
    language,
    launchAtLogin,
};

} // namespace zorv::app
