#pragma once

#include "ZorvKit/System/ZorvFocusLiveStatus.hpp"
#include "ZorvKit/System/ZorvKillLiveStatus.hpp"
#include "ZorvKit/System/ZorvLiveActivityTile.hpp"
#include "ZorvKit/System/ZorvMixerLiveStatus.hpp"
#include "ZorvKit/System/ZorvMusicLiveStatus.hpp"
#include "ZorvKit/System/ZorvPulseLiveStatus.hpp"
#include "ZorvKit/System/ZorvRAMLiveStatus.hpp"
#include "ZorvKit/System/ZorvScreenRect.hpp"
#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvKit/System/ZorvTaskLiveStatus.hpp"
#include "ZorvKit/System/ZorvVirtualMemorySummary.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvPlatform/Announcements.hpp"
#include "ZorvPlatform/KernelMemory.hpp"
#include "ZorvPlatform/Volumes.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// What a telemetry bus last wrote to each live file (its own source file keeps it).
struct ZorvLiveFileTexts;

// The suite's shared board of live status. Each suite app writes its live-status record as
// stem + "-live.json" into the telemetry root and rewrites it as its state changes; the others read
// it and accept it only while it is fresh (recent, and its sender still runs). Live tiles lie in
// "LiveTiles", one file per app. The telemetry announcement tells the others a record changed.
//
// The root and "LiveTiles" are created private to the user (0700), and files are read only when
// they are regular files this user owns, never through a symbolic link. The bus holds no lock: its
// fields are fixed at creation and every file is replaced atomically, so a reader sees the old or
// the new file whole. No operation reports a failure: a file that cannot be written keeps the old
// one, and a missing, damaged or stale file reads as none.
class ZorvSuiteTelemetryBus {
public:
    using Observation = platform::Announcements::Observation;

    static constexpr const char* telemetryUpdatedNotification = "com.vantorel.suite.telemetryUpdated";
    static constexpr const char* focusDockHoverNotification = "com.vantorel.suite.focusDockHover";

    // Where the virtual-memory summary takes the kernel's figures and looks for the RAM app's
    // sparse disks. Whatever is left empty is the running system's own.
    struct MemorySources {
        std::shared_ptr<platform::KernelMemory> kernelMemory;
        std::shared_ptr<platform::Volumes> volumes;
        std::optional<std::filesystem::path> cachesFolder;             // holds "ZorvRAM/Pools"
        std::optional<std::filesystem::path> applicationSupportFolder; // holds "ZorvRAM/config.json"
        std::optional<std::vector<std::filesystem::path>> volumeMountRoots;
    };

    // The folders in which the desktop mounts removable and image volumes, by name: the user's own
    // under "/run/media" and "/media", then "/media".
    static std::vector<std::filesystem::path> defaultVolumeMountRoots();

    // How long a RAM-app status counts for the summary.
    static constexpr double summaryMaxAgeSeconds = 18;

    // With a folder the bus uses it as its root; without one, Application Support/"Vantorel"/
    // "SuiteTelemetry". Creating a bus creates no folder.
    explicit ZorvSuiteTelemetryBus(std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                                   platform::Announcements& announcements = platform::Announcements::system(),
                                   MemorySources memorySources = {});

    // The process-wide bus with the default root, made on first use.
    static ZorvSuiteTelemetryBus& shared();

    const std::filesystem::path& baseDirectory() const { return baseDirectory_; }

    // Publishers: write the record (nothing when it cannot be encoded, such as a NaN figure); with
    // `notifyPeers` post the telemetry announcement, written or not.
    void publishRAMStatus(const ZorvRAMLiveStatus& status, bool notifyPeers) const;
    void publishMixerStatus(const ZorvMixerLiveStatus& status, bool notifyPeers) const;
    void publishMusicStatus(const ZorvMusicLiveStatus& status, bool notifyPeers) const;
    void publishFocusStatus(const ZorvFocusLiveStatus& status, bool notifyPeers) const;
    void publishTaskStatus(const ZorvTaskLiveStatus& status, bool notifyPeers) const;
    // These two never announce.
    void publishPulseStatus(const ZorvPulseLiveStatus& status) const;
    void publishKillStatus(const ZorvKillLiveStatus& status) const;
    // A tile that cannot be encoded is neither written nor announced.
    void publishLiveTile(const ZorvLiveActivityTile& tile, bool notifyPeers) const;

    // Readers: the record when its file reads and it is fresh at `now` for `maxAgeSeconds`.
    std::optional<ZorvRAMLiveStatus> readRAMStatus(Date now, double maxAgeSeconds) const;
    std::optional<ZorvPulseLiveStatus> readPulseStatus(Date now, double maxAgeSeconds) const;
    std::optional<ZorvKillLiveStatus> readKillStatus(Date now, double maxAgeSeconds) const;
    std::optional<ZorvMixerLiveStatus> readMixerStatus(Date now, double maxAgeSeconds) const;
    std::optional<ZorvMusicLiveStatus> readMusicStatus(Date now, double maxAgeSeconds) const;
    std::optional<ZorvFocusLiveStatus> readFocusStatus(Date now, double maxAgeSeconds) const;
    std::optional<ZorvTaskLiveStatus> readTaskStatus(Date now, double maxAgeSeconds) const;

    // The fresh tiles, higher priority first, then newer first, then in file-name order. A damaged
    // or foreign file is skipped; no folder gives none.
    std::vector<ZorvLiveActivityTile> readLiveTiles(Date now, double maxAgeSeconds) const;

    // The kernel's figures merged with the RAM app's status when that is fresh (at most 18 s from
    // `now`, its sender alive); otherwise the kernel's alone, with the sparse disks found by a scan
    // of the RAM app's pool folders. Never fails.
    ZorvVirtualMemorySummary readVirtualMemorySummary(Date now) const;
    // The same with the RAM app's status as the caller has just read it for `now` (readRAMStatus with
    // summaryMaxAgeSeconds), so a pass that shows the status too reads its file once.
    ZorvVirtualMemorySummary readVirtualMemorySummary(Date now,
                                                      const std::optional<ZorvRAMLiveStatus>& ramStatus) const;
    // The same again with the machine's memory as the caller has just read it, so a pass that shows
    // it elsewhere too reads the kernel's memory file once.
    ZorvVirtualMemorySummary readVirtualMemorySummary(Date now, const std::optional<ZorvRAMLiveStatus>& ramStatus,
                                                      const platform::host::MemoryFigures& memory) const;

    // Deletes the app's live-status file (only the seven apps that publish one) or its tile.
    void clearStatus(ZorvSuiteApp app) const;
    void clearLiveTile(ZorvSuiteApp app) const;

    // Calls `handler` on the main loop for every telemetry announcement, never inside the delivery
    // itself; lasts while the returned observation lives (none without a session bus).
    std::unique_ptr<Observation> observeTelemetryUpdates(std::function<void()> handler) const;

    // Announces where the focus timer hovers: "mini", "studio", or "none" for no target.
    void postFocusDockHoverTarget(const std::optional<std::string>& target) const;
    // Calls `handler` on the main loop with "mini" or "studio", or none for anything else.
    std::unique_ptr<Observation> observeFocusDockHover(std::function<void(std::optional<std::string>)> handler) const;

    // Where a dragged focus timer would dock: "mini" when the mini panel holds the dragged frame's
    // centre or at least 22 % of its area, else "studio" by the same test, else none. Frames of 1
    // point or less in either direction never dock.
    static std::optional<std::string> detectDockDropTarget(const ZorvRect& draggedFrame,
                                                           const std::optional<ZorvRect>& miniTarget,
                                                           const std::optional<ZorvRect>& studioTarget);

    // The process exists: above 0, and signal 0 reaches it or is refused for another user's process.
    static bool isPIDAlive(std::int32_t pid);

private:
    struct SparseDisks {
        std::int64_t count = 0;
        std::int64_t totalCapacityBytes = 0;
        std::int64_t usedBytes = 0;
        std::vector<std::string> names;
    };

    ZorvVirtualMemorySummary summarize(const platform::KernelMemoryFigures& kernel,
                                       const std::optional<ZorvRAMLiveStatus>& ramStatus) const;
    // The RAM app's sparse bundles (".sparsebundle" entries of its default and custom pool folders)
    // whose volume is mounted under one of the mount roots by the bundle's name and has a size.
    SparseDisks detectMountedZorvRAMSparseDisks() const;

    std::filesystem::path baseDirectory_;
    platform::Announcements* announcements_;
    MemorySources memory_;
    std::shared_ptr<ZorvLiveFileTexts> written_; // what this bus last wrote to each live file
};

} // namespace zorv
