#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"

#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/MainLoop.hpp"

#include <algorithm>
#include <chrono>

namespace zorv {
namespace {

constexpr auto privateFolder = std::filesystem::perms::owner_all;
constexpr const char* tilesFolderName = "LiveTiles";

// The apps with a live-status file of their own.
constexpr ZorvSuiteApp publishingApps[]{ZorvSuiteApp::zorvRAM,   ZorvSuiteApp::zorvPulse, ZorvSuiteApp::zorvKill,
                                        ZorvSuiteApp::zorvMixer, ZorvSuiteApp::zorvMusic, ZorvSuiteApp::zorvFocus,
                                        ZorvSuiteApp::zorvTask};

std::string statusFileName(ZorvSuiteApp app) {
    return suiteStem(app) + "-live.json";
}

std::string tileFileName(ZorvSuiteApp app) {
    return suiteStem(app) + ".json";
}

// Creates the folder, writes the encoded record over `file`; failures leave the old file.
template <class Record>
void writeRecord(const std::filesystem::path& folder, const std::filesystem::path& file, const Record& record) {
    (void)platform::files::createFolders(folder, privateFolder);
    if (auto text = record.encoded()) {
        (void)platform::files::writeAtomically(file, *text, privateFolder);
    }
}

// Writes a live-status record into the root and, when asked, announces it (written or not).
template <class Record>
void publishStatus(const std::filesystem::path& root, platform::Announcements& announcements, ZorvSuiteApp app,
                   const Record& record, bool notifyPeers) {
    writeRecord(root, root / statusFileName(app), record);
    if (notifyPeers) {
        announcements.post(ZorvSuiteTelemetryBus::telemetryUpdatedNotification);
    }
}

template <class Record> std::optional<Record> readRecord(const std::filesystem::path& file, Date now, double maxAge) {
    auto text = platform::files::readOwnedRegularFile(file);
    if (!text) {
        return std::nullopt;
    }
    auto record = Record::decode(*text);
    if (!record || !record->isFresh(now, maxAge)) {
        return std::nullopt;
    }
    return record;
}

// Passes the dragged frame to `target` when the target holds its centre or at least 22 % of it.
bool docksInto(const ZorvRect& dragged, const ZorvRect& target) {
    auto width = [](const ZorvRect& rect) { return rect.maxX() - rect.minX(); };
    auto height = [](const ZorvRect& rect) { return rect.maxY() - rect.minY(); };
    if (!(width(dragged) > 1 && height(dragged) > 1 && width(target) > 1 && height(target) > 1)) {
        return false;
    }
    if (target.contains(dragged.midX(), dragged.midY())) {
        return true;
    }
    auto overlap = dragged.intersection(target);
    if (!overlap || overlap->isEmpty()) {
        return false;
    }
    const double share = (width(*overlap) * height(*overlap)) / (width(dragged) * height(dragged));
    return share >= 0.22;
}

} // namespace

ZorvSuiteTelemetryBus::ZorvSuiteTelemetryBus(std::optional<std::filesystem::path> baseDirectory,
                                             platform::Announcements& announcements)
    : baseDirectory_(baseDirectory.value_or(ZorvSuiteCommandBus::defaultTelemetryRoot())),
      announcements_(&announcements) {}

ZorvSuiteTelemetryBus& ZorvSuiteTelemetryBus::shared() {
    static ZorvSuiteTelemetryBus bus;
    return bus;
}

void ZorvSuiteTelemetryBus::publishRAMStatus(const ZorvRAMLiveStatus& status, bool notifyPeers) const {
    publishStatus(baseDirectory_, *announcements_, ZorvSuiteApp::zorvRAM, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishMixerStatus(const ZorvMixerLiveStatus& status, bool notifyPeers) const {
    publishStatus(baseDirectory_, *announcements_, ZorvSuiteApp::zorvMixer, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishMusicStatus(const ZorvMusicLiveStatus& status, bool notifyPeers) const {
    publishStatus(baseDirectory_, *announcements_, ZorvSuiteApp::zorvMusic, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishFocusStatus(const ZorvFocusLiveStatus& status, bool notifyPeers) const {
    publishStatus(baseDirectory_, *announcements_, ZorvSuiteApp::zorvFocus, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishTaskStatus(const ZorvTaskLiveStatus& status, bool notifyPeers) const {
    publishStatus(baseDirectory_, *announcements_, ZorvSuiteApp::zorvTask, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishPulseStatus(const ZorvPulseLiveStatus& status) const {
    publishStatus(baseDirectory_, *announcements_, ZorvSuiteApp::zorvPulse, status, false);
}

void ZorvSuiteTelemetryBus::publishKillStatus(const ZorvKillLiveStatus& status) const {
    publishStatus(baseDirectory_, *announcements_, ZorvSuiteApp::zorvKill, status, false);
}

void ZorvSuiteTelemetryBus::publishLiveTile(const ZorvLiveActivityTile& tile, bool notifyPeers) const {
    const auto folder = baseDirectory_ / tilesFolderName;
    (void)platform::files::createFolders(folder, privateFolder);
    auto text = tile.encoded();
    if (!text) {
        return;
    }
    (void)platform::files::writeAtomically(folder / tileFileName(tile.app), *text, privateFolder);
    if (notifyPeers) {
        announcements_->post(telemetryUpdatedNotification);
    }
}

std::optional<ZorvRAMLiveStatus> ZorvSuiteTelemetryBus::readRAMStatus(Date now, double maxAgeSeconds) const {
    return readRecord<ZorvRAMLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvRAM), now, maxAgeSeconds);
}

std::optional<ZorvPulseLiveStatus> ZorvSuiteTelemetryBus::readPulseStatus(Date now, double maxAgeSeconds) const {
    return readRecord<ZorvPulseLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvPulse), now,
                                           maxAgeSeconds);
}

std::optional<ZorvKillLiveStatus> ZorvSuiteTelemetryBus::readKillStatus(Date now, double maxAgeSeconds) const {
    return readRecord<ZorvKillLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvKill), now, maxAgeSeconds);
}

std::optional<ZorvMixerLiveStatus> ZorvSuiteTelemetryBus::readMixerStatus(Date now, double maxAgeSeconds) const {
    return readRecord<ZorvMixerLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvMixer), now,
                                           maxAgeSeconds);
}

std::optional<ZorvMusicLiveStatus> ZorvSuiteTelemetryBus::readMusicStatus(Date now, double maxAgeSeconds) const {
    return readRecord<ZorvMusicLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvMusic), now,
                                           maxAgeSeconds);
}

std::optional<ZorvFocusLiveStatus> ZorvSuiteTelemetryBus::readFocusStatus(Date now, double maxAgeSeconds) const {
    return readRecord<ZorvFocusLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvFocus), now,
                                           maxAgeSeconds);
}

std::optional<ZorvTaskLiveStatus> ZorvSuiteTelemetryBus::readTaskStatus(Date now, double maxAgeSeconds) const {
    return readRecord<ZorvTaskLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvTask), now, maxAgeSeconds);
}

std::vector<ZorvLiveActivityTile> ZorvSuiteTelemetryBus::readLiveTiles(Date now, double maxAgeSeconds) const {
    std::error_code error;
    std::filesystem::directory_iterator listing(baseDirectory_ / tilesFolderName, error);
    if (error) {
        return {};
    }
    // The folder's own order differs between file systems; file-name order keeps ties stable.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : listing) {
        const auto name = entry.path().filename().string();
        if (name.starts_with(".") || text::lowercased(entry.path().extension().string()) != ".json") {
            continue;
        }
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<ZorvLiveActivityTile> tiles;
    for (const auto& file : files) {
        if (auto tile = readRecord<ZorvLiveActivityTile>(file, now, maxAgeSeconds)) {
            tiles.push_back(std::move(*tile));
        }
    }
    std::stable_sort(tiles.begin(), tiles.end(), [](const ZorvLiveActivityTile& a, const ZorvLiveActivityTile& b) {
        if (a.priority != b.priority) {
            return a.priority > b.priority;
        }
        return a.timestamp > b.timestamp;
    });
    return tiles;
}

void ZorvSuiteTelemetryBus::clearStatus(ZorvSuiteApp app) const {
    if (std::find(std::begin(publishingApps), std::end(publishingApps), app) == std::end(publishingApps)) {
        return;
    }
    std::error_code ignored;
    std::filesystem::remove(baseDirectory_ / statusFileName(app), ignored);
}

void ZorvSuiteTelemetryBus::clearLiveTile(ZorvSuiteApp app) const {
    std::error_code ignored;
    std::filesystem::remove(baseDirectory_ / tilesFolderName / tileFileName(app), ignored);
}

std::unique_ptr<ZorvSuiteTelemetryBus::Observation>
ZorvSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler) const {
    return announcements_->observe(telemetryUpdatedNotification,
                                   [handler = std::move(handler)](const std::string&, const std::string&) {
                                       platform::mainloop::schedule(std::chrono::milliseconds(0), handler);
                                   });
}

void ZorvSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<std::string>& target) const {
    announcements_->post(focusDockHoverNotification, target.value_or("none"));
}

std::unique_ptr<ZorvSuiteTelemetryBus::Observation>
ZorvSuiteTelemetryBus::observeFocusDockHover(std::function<void(std::optional<std::string>)> handler) const {
    return announcements_->observe(
        focusDockHoverNotification, [handler = std::move(handler)](const std::string&, const std::string& object) {
            std::optional<std::string> target;
            if (object == "mini" || object == "studio") {
                target = object;
            }
            platform::mainloop::schedule(std::chrono::milliseconds(0), [handler, target] { handler(target); });
        });
}

std::optional<std::string> ZorvSuiteTelemetryBus::detectDockDropTarget(const ZorvRect& draggedFrame,
                                                                       const std::optional<ZorvRect>& miniTarget,
                                                                       const std::optional<ZorvRect>& studioTarget) {
    if (miniTarget && docksInto(draggedFrame, *miniTarget)) {
        return "mini";
    }
    if (studioTarget && docksInto(draggedFrame, *studioTarget)) {
        return "studio";
    }
    return std::nullopt;
}

bool ZorvSuiteTelemetryBus::isPIDAlive(std::int32_t pid) {
    return isSuiteProcessAlive(pid);
}

} // namespace zorv
