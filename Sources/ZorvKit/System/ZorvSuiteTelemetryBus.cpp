/*
 * Shares live status records and activity tiles between apps through small JSON files, and merges
 * the memory record with kernel figures into one summary. Publishing encodes a record, replaces
 * its file through ZorvLiveFileTexts and may then post an announcement, which carries no data:
 * observers read the files again. Reading goes through readStatus, which turns a missing,
 * undecodable or stale file into an empty result. The summary prefers a fresh memory record and
 * otherwise combines kernel figures with a scan for mounted sparse disks. The remaining code
 * relays dock hover messages and decides where a dragged panel would dock.
 */
#include "ZorvKit/System/ZorvSuiteTelemetryBus.hpp"

#include "ZorvKit/System/ZorvLiveStatusFreshness.hpp"
#include "ZorvKit/System/ZorvSuiteCommandBus.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/MainLoop.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/RewrittenFile.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <set>

namespace zorv {
namespace {

// Publishing, listing and clearing tiles all use this folder below the base directory, which keeps
// tiles apart from the status files in the root.
constexpr const char* tilesFolderName = "LiveTiles";

// The apps with a live-status file of their own.
constexpr ZorvSuiteApp publishingApps[]{ZorvSuiteApp::zorvRAM,   ZorvSuiteApp::zorvPulse, ZorvSuiteApp::zorvKill,
                                        ZorvSuiteApp::zorvMixer, ZorvSuiteApp::zorvMusic, ZorvSuiteApp::zorvFocus,
                                        ZorvSuiteApp::zorvTask};

// Writer, readers and clearStatus all take the name from here, so they cannot disagree about where
// a record lives. A stem "x" gives "x-live.json" for the status and "x.json" for the tile.
std::string statusFileName(ZorvSuiteApp app) {
    return suiteStem(app) + "-live.json";
}

std::string tileFileName(ZorvSuiteApp app) {
    return suiteStem(app) + ".json";
}

} // namespace

// The text each live file was last given by this bus, and the mode it got. Live files are written again
// at every refresh: the same text is not written twice, a new one is not forced to the disk (the rename
// alone keeps readers from ever seeing half a file), and a file this bus wrote keeps the mode it gave it
// without the old file being looked at again.
struct ZorvLiveFileTexts {
    struct Written {
        std::string text;
        unsigned mode = 0;
    };

    // Replaces the file `name` in `folder`, or in its folder `subfolder` when one is named (each made
    // private first when need be), with `text`, unless this bus last wrote exactly that text there;
    // failures leave the old file (and write it again next time). False when the text is not there.
    bool write(const std::filesystem::path& folder, const std::string& subfolder, const std::string& name,
               const std::string& text) {
        // An empty subfolder adds nothing but a separator, so the key is then simply folder/name.
        // The full path is the key, which keeps a tile and a status of the same app apart.
        const auto file = folder / subfolder / name;
        // Held across the disk write too: otherwise two threads could replace the file in one
        // order and record their texts in the other, and a later call would skip a write that is
        // needed.
        std::lock_guard guard(lock);
        auto found = texts.find(file);
        if (found != texts.end() && found->second.text == text) {
            return true;
        }
        // The first write of a path in this process has no known mode and passes none; later
        // writes hand back the mode that the previous one reported.
        const auto knownMode = found != texts.end() ? std::optional(found->second.mode) : std::nullopt;
        constexpr auto unsynced = platform::files::Durability::unsynced;
        const auto written =
            subfolder.empty()
                ? platform::files::rewriteInPrivateFolder(folder, name, text, knownMode, unsynced)
                : platform::files::rewriteInPrivateSubfolder(folder, subfolder, name, text, knownMode, unsynced);
        if (written.error) {
            // Forgetting the entry makes the next call write even if its text equals the last one
            // that succeeded, and drops the remembered mode as well.
            texts.erase(file);
            return false;
        }
        texts.insert_or_assign(file, Written{text, written.mode});
        return true;
    }

    std::mutex lock; // guards texts, and each write with it so the text kept is the file's
    std::map<std::filesystem::path, Written> texts;
};

namespace {

// Writes a live-status record into the root and, when asked, announces it (written or not).
template <class Record>
void publishStatus(ZorvLiveFileTexts& written, const std::filesystem::path& root,
                   platform::Announcements& announcements, ZorvSuiteApp app, const Record& record, bool notifyPeers) {
    // A record that cannot be encoded leaves the file as it was.
    if (auto text = record.encoded()) {
        written.write(root, {}, statusFileName(app), *text);
    }
    if (notifyPeers) {
        announcements.post(ZorvSuiteTelemetryBus::telemetryUpdatedNotification);
    }
}

// The one reader of live records, statuses and tiles alike: the record in `file` when the file is a
// regular file of this user's, opened without following a symbolic link, `decode` accepts its text
// and the record is fresh at `now` for `maxAgeSeconds`; none otherwise.
template <class Status>
std::optional<Status> readStatus(const std::filesystem::path& file, Date now, double maxAgeSeconds,
                                 std::optional<Status> (*decode)(std::string_view) = &Status::decode) {
    // The three checks run from file to text to record, and callers get the same empty result
    // whichever fails. They therefore cannot tell an app that never published from one whose
    // record has grown too old.
    auto text = platform::files::readOwnedRegularFile(file);
    if (!text) {
        return std::nullopt;
    }
    auto status = decode(*text);
    if (!status || !status->isFresh(now, maxAgeSeconds)) {
        return std::nullopt;
    }
    return status;
}

// Passes the dragged frame to `target` when the target holds its centre or at least 22 % of it.
bool docksInto(const ZorvRect& dragged, const ZorvRect& target) {
    auto width = [](const ZorvRect& rect) { return rect.maxX() - rect.minX(); };
    auto height = [](const ZorvRect& rect) { return rect.maxY() - rect.minY(); };
    // Written as a negated "all greater than 1" so that a NaN size is refused as well, since
    // comparisons with NaN are false. It also keeps the division below away from zero.
    if (!(width(dragged) > 1 && height(dragged) > 1 && width(target) > 1 && height(target) > 1)) {
        return false;
    }
    // Needed besides the area test for frames much larger than the target. A 400 by 400 frame
    // centred on a 100 by 100 target overlaps by only 10000 / 160000, about 6 %, yet docks because
    // its centre is inside.
    if (target.contains(dragged.midX(), dragged.midY())) {
        return true;
    }
    auto overlap = dragged.intersection(target);
    if (!overlap || overlap->isEmpty()) {
        return false;
    }
    // The share is of the dragged frame's area, not the target's. For a 200 by 100 frame, an
    // overlap of 50 by 100 gives 0.25 and docks, while 40 by 100 gives 0.20 and does not.
    const double share = (width(*overlap) * height(*overlap)) / (width(dragged) * height(dragged));
    return share >= 0.22;
}

} // namespace

// Fills in each memory source the caller left unset, so the other methods dereference the members
// of memory_ without checking them. Passing some sources and leaving the rest empty is therefore
// fine. The text store sits behind a shared pointer, which lets the const publish methods update
// it.
ZorvSuiteTelemetryBus::ZorvSuiteTelemetryBus(std::optional<std::filesystem::path> baseDirectory,
                                             platform::Announcements& announcements, MemorySources memorySources)
    : baseDirectory_(baseDirectory.value_or(ZorvSuiteCommandBus::defaultTelemetryRoot())),
      announcements_(&announcements), memory_(std::move(memorySources)),
      written_(std::make_shared<ZorvLiveFileTexts>()) {
    if (!memory_.kernelMemory) {
        memory_.kernelMemory = platform::KernelMemory::system();
    }
    if (!memory_.volumes) {
        memory_.volumes = platform::Volumes::system();
    }
    if (!memory_.cachesFolder) {
        memory_.cachesFolder = platform::paths::caches();
    }
    if (!memory_.applicationSupportFolder) {
        memory_.applicationSupportFolder = platform::paths::applicationSupport();
    }
    if (!memory_.volumeMountRoots) {
        memory_.volumeMountRoots = defaultVolumeMountRoots();
    }
}

// The order counts, because the disk scan takes the first root where a volume is mounted. For an
// account "sam" the list is /run/media/sam, /media/sam, /media; without an account name only
// /media remains.
std::vector<std::filesystem::path> ZorvSuiteTelemetryBus::defaultVolumeMountRoots() {
    std::vector<std::filesystem::path> roots;
    if (auto account = platform::host::accountName(platform::host::ownUserID())) {
        roots.push_back(std::filesystem::path("/run/media") / *account);
        roots.push_back(std::filesystem::path("/media") / *account);
    }
    roots.push_back("/media");
    return roots;
}

// Created on first use with the constructor's default arguments, and the same object for all
// callers afterwards.
ZorvSuiteTelemetryBus& ZorvSuiteTelemetryBus::shared() {
    static ZorvSuiteTelemetryBus bus;
    return bus;
}

void ZorvSuiteTelemetryBus::publishRAMStatus(const ZorvRAMLiveStatus& status, bool notifyPeers) const {
    publishStatus(*written_, baseDirectory_, *announcements_, ZorvSuiteApp::zorvRAM, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishMixerStatus(const ZorvMixerLiveStatus& status, bool notifyPeers) const {
    publishStatus(*written_, baseDirectory_, *announcements_, ZorvSuiteApp::zorvMixer, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishMusicStatus(const ZorvMusicLiveStatus& status, bool notifyPeers) const {
    publishStatus(*written_, baseDirectory_, *announcements_, ZorvSuiteApp::zorvMusic, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishFocusStatus(const ZorvFocusLiveStatus& status, bool notifyPeers) const {
    publishStatus(*written_, baseDirectory_, *announcements_, ZorvSuiteApp::zorvFocus, status, notifyPeers);
}

void ZorvSuiteTelemetryBus::publishTaskStatus(const ZorvTaskLiveStatus& status, bool notifyPeers) const {
    publishStatus(*written_, baseDirectory_, *announcements_, ZorvSuiteApp::zorvTask, status, notifyPeers);
}

// Takes no notify flag and passes false: this record is never announced, so readers find it only
// when they next read the file. publishKillStatus does the same.
void ZorvSuiteTelemetryBus::publishPulseStatus(const ZorvPulseLiveStatus& status) const {
    publishStatus(*written_, baseDirectory_, *announcements_, ZorvSuiteApp::zorvPulse, status, false);
}

void ZorvSuiteTelemetryBus::publishKillStatus(const ZorvKillLiveStatus& status) const {
    publishStatus(*written_, baseDirectory_, *announcements_, ZorvSuiteApp::zorvKill, status, false);
}

// Stricter than publishStatus: a tile that cannot be encoded or written is not announced. An
// unchanged tile counts as written, so it is still announced although the disk is not touched.
void ZorvSuiteTelemetryBus::publishLiveTile(const ZorvLiveActivityTile& tile, bool notifyPeers) const {
    auto text = tile.encoded();
    if (!text) {
        return;
    }
    if (!written_->write(baseDirectory_, tilesFolderName, tileFileName(tile.app), *text)) {
        return;
    }
    if (notifyPeers) {
        announcements_->post(telemetryUpdatedNotification);
    }
}

// The caller supplies both the current time and the age limit, so one record can be fresh for one
// caller and stale for another. The other status readers below work alike and differ only in
// record type and file.
std::optional<ZorvRAMLiveStatus> ZorvSuiteTelemetryBus::readRAMStatus(Date now, double maxAgeSeconds) const {
    return readStatus<ZorvRAMLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvRAM), now, maxAgeSeconds);
}

std::optional<ZorvPulseLiveStatus> ZorvSuiteTelemetryBus::readPulseStatus(Date now, double maxAgeSeconds) const {
    return readStatus<ZorvPulseLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvPulse), now,
                                           maxAgeSeconds);
}

std::optional<ZorvKillLiveStatus> ZorvSuiteTelemetryBus::readKillStatus(Date now, double maxAgeSeconds) const {
    return readStatus<ZorvKillLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvKill), now, maxAgeSeconds);
}

std::optional<ZorvMixerLiveStatus> ZorvSuiteTelemetryBus::readMixerStatus(Date now, double maxAgeSeconds) const {
    return readStatus<ZorvMixerLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvMixer), now,
                                           maxAgeSeconds);
}

std::optional<ZorvMusicLiveStatus> ZorvSuiteTelemetryBus::readMusicStatus(Date now, double maxAgeSeconds) const {
    return readStatus<ZorvMusicLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvMusic), now,
                                           maxAgeSeconds);
}

std::optional<ZorvFocusLiveStatus> ZorvSuiteTelemetryBus::readFocusStatus(Date now, double maxAgeSeconds) const {
    return readStatus<ZorvFocusLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvFocus), now,
                                           maxAgeSeconds);
}

std::optional<ZorvTaskLiveStatus> ZorvSuiteTelemetryBus::readTaskStatus(Date now, double maxAgeSeconds) const {
    return readStatus<ZorvTaskLiveStatus>(baseDirectory_ / statusFileName(ZorvSuiteApp::zorvTask), now, maxAgeSeconds);
}

std::vector<ZorvLiveActivityTile> ZorvSuiteTelemetryBus::readLiveTiles(Date now, double maxAgeSeconds) const {
    std::error_code error;
    // The error code form reports a folder that cannot be opened without throwing, so before any
    // tile was published the answer is just an empty list.
    std::filesystem::directory_iterator listing(baseDirectory_ / tilesFolderName, error);
    if (error) {
        return {};
    }
    // The folder's own order differs between file systems; file-name order keeps ties stable.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : listing) {
        // Hidden files are passed over, and the extension is compared in lower case, so "a.JSON"
        // is read as well as "a.json".
        const auto name = entry.path().filename().string();
        if (name.starts_with(".") || text::lowercased(entry.path().extension().string()) != ".json") {
            continue;
        }
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<ZorvLiveActivityTile> tiles;
    for (const auto& file : files) {
        // Each file is judged alone: a stale or damaged tile drops out without hiding the others.
        if (auto tile = readStatus<ZorvLiveActivityTile>(file, now, maxAgeSeconds)) {
            tiles.push_back(std::move(*tile));
        }
    }
    // Highest priority first, then newest. Tiles given as priority/time 5/10, 5/20 and 9/1 come
    // out as 9/1, 5/20, 5/10; full ties keep file-name order, which is why the sort must be
    // stable.
    std::stable_sort(tiles.begin(), tiles.end(), [](const ZorvLiveActivityTile& a, const ZorvLiveActivityTile& b) {
        if (a.priority != b.priority) {
            return a.priority > b.priority;
        }
        return a.timestamp > b.timestamp;
    });
    return tiles;
}

// Finds bundles in the pool folders and counts those whose name matches a mounted volume under one
// of the mount roots. A bundle that exists but is not mounted adds nothing to the totals.
ZorvSuiteTelemetryBus::SparseDisks ZorvSuiteTelemetryBus::detectMountedZorvRAMSparseDisks() const {
    std::vector<std::filesystem::path> poolFolders{*memory_.cachesFolder / "ZorvRAM" / "Pools"};
    // The settings file is optional: if it is missing, is not a JSON object or has no text under
    // this key, only the standard pool folder is searched.
    if (auto config = platform::files::read(*memory_.applicationSupportFolder / "ZorvRAM" / "config.json")) {
        auto document = json::parse(*config);
        if (document && document->is_object()) {
            auto custom = document->find("customPoolDirectory");
            if (custom != document->end() && custom->is_string()) {
                auto folder = text::trimmed(custom->get<std::string>());
                if (!folder.empty()) {
                    poolFolders.emplace_back(folder); // taken as written: no "~" expansion
                }
            }
        }
    }

    SparseDisks disks;
    // Shared by all pool folders, because the mount point is derived from the name alone: two
    // bundles of one name would lead to the same volume and count its space twice.
    std::set<std::string> seen;
    for (const auto& folder : poolFolders) {
        std::error_code error;
        std::filesystem::directory_iterator listing(folder, error);
        // A pool folder that cannot be opened is skipped, and the scan goes on with the next one.
        if (error) {
            continue;
        }
        std::vector<std::filesystem::path> entries;
        for (const auto& entry : listing) {
            if (!entry.path().filename().string().starts_with(".")) {
                entries.push_back(entry.path());
            }
        }
        // Makes the order of the reported names independent of how the file system lists the
        // folder.
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries) {
            if (text::lowercased(entry.extension().string()) != ".sparsebundle") {
                continue;
            }
            // The name without its extension doubles as the volume name: "Work.sparsebundle" is
            // looked for as Work under each mount root.
            const auto name = entry.stem().string();
            if (!seen.insert(name).second) {
                continue; // a bundle of the same name was met already, counted or not
            }
            std::optional<std::filesystem::path> volume;
            for (const auto& root : *memory_.volumeMountRoots) {
                if (memory_.volumes->isMountPoint(root / name)) {
                    volume = root / name;
                    break;
                }
            }
            if (!volume) {
                continue;
            }
            auto capacity = memory_.volumes->capacity(*volume);
            // Count, totals and names are changed only after this check, so they always describe
            // the same set of disks.
            if (!capacity || capacity->totalBytes <= 0) {
                continue;
            }
            disks.count += 1;
            disks.totalCapacityBytes = saturatingAdd(disks.totalCapacityBytes, capacity->totalBytes);
            // Used space is total minus available, never below zero: 100 total and 30 available
            // give 70, while 100 and 120 would give -20 and count as 0. Sums go through
            // saturatingAdd, as adding many large volumes could overflow.
            disks.usedBytes = saturatingAdd(disks.usedBytes,
                                            std::max<std::int64_t>(capacity->totalBytes - capacity->availableBytes, 0));
            disks.names.push_back(name);
        }
    }
    return disks;
}

// Reads the memory record itself, using the summary's own age limit, and passes the result on,
// empty or not.
ZorvVirtualMemorySummary ZorvSuiteTelemetryBus::readVirtualMemorySummary(Date now) const {
    return readVirtualMemorySummary(now, readRAMStatus(now, summaryMaxAgeSeconds));
}

// For callers that already hold a record. Its age is not checked again here, and an empty one
// selects the kernel-only summary.
ZorvVirtualMemorySummary
ZorvSuiteTelemetryBus::readVirtualMemorySummary(Date, const std::optional<ZorvRAMLiveStatus>& ramStatus) const {
    return summarize(memory_.kernelMemory->read(), ramStatus);
}

// As above, but the kernel reader is also given memory figures that the caller already has.
ZorvVirtualMemorySummary
ZorvSuiteTelemetryBus::readVirtualMemorySummary(Date, const std::optional<ZorvRAMLiveStatus>& ramStatus,
                                                const platform::host::MemoryFigures& memory) const {
    return summarize(memory_.kernelMemory->read(memory), ramStatus);
}

// Builds the summary from one of two sources. With a record, its details are copied and the kernel
// fills gaps; without one, the kernel supplies the memory figures and the disk scan the sparse
// disks.
ZorvVirtualMemorySummary ZorvSuiteTelemetryBus::summarize(const platform::KernelMemoryFigures& kernel,
                                                          const std::optional<ZorvRAMLiveStatus>& ramStatus) const {
    ZorvVirtualMemorySummary summary;
    if (const auto& ram = ramStatus) {
        // Zero or less in the record means it has no figure, and the kernel's is used. A record
        // with total 16 and used 0 beside kernel values 16 and 9 gives 16 and 9.
        summary.physicalTotalBytes = ram->physicalTotalBytes > 0 ? ram->physicalTotalBytes : kernel.physicalTotal;
        summary.physicalUsedBytes = ram->physicalUsedBytes > 0 ? ram->physicalUsedBytes : kernel.physicalUsed;
        summary.compressedBytes = ram->compressedBytes > 0 ? ram->compressedBytes : kernel.compressed;
        // Swap takes the larger figure of the two sources, total and used each on their own, so
        // the pair may come from different sources.
        summary.swapTotalBytes = std::max(ram->swapTotalBytes, kernel.swapTotal);
        summary.swapUsedBytes = std::max(ram->swapUsedBytes, kernel.swapUsed);
        summary.swapFileCount = ram->swapFileCount;
        summary.swapEncrypted = ram->swapEncrypted;
        summary.pressureLevel = ram->pressureLevel;
        // Inferred from having a record at all; no process is looked up.
        summary.isZorvRAMRunning = true;
        summary.activeDiskPoolCount = ram->activeDiskPoolCount;
        summary.diskPoolVirtualBytes = ram->diskPoolVirtualBytes;
        summary.diskPoolActualDiskBytes = ram->diskPoolActualDiskBytes;
        summary.diskPoolNames = ram->diskPoolNames;
        summary.mountedSparseDiskCount = ram->mountedSparseDiskCount;
        summary.sparseDiskVirtualBytes = ram->sparseDiskVirtualBytes;
        summary.sparseDiskActualBytes = ram->sparseDiskActualBytes;
        summary.sparseDiskNames = ram->sparseDiskNames;
        summary.mountedRAMDiskCount = ram->mountedRAMDiskCount;
        summary.ramDiskTotalBytes = ram->ramDiskTotalBytes;
        summary.ramDiskNames = ram->ramDiskNames;
        summary.frozenAppCount = ram->frozenAppCount;
        summary.frozenPIDs = ram->frozenPIDs;
        summary.reclaimedFromFrozenBytes = ram->reclaimedFromFrozenBytes;
        // Leaves before the folder scan below, since the record already brought the sparse disk
        // figures.
        return summary;
    }
    // Fields not set on this path, such as disk pools, RAM disks and frozen apps, keep the
    // defaults of ZorvVirtualMemorySummary.
    summary.physicalTotalBytes = kernel.physicalTotal;
    summary.physicalUsedBytes = kernel.physicalUsed;
    summary.compressedBytes = kernel.compressed;
    summary.swapTotalBytes = kernel.swapTotal;
    summary.swapUsedBytes = kernel.swapUsed;
    summary.swapEncrypted = kernel.swapEncrypted;
    summary.pressureLevel = kernel.pressureLevel;
    const auto sparse = detectMountedZorvRAMSparseDisks();
    summary.mountedSparseDiskCount = sparse.count;
    summary.sparseDiskVirtualBytes = sparse.totalCapacityBytes;
    summary.sparseDiskActualBytes = sparse.usedBytes;
    summary.sparseDiskNames = sparse.names;
    return summary;
}

// Does nothing for an app outside publishingApps, so an app that gains a status file must be added
// to that list before it can be cleared here.
void ZorvSuiteTelemetryBus::clearStatus(ZorvSuiteApp app) const {
    if (std::find(std::begin(publishingApps), std::end(publishingApps), app) == std::end(publishingApps)) {
        return;
    }
    // Removing a file that does not exist is no error, and other failures are dropped, so the
    // caller learns nothing of them.
    std::error_code ignored;
    std::filesystem::remove(baseDirectory_ / statusFileName(app), ignored);
}

// Unlike clearStatus this has no list to pass, because publishLiveTile accepts a tile from
// whichever app it names.
void ZorvSuiteTelemetryBus::clearLiveTile(ZorvSuiteApp app) const {
    std::error_code ignored;
    std::filesystem::remove(baseDirectory_ / tilesFolderName / tileFileName(app), ignored);
}

// The handler is not run inside the announcement callback but queued on the main loop with no
// delay. The caller owns the returned observation.
std::unique_ptr<ZorvSuiteTelemetryBus::Observation>
ZorvSuiteTelemetryBus::observeTelemetryUpdates(std::function<void()> handler) const {
    return announcements_->observe(telemetryUpdatedNotification,
                                   [handler = std::move(handler)](const std::string&, const std::string&) {
                                       platform::mainloop::schedule(std::chrono::milliseconds(0), handler);
                                   });
}

// An announcement carries plain text, so the absence of a target travels as the word "none".
void ZorvSuiteTelemetryBus::postFocusDockHoverTarget(const std::optional<std::string>& target) const {
    announcements_->post(focusDockHoverNotification, target.value_or("none"));
}

std::unique_ptr<ZorvSuiteTelemetryBus::Observation>
ZorvSuiteTelemetryBus::observeFocusDockHover(std::function<void(std::optional<std::string>)> handler) const {
    return announcements_->observe(
        focusDockHoverNotification, [handler = std::move(handler)](const std::string&, const std::string& object) {
            std::optional<std::string> target;
            // Only the two known names count as targets; "none" and unknown texts both reach the
            // handler as an empty value.
            if (object == "mini" || object == "studio") {
                target = object;
            }
            // The target is captured by value because the handler runs later, when the
            // announcement's text may be gone.
            platform::mainloop::schedule(std::chrono::milliseconds(0), [handler, target] { handler(target); });
        });
}

std::optional<std::string> ZorvSuiteTelemetryBus::detectDockDropTarget(const ZorvRect& draggedFrame,
                                                                       const std::optional<ZorvRect>& miniTarget,
                                                                       const std::optional<ZorvRect>& studioTarget) {
    // The mini target is tested first and wins when the frame would dock into both; a target that
    // is not given is skipped.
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
