#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/ProcessTreeIndex.hpp"
#include "ZorvKillCore/Services/ScriptedProcessName.hpp"

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/Utilities/ZorvSaturatingMath.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/CriticalProcesses.hpp"
#include "ZorvPlatform/Host.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/MemoryPages.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace zorv {
namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// --- Process-table text -------------------------------------------------------------------------

// The byte length of the white-space character at `at` (0 when there is none); `lineBreak` tells
// whether it ends a line.
size_t whiteSpaceAt(std::string_view text, size_t at, bool* lineBreak = nullptr) {
    auto byte = [&](size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0u;
    };
    auto result = [&](size_t length, bool breaksLine) {
        if (lineBreak != nullptr) {
            *lineBreak = breaksLine;
        }
        return length;
    };
    unsigned char c = byte(0);
    switch (c) {
    case ' ':
    case '\t':
        return result(1, false);
    case '\n':
    case '\v':
    case '\f':
    case '\r':
        return result(1, true);
    case 0xC2:
        if (byte(1) == 0x85) {
            return result(2, true); // next line
        }
        return byte(1) == 0xA0 ? result(2, false) : 0; // no-break space
    case 0xE1:
        return byte(1) == 0x9A && byte(2) == 0x80 ? result(3, false) : 0; // ogham space mark
    case 0xE2:
        if (byte(1) == 0x80) {
            unsigned char last = byte(2);
            if (last >= 0x80 && last <= 0x8A) {
                return result(3, false); // en quad ... hair space
            }
            if (last == 0xA8 || last == 0xA9) {
                return result(3, true); // line and paragraph separators
            }
            return last == 0xAF ? result(3, false) : 0; // narrow no-break space
        }
        return byte(1) == 0x81 && byte(2) == 0x9F ? result(3, false) : 0; // medium mathematical space
    case 0xE3:
        return byte(1) == 0x80 && byte(2) == 0x80 ? result(3, false) : 0; // ideographic space
    default:
        return 0;
    }
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t at = 0;
    while (at < text.size()) {
        bool lineBreak = false;
        size_t length = whiteSpaceAt(text, at, &lineBreak);
        if (length > 0 && lineBreak) {
            lines.push_back(text.substr(start, at - start));
            at += length;
            start = at;
        } else {
            at += std::max<size_t>(length, 1);
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string_view trimmedHorizontally(std::string_view line) {
    size_t start = 0;
    while (start < line.size()) {
        size_t length = whiteSpaceAt(line, start);
        if (length == 0) {
            break;
        }
        start += length;
    }
    line.remove_prefix(start);
    // Trailing white space: walk forward, remembering where the last run of it began.
    size_t end = line.size();
    size_t at = 0;
    size_t runStart = std::string_view::npos;
    while (at < line.size()) {
        size_t length = whiteSpaceAt(line, at);
        if (length > 0) {
            if (runStart == std::string_view::npos) {
                runStart = at;
            }
            at += length;
        } else {
            runStart = std::string_view::npos;
            ++at;
        }
    }
    if (runStart != std::string_view::npos) {
        end = runStart;
    }
    return line.substr(0, end);
}

template <typename Integer> std::optional<Integer> readInteger(std::string_view text) {
    if (text.size() > 1 && text.front() == '+') {
        text.remove_prefix(1);
    }
    Integer value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> readDouble(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    std::string_view view = text;
    if (view.size() > 1 && view.front() == '+') {
        view.remove_prefix(1);
    }
    double value = 0;
    auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (view.empty() || error != std::errc{} || end != view.data() + view.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<ParsedPSRow> parsePSLine(std::string_view rawLine) {
    std::string_view line = trimmedHorizontally(rawLine);
    if (line.empty()) {
        return std::nullopt;
    }
    std::string_view fields[8];
    size_t at = 0;
    for (int index = 0; index < 8; ++index) {
        while (at < line.size()) {
            size_t length = whiteSpaceAt(line, at);
            if (length == 0) {
                break;
            }
            at += length;
        }
        if (at >= line.size()) {
            return std::nullopt;
        }
        size_t start = at;
        while (at < line.size() && whiteSpaceAt(line, at) == 0) {
            ++at;
        }
        fields[index] = line.substr(start, at - start);
    }
    while (at < line.size()) {
        size_t length = whiteSpaceAt(line, at);
        if (length == 0) {
            break;
        }
        at += length;
    }

    auto pid = readInteger<std::int32_t>(fields[0]);
    auto ppid = readInteger<std::int32_t>(fields[1]);
    auto pgid = readInteger<std::int32_t>(fields[2]);
    auto uid = readInteger<std::uint32_t>(fields[3]);
    if (!pid || !ppid || !pgid || !uid) {
        return std::nullopt;
    }
    ParsedPSRow row;
    row.pid = *pid;
    row.ppid = *ppid;
    row.pgid = *pgid;
    row.uid = *uid;
    row.state = std::string(fields[4]);
    row.cpuPercent = readDouble(std::string(fields[5])).value_or(0);
    row.rssBytes =
        inputtext::kibibytesToBytes(std::max<std::int64_t>(readInteger<std::int64_t>(fields[6]).value_or(0), 0));
    row.elapsedText = std::string(fields[7]);
    row.commandPath = std::string(line.substr(at));
    return row;
}

// --- One snapshot ---------------------------------------------------------------------------------

struct RunningAppMeta {
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> bundlePath;
    ProcessKind kind = ProcessKind::backgroundDaemon;
};

std::optional<std::string> repaired(const std::optional<std::string>& text) {
    return text ? std::optional<std::string>(text::repairUtf8(*text)) : std::nullopt;
}

ProcessKind kindFor(platform::ActivationPolicy policy) {
    switch (policy) {
    case platform::ActivationPolicy::regular:
        return ProcessKind::regularApp;
    case platform::ActivationPolicy::accessory:
        return ProcessKind::menuBarAgent;
    case platform::ActivationPolicy::prohibited:
        break;
    }
    return ProcessKind::backgroundDaemon;
}

// The file name of an executable path. The table's command text on Linux is the kernel's task name,
// not a path, and may itself hold "/" ("kworker/0:1"): such a text is the name as a whole.
std::string fileNameOf(std::string_view path) {
    if (!path.starts_with('/')) {
        return std::string(path);
    }
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::int64_t heldToInt64(std::uint64_t value) {
    return value > static_cast<std::uint64_t>(int64Max) ? int64Max : static_cast<std::int64_t>(value);
}

// The interface language, as the caller gave it, or else looked up at the first need and kept for the
// rest of one pass: each look-up reads the settings (and, for the administrator, checks the settings
// folder's every step).
class PassLanguage {
public:
    explicit PassLanguage(std::optional<ZorvLanguage> given = std::nullopt) : language_(given) {}

    ZorvLanguage operator()() {
        if (!language_) {
            language_ = ZorvLanguage::current();
        }
        return *language_;
    }

private:
    std::optional<ZorvLanguage> language_;
};

std::unordered_map<std::int32_t, RunningAppMeta> runningApps(platform::Workspace& workspace, PassLanguage& language) {
    std::unordered_map<std::int32_t, RunningAppMeta> apps;
    for (const auto& app : workspace.runningApplications([&] { return std::string(language().code()); })) {
        apps[app.pid] = RunningAppMeta{repaired(app.localizedName), repaired(app.bundleIdentifier),
                                       repaired(app.bundlePath), kindFor(app.activationPolicy)};
    }
    return apps;
}

// Whether the desktop entry matched to a window is the interpreter's own (python3.11.desktop), which
// says nothing of the script it runs.
bool isInterpretersEntry(const RunningAppMeta& app) {
    if (!app.bundleIdentifier) {
        return true; // no entry at all: the name is only the window's class
    }
    std::string_view id = *app.bundleIdentifier;
    if (id.ends_with(".desktop")) {
        id.remove_suffix(std::string_view(".desktop").size());
    }
    return ScriptedProcessName::isInterpreter(id);
}

// `ProcessSnapshotService::shownProcessName` as a view into one of the two names, so naming a process
// copies the name once, into the entry.
std::string_view shownNameOf(std::string_view taskName, std::string_view executableFileName);

// Gives `entry` (which has its pid) its executable path, task name, shown name and app details, from
// the table's command text and the executable the system reports; returns the executable's file name.
// An interpreter's script is read once for as long as its process keeps its identity.
std::string nameEntry(ProcessEntry& entry, const std::string& commandPath, const std::optional<std::string>& path,
                      const std::unordered_map<std::int32_t, RunningAppMeta>& apps, platform::ProcessSource& source,
                      InterpreterScripts& scripts) {
    entry.executableKnown = path && !path->empty();
    if (entry.executableKnown) {
        entry.executablePath.assign(*path);
        text::repairUtf8InPlace(entry.executablePath);
    } else {
        entry.executablePath.assign(commandPath);
    }
    std::string fileName = fileNameOf(entry.executablePath);
    entry.taskName = commandPath;
    const std::string_view shownName = shownNameOf(commandPath, fileName);
    const auto script = scripts.scriptOf(source, entry.pid, entry.startTime, entry.executablePath, fileName);
    entry.scriptPath = script ? std::optional(script->path) : std::nullopt;
    auto app = apps.find(entry.pid);
    const bool appNamesIt = app != apps.end() && !(script && isInterpretersEntry(app->second));
    if (appNamesIt && app->second.localizedName && !app->second.localizedName->empty()) {
        entry.name = *app->second.localizedName;
    } else if (script) {
        entry.name = script->name;
    } else if (!shownName.empty()) {
        entry.name.assign(shownName);
    } else {
        entry.name = "PID " + std::to_string(entry.pid);
    }
    if (app != apps.end()) {
        entry.kind = app->second.kind;
        if (appNamesIt) {
            entry.bundleIdentifier = app->second.bundleIdentifier;
            entry.bundlePath = app->second.bundlePath;
        }
    }
    return fileName;
}

// An entry holding what the process table says of its process (identity, state letters, CPU share,
// elapsed and start time), taken out of the row; naming (`nameEntry`) and the figures (`takeFigures`)
// come after. It is made in its place at the end of `entries`: an entry moved there costs as much again.
ProcessEntry& appendEntryFromRow(std::vector<ProcessEntry>& entries, platform::ProcessTableRow& row) {
    ProcessEntry& entry = entries.emplace_back();
    entry.pid = row.pid;
    entry.ppid = row.ppid;
    entry.pgid = row.pgid;
    entry.uid = row.uid;
    entry.bsdState = std::move(row.state);
    entry.cpuPercent = row.cpuPercent;
    entry.elapsedText = std::move(row.elapsedText);
    entry.startTime = row.startTime;
    return entry;
}

// The figures the per-process reads give an entry: memory (the footprint, else the resident size read
// now, else the table's), CPU time, the disk counters when they were read, wake-ups and threads.
void takeFigures(ProcessEntry& entry, std::int64_t tableResidentBytes,
                 const std::optional<platform::ProcessTaskInfo>& task,
                 const std::optional<platform::ProcessResourceUsage>& usage, bool withDiskCounters) {
    if (usage && usage->footprintBytes != 0) {
        entry.memoryBytes = usage->footprintBytes;
    } else if (task) {
        entry.memoryBytes = task->residentBytes;
    } else {
        entry.memoryBytes = tableResidentBytes;
    }
    entry.memoryBytes = std::max<std::int64_t>(entry.memoryBytes, 0);
    if (usage) {
        entry.cumulativeCPUSeconds = usage->userSeconds + usage->systemSeconds;
        entry.diskReadBytes = withDiskCounters ? heldToInt64(usage->diskReadBytes) : 0;
        entry.diskWriteBytes = withDiskCounters ? heldToInt64(usage->diskWriteBytes) : 0;
        entry.energyWakeups = usage->wakeups;
    } else if (task) {
        entry.cumulativeCPUSeconds = task->userSeconds + task->systemSeconds;
    }
    entry.threadCount = task ? std::max<std::int64_t>(task->threadCount, 1) : 1;
}

// Whether the process is critical, from what the kernel says of it (see `platform::isCriticalProcess`);
// process ids 0 and 1 always are. Where the names leave it a candidate, the file it runs is read
// afresh: the path a listing read is the process's mount namespace's word, and a process whose first
// thread has ended shows none although its other threads run a program.
bool isCritical(const ProcessEntry& entry, const std::optional<std::string>& path, std::optional<std::uint32_t> owner,
                std::uint32_t viewer, platform::ProcessSource& source) {
    if (entry.pid == 0 || entry.pid == 1) {
        return true;
    }
    if (!platform::mayBeCriticalProcess(entry.taskName, path ? std::string_view(*path) : std::string_view())) {
        return false;
    }
    const auto executable = source.checkedExecutable(entry.pid);
    return platform::isCriticalProcess({entry.taskName, executable ? std::string_view(executable->path) : "", owner,
                                        viewer, executable && executable->isFileAtPath,
                                        !executable || executable->runsOnlySystemCode});
}

// The machine's memory into the snapshot, the used part held within the total.
void takeMemory(ProcessSnapshot& snapshot, const platform::host::MemoryFigures& memory) {
    snapshot.totalMemoryBytes = memory.totalBytes;
    snapshot.usedMemoryBytes = std::clamp<std::int64_t>(memory.usedBytes.value_or(0), 0, memory.totalBytes);
}

struct Totals {
    double cpu = 0;
    std::int64_t memory = 0;
    std::int64_t descendants = 0;
};

} // namespace

ProcessSnapshotService::ProcessSnapshotService(std::shared_ptr<UnresponsiveDetectorService> detector,
                                               std::shared_ptr<platform::ProcessSource> processes,
                                               std::shared_ptr<platform::Workspace> workspace,
                                               std::chrono::milliseconds progressGap)
    : detector_(detector ? std::move(detector) : std::make_shared<UnresponsiveDetectorService>()),
      processes_(processes ? std::move(processes) : platform::makeProcessSource()),
      workspace_(workspace ? std::move(workspace) : platform::makeWorkspace()), progressGap_(progressGap) {}

std::string ProcessSnapshotService::shownProcessName(const std::string& taskName,
                                                     const std::string& executableFileName) {
    return std::string(shownNameOf(taskName, executableFileName));
}

namespace {

std::string_view shownNameOf(std::string_view taskName, std::string_view executableFileName) {
    if (taskName.empty()) {
        return executableFileName;
    }
    // The kernel keeps 15 bytes of the name; a cut inside a multi-byte letter was repaired to U+FFFD.
    constexpr size_t kept = 15;
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string_view cut = taskName;
    while (cut.ends_with(replacement)) {
        cut.remove_suffix(replacement.size());
    }
    const bool wasCut = taskName.size() >= kept || cut.size() != taskName.size();
    if (wasCut && executableFileName.size() > kept && !cut.empty() && executableFileName.starts_with(cut)) {
        return executableFileName;
    }
    return taskName;
}

} // namespace

std::set<std::int32_t>
ProcessSnapshotService::stuckInUninterruptibleWait(const std::vector<platform::ProcessTableRow>& rows) {
    auto waiting = [](const std::string& state) { return state.find('U') != std::string::npos; };
    std::lock_guard guard(waitMutex_);
    const bool firstPass = !hadPass_;
    hadPass_ = true;
    std::map<std::int32_t, WaitReading> readings;
    std::set<std::int32_t> stuck;
    auto readNow = [&](std::int32_t pid) -> std::optional<WaitReading> {
        auto progress = processes_->progress(pid);
        if (!progress || !waiting(progress->state)) {
            return std::nullopt;
        }
        return WaitReading{std::move(*progress), std::chrono::steady_clock::now()};
    };
    for (const auto& row : rows) {
        if (!waiting(row.state)) {
            continue;
        }
        auto current = readNow(row.pid);
        if (!current) {
            continue;
        }
        // The oldest reading it still matches: the wait has lasted at least since then.
        const auto earlier = waitReadings_.find(row.pid);
        if (earlier != waitReadings_.end() && earlier->second.progress == current->progress) {
            current->at = earlier->second.at;
        }
        readings.emplace(row.pid, std::move(*current));
    }
    if (firstPass && !readings.empty()) {
        std::this_thread::sleep_for(progressGap_);
        for (auto& [pid, reading] : readings) {
            auto again = readNow(pid);
            if (!again || again->progress != reading.progress) {
                reading = again ? std::move(*again) : WaitReading{{}, std::chrono::steady_clock::now()};
            }
        }
    }
    const auto now = std::chrono::steady_clock::now();
    for (const auto& [pid, reading] : readings) {
        if (waiting(reading.progress.state) && now - reading.at >= progressGap_) {
            stuck.insert(pid);
        }
    }
    waitReadings_ = std::move(readings);
    return stuck;
}

const std::set<std::string>& ProcessSnapshotService::criticalSystemProcessNames() {
    return platform::criticalProcessNames();
}

std::vector<ParsedPSRow> ProcessSnapshotService::parsePSOutput(std::string_view output) {
    const std::string text = text::repairUtf8(output);
    std::vector<ParsedPSRow> rows;
    for (std::string_view line : splitLines(text)) {
        if (auto row = parsePSLine(line)) {
            rows.push_back(std::move(*row));
        }
    }
    return rows;
}

std::vector<ProcessEntry> ProcessSnapshotService::attachSubtreeTotals(std::vector<ProcessEntry> processes) {
    if (processes.empty()) {
        return processes;
    }
    const std::size_t count = processes.size();
    // The first entry of a pid stands for it: a list naming one pid twice gives both the same totals.
    // The entries sorted by pid (then place) find it: one allocation for the whole table, where a hash
    // map took one per process.
    std::vector<std::pair<std::int32_t, std::size_t>> byPID(count);
    for (std::size_t index = 0; index < count; ++index) {
        byPID[index] = {processes[index].pid, index};
    }
    std::sort(byPID.begin(), byPID.end());
    auto firstOfPID = [&](std::int32_t pid) {
        const auto found = std::lower_bound(byPID.begin(), byPID.end(), std::pair{pid, std::size_t{0}});
        return found != byPID.end() && found->first == pid ? found->second : count;
    };
    std::vector<std::size_t> standsFor(count);
    for (std::size_t index = 0; index < count; ++index) {
        standsFor[index] = firstOfPID(processes[index].pid);
    }
    // Each entry's children in list order, as runs of one array: child lists of the whole table cost two
    // allocations instead of one per parent.
    std::vector<std::size_t> firstChild(count + 1, 0);
    std::vector<std::size_t> parentOf(count, count);
    for (std::size_t index = 0; index < count; ++index) {
        const auto& entry = processes[index];
        if (entry.ppid > 0 && entry.ppid != entry.pid) {
            if (const std::size_t parent = firstOfPID(entry.ppid); parent != count) {
                parentOf[index] = parent;
                ++firstChild[parent + 1];
            }
        }
    }
    for (std::size_t index = 0; index < count; ++index) {
        firstChild[index + 1] += firstChild[index];
    }
    std::vector<std::size_t> children(firstChild[count]);
    std::vector<std::size_t> filled(firstChild.begin(), firstChild.end() - 1);
    for (std::size_t index = 0; index < count; ++index) {
        if (parentOf[index] != count) {
            children[filled[parentOf[index]]++] = index;
        }
    }

    enum class Walk : std::uint8_t { notYet, inProgress, done };
    std::vector<Walk> walk(count, Walk::notYet);
    std::vector<Totals> computed(count);
    auto totals = [&](auto& self, std::size_t index) -> Totals {
        const std::size_t own = standsFor[index];
        if (walk[own] == Walk::done) {
            return computed[own];
        }
        if (walk[own] == Walk::inProgress) {
            return {}; // parent links that loop back
        }
        walk[own] = Walk::inProgress;
        const auto& entry = processes[own];
        Totals sum{entry.cpuPercent, entry.memoryBytes, 0};
        for (std::size_t at = firstChild[own]; at < firstChild[own + 1]; ++at) {
            const std::size_t child = children[at];
            if (walk[standsFor[child]] == Walk::inProgress) {
                continue;
            }
            const Totals sub = self(self, child);
            sum.descendants += sub.descendants + 1;
            sum.memory = sub.memory > int64Max - sum.memory ? int64Max : sum.memory + sub.memory;
            sum.cpu += sub.cpu;
        }
        walk[own] = Walk::done;
        computed[own] = sum;
        return sum;
    };
    for (std::size_t index = 0; index < count; ++index) {
        const Totals sum = totals(totals, index);
        auto& entry = processes[index];
        entry.childCount = sum.descendants;
        entry.finishBuilding(sum.cpu, sum.memory);
    }
    return processes;
}

std::vector<std::int32_t> ProcessSnapshotService::descendantPIDsLeafFirst(std::int32_t pid,
                                                                          const std::vector<ProcessEntry>& processes) {
    return ProcessTreeIndex(processes).descendantsLeafFirst(pid);
}

ProcessSnapshot ProcessSnapshotService::captureSnapshot(double runawayCPUThreshold, bool withDiskCounters) {
    return capture(runawayCPUThreshold, withDiskCounters, false);
}

ProcessSnapshot ProcessSnapshotService::captureSnapshot(double runawayCPUThreshold,
                                                        const platform::host::MemoryFigures& memory,
                                                        ZorvLanguage language) {
    return capture(runawayCPUThreshold, true, false, &memory, language);
}

ProcessSnapshot ProcessSnapshotService::captureTroubledSnapshot(double runawayCPUThreshold) {
    return capture(runawayCPUThreshold, false, true);
}

ProcessSnapshot ProcessSnapshotService::capture(double runawayCPUThreshold, bool withDiskCounters, bool troubledOnly,
                                                const platform::host::MemoryFigures* memory,
                                                std::optional<ZorvLanguage> givenLanguage) {
    ProcessSnapshot snapshot;
    snapshot.timestamp = std::chrono::system_clock::now();
    const std::int32_t ownPID = platform::host::ownProcessID();
    const std::uint32_t ownUID = platform::host::ownUserID();

    // The readers below report what they cannot read as none or empty; they throw nothing of their own.
    auto table = processes_->readTable();
    if (!table) {
        snapshot.readError = processes_->lastReadError();
    }
    std::vector<platform::ProcessTableRow> rows = std::move(table).value_or(std::vector<platform::ProcessTableRow>{});
    PassLanguage language(givenLanguage);
    const auto apps = runningApps(*workspace_, language);
    std::vector<std::int32_t> candidates;
    for (const auto& [pid, meta] : apps) {
        if (meta.kind != ProcessKind::backgroundDaemon) {
            candidates.push_back(pid);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    const auto reports = detector_->recentDiagnosticReports(900);

    const auto stuck = stuckInUninterruptibleWait(rows);
    std::set<std::int32_t> stopped;
    std::vector<ProcessCPUSample> samples;
    samples.reserve(rows.size());
    for (const auto& row : rows) {
        if (row.state.find('T') != std::string::npos) {
            stopped.insert(row.pid);
        }
        samples.push_back({row.pid, row.cpuPercent, row.startTime});
    }
    const UnresponsiveProbeResult probe = detector_->probeUnresponsiveGUIApps(candidates, stopped, ownPID);
    const std::set<std::int32_t> sustained = detector_->updateSustainedHighCPU(samples, runawayCPUThreshold);

    // A name decides a health only through the crash and hang reports: without any, the executable of a
    // process that is not read in full is never asked for.
    const bool nameEveryProcess = !troubledOnly || !reports.empty();
    std::vector<ProcessEntry> entries;
    std::vector<std::optional<std::string>> paths(rows.size());
    std::vector<std::string> fileNames(rows.size());
    std::vector<std::string> commands(rows.size());
    entries.reserve(rows.size());
    for (size_t index = 0; index < rows.size(); ++index) {
        auto& row = rows[index];
        commands[index] = std::move(row.command);
        text::repairUtf8InPlace(commands[index]);
        ProcessEntry& entry = appendEntryFromRow(entries, row);
        if (nameEveryProcess) {
            paths[index] = processes_->executablePath(entry.pid);
        }
        const std::string& fileName = fileNames[index] =
            nameEntry(entry, commands[index], paths[index], apps, *processes_, scripts_);

        auto hasReports = [&](const std::string& key) {
            auto found = reports.find(key);
            return found != reports.end() && !found->second.empty();
        };
        const bool recentDiagnostic =
            !reports.empty() && (hasReports(text::lowercased(entry.name)) || hasReports(text::lowercased(fileName)));
        // A wait that moved on is an ordinary sleep.
        std::string healthLetters = entry.bsdState;
        if (!stuck.contains(entry.pid)) {
            std::replace(healthLetters.begin(), healthLetters.end(), 'U', 'S');
        }
        auto health = UnresponsiveDetectorService::classifyHealth(
            healthLetters, entry.cpuPercent, probe.unresponsivePIDs.contains(entry.pid), recentDiagnostic,
            sustained.contains(entry.pid), std::ref(language));
        entry.healthState = health.state;
        entry.healthReason = std::move(health.reason);
    }

    // The processes read in full: all of them, or the troubled ones and every process below them.
    std::vector<char> inFull(rows.size(), troubledOnly ? 0 : 1);
    if (troubledOnly) {
        std::unordered_map<std::int32_t, std::vector<size_t>> children;
        for (size_t index = 0; index < entries.size(); ++index) {
            if (entries[index].ppid > 0 && entries[index].ppid != entries[index].pid) {
                children[entries[index].ppid].push_back(index);
            }
        }
        std::vector<size_t> pending;
        for (size_t index = 0; index < entries.size(); ++index) {
            if (isProblematic(entries[index].healthState)) {
                pending.push_back(index);
            }
        }
        while (!pending.empty()) {
            const size_t index = pending.back();
            pending.pop_back();
            if (inFull[index] != 0) {
                continue;
            }
            inFull[index] = 1;
            if (auto found = children.find(entries[index].pid); found != children.end()) {
                pending.insert(pending.end(), found->second.begin(), found->second.end());
            }
        }
    }

    for (size_t index = 0; index < rows.size(); ++index) {
        auto& entry = entries[index];
        auto& path = paths[index];
        // A process named without its executable above is named again once it has been read.
        const bool pathReadHere = inFull[index] != 0 && !nameEveryProcess;
        if (pathReadHere) {
            path = processes_->executablePath(entry.pid);
            fileNames[index] = nameEntry(entry, commands[index], path, apps, *processes_, scripts_);
        }
        const auto task = processes_->taskInfo(entry.pid);
        std::optional<platform::ProcessResourceUsage> usage;
        if (inFull[index] != 0) {
            usage = withDiskCounters ? processes_->resourceUsage(entry.pid)
                                     : processes_->resourceUsageWithoutDisk(entry.pid);
            entry.userName = accountNames_.nameOf(entry.uid);
        }
        takeFigures(entry, rows[index].residentBytes, task, usage, withDiskCounters);
        // The executable and owner as the system reports them, never a name the process may have set.
        entry.isCriticalSystemProcess = isCritical(entry, path, entry.uid, ownUID, *processes_);
        entry.isOwnProcess = entry.pid == ownPID;
        entry.isOwnedByCurrentUser = entry.uid == ownUID;
        entry.finishBuilding();
    }

    scripts_.endPass();
    snapshot.processes = attachSubtreeTotals(std::move(entries));
    for (const auto& entry : snapshot.processes) {
        if (entry.healthState == ProcessHealthState::notResponding) {
            ++snapshot.unresponsiveCount;
        }
        if (isProblematic(entry.healthState)) {
            ++snapshot.problematicCount;
        }
    }
    takeMemory(snapshot, memory ? *memory : platform::host::memory());
    snapshot.accessibilityEnabled = probe.accessibilityEnabled;
    if (memoryReturn_.passCounted(snapshot.processes.size())) {
        platform::memoryPages::returnFreeMemory();
    }
    return snapshot;
}

std::vector<ProcessEntry> ProcessSnapshotService::usageListing(bool withDiskCounters, bool withKernelThreadWakeups) {
    return listEntries(
        {.owners = false, .usage = true, .disk = withDiskCounters, .kernelThreadWakeups = withKernelThreadWakeups},
        false);
}

ProcessSnapshot ProcessSnapshotService::actSnapshot() {
    ProcessSnapshot snapshot;
    snapshot.timestamp = std::chrono::system_clock::now();
    snapshot.processes = listEntries({.owners = false, .usage = false, .disk = false}, true);
    snapshot.readError = processes_->lastReadError();
    takeMemory(snapshot, platform::host::memory());
    return snapshot;
}

std::vector<ProcessEntry> ProcessSnapshotService::listEntries(platform::ListingReads reads, bool criticalMarks) {
    std::vector<platform::ListedProcess> listed =
        processes_->readListing(reads).value_or(std::vector<platform::ListedProcess>{});
    PassLanguage language;
    const auto apps = runningApps(*workspace_, language);
    const std::int32_t ownPID = platform::host::ownProcessID();
    const std::uint32_t ownUID = platform::host::ownUserID();
    std::vector<ProcessEntry> entries;
    entries.reserve(listed.size());
    platform::memoryPages::backReservedRoom(entries);
    std::vector<UnreadOwner> ownerUnread;
    for (auto& [row, path, task, usage, kernelThread] : listed) {
        // Built where it stays: a listing of thousands of processes moves none of them.
        ProcessEntry& entry = appendEntryFromRow(entries, row);
        entry.kernelThread = kernelThread;
        nameEntry(entry, text::repairUtf8(row.command), path, apps, *processes_, scripts_);
        takeFigures(entry, row.residentBytes, task, usage, reads.disk);
        entry.isOwnProcess = entry.pid == ownPID;
        if (reads.owners) {
            entry.isOwnedByCurrentUser = entry.uid == ownUID;
        }
        // A listing's owner, when it reads one, comes from a file the kernel shows as root's for a process
        // that made itself undumpable: the owner that decides is read apart, for the few candidates.
        if (criticalMarks && (entry.pid == 0 || entry.pid == 1 ||
                              platform::mayBeCriticalProcess(entry.taskName, path ? std::string_view(*path) : ""))) {
            ownerUnread.push_back({entries.size() - 1, std::move(path)});
        }
        entry.finishBuilding();
    }
    scripts_.endPass();
    markCriticalByOwner(entries, ownerUnread, ownUID);
    return entries;
}

void ProcessSnapshotService::markCriticalByOwner(std::vector<ProcessEntry>& entries,
                                                 const std::vector<UnreadOwner>& unread, std::uint32_t viewer) {
    if (unread.empty()) {
        return;
    }
    // The few processes whose names could make them critical: their owners are read now, from each
    // process's /proc folder, whose owner the kernel keeps even for a process that made itself
    // undumpable.
    std::vector<std::int32_t> pids;
    pids.reserve(unread.size());
    for (const auto& each : unread) {
        pids.push_back(entries[each.index].pid);
    }
    const std::vector<platform::ProcessTableRow> rows = processes_->readRows(pids);
    for (const auto& each : unread) {
        auto& entry = entries[each.index];
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& read) {
            return read.pid == entry.pid && (entry.startTime == 0 || read.startTime == entry.startTime);
        });
        // A process gone meanwhile keeps its names' word: acting on it fails anyway.
        std::optional<std::uint32_t> owner;
        if (row != rows.end()) {
            owner = row->uid;
            entry.uid = row->uid;
        }
        entry.isCriticalSystemProcess = isCritical(entry, each.path, owner, viewer, *processes_);
    }
}

std::pair<std::int64_t, std::int64_t> ProcessSnapshotService::diskBytesOf(const std::vector<std::int32_t>& pids) {
    std::int64_t read = 0;
    std::int64_t written = 0;
    for (const auto& bytes : processes_->diskBytesOfEach(pids)) {
        if (bytes) {
            read = saturatingAdd(read, heldToInt64(bytes->first));
            written = saturatingAdd(written, heldToInt64(bytes->second));
        }
    }
    return {read, written};
}

std::vector<ProcessEntry> ProcessSnapshotService::namedProcesses(const std::vector<std::int32_t>& pids,
                                                                 OwnerNames ownerNames) {
    if (pids.empty()) {
        return {}; // nothing to name, so the desktop is not asked for its applications
    }
    PassLanguage language;
    const auto apps = runningApps(*workspace_, language);
    std::vector<platform::ProcessTableRow> rows = processes_->readRows(pids);
    const std::int32_t ownPID = platform::host::ownProcessID();
    const std::uint32_t ownUID = platform::host::ownUserID();
    std::vector<ProcessEntry> entries;
    entries.reserve(rows.size());
    for (auto& row : rows) {
        ProcessEntry& entry = appendEntryFromRow(entries, row);
        entry.memoryBytes = std::max<std::int64_t>(row.residentBytes, 0);
        if (ownerNames == OwnerNames::lookedUp) {
            entry.userName = accountNames_.nameOf(entry.uid);
        }
        const auto path = processes_->executablePath(entry.pid);
        nameEntry(entry, text::repairUtf8(row.command), path, apps, *processes_, scripts_);
        entry.isCriticalSystemProcess = isCritical(entry, path, entry.uid, ownUID, *processes_);
        entry.isOwnProcess = entry.pid == ownPID;
        entry.isOwnedByCurrentUser = entry.uid == ownUID;
        entry.finishBuilding();
    }
    return entries;
}

} // namespace zorv
