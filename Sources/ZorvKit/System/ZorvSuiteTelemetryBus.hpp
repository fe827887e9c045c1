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
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvPlatform/Announcements.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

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

    // With a folder the bus uses it as its root; without one, Application Support/"Vantorel"/
    // "SuiteTelemetry". Creating a bus creates no folder.
    explicit ZorvSuiteTelemetryBus(std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                                   platform::Announcements& announcements = platform::Announcements::system());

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
    std::filesystem::path baseDirectory_;
    platform::Announcements* announcements_;
};

} // namespace zorv
