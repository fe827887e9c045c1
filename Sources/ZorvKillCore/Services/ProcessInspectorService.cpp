/*
 * Gathers a detail record about one process from the system's process details, two lsof runs and
 * the snapshot the caller hands in. `inspect` drives the private fetchers; those that need lsof
 * run it and pass its text to the static parsers, which work on text alone. A source that cannot
 * be read leaves its own part empty or unset, and the rest is still gathered. Finding the holders
 * of a path goes through the port and lock scanner, given the same lsof. The path of lsof is the
 * only member, so calls do not depend on one another.
 */
#include "ZorvKillCore/Services/ProcessInspectorService.hpp"

#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/ProcessDetails.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <algorithm>
#include <set>
#include <unordered_set>

namespace zorv {
namespace {

// Counts the distinct paths kept after filtering, not the lines lsof prints.
constexpr std::size_t openFilesSampleLimit = 24;

// Runs lsof from a neutral working folder; none when it is not there or cannot be started. The exit
// status does not matter.
std::optional<std::string> runLsof(const std::filesystem::path& lsof, const std::vector<std::string>& arguments) {
    if (!platform::isExecutableFile(lsof)) {
        return std::nullopt;
    }
    // A throw from the runner ends here and becomes "no output", so one failed run costs `inspect`
    // a single list and not the whole detail.
    try {
        return ZorvProcessRunner::run(lsof, arguments, platform::host::neutralWorkingFolder(), std::nullopt, true)
            .stdoutString();
    } catch (...) {
        return std::nullopt;
    }
}

// Whether a file name is that of a shared library: "libz.so", "libc.so.6", "_socket.cpython-311.so".
bool isSharedLibrary(std::string_view path) {
    // Only the name after the last slash is tested, so "/opt/my.so.d/readme" is not taken for a
    // library because of its folder. The dot after ".so" likewise keeps "notes.sort" out.
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.ends_with(".so") || name.find(".so.") != std::string_view::npos;
}

// Descriptors lsof gives to what the loader mapped in rather than what the process opened: the
// program text, mapped files and libraries, and mapped files since deleted.
bool isMappingDescriptor(std::string_view descriptor) {
    return descriptor == "txt" || descriptor == "mem" || descriptor == "DEL";
}

// Trailing slashes are dropped first: "/usr/bin/app/" gives "app". The size test leaves a lone "/"
// in place, and that gives an empty name.
std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

} // namespace

ProcessInspectorService::ProcessInspectorService(std::filesystem::path lsofExecutable)
    : lsof_(std::move(lsofExecutable)) {}

// The fetchers read the process as it is now, while parent and children come from `allProcesses`,
// so the two halves may show slightly different moments. A parent that is not in the snapshot
// leaves `parentEntry` unset.
ProcessInspectionDetail
ProcessInspectorService::inspect(const ProcessEntry& process, const std::vector<ProcessEntry>& allProcesses,
                                 const std::map<std::string, std::vector<std::string>>& recentDiagnostics) const {
    ProcessInspectionDetail detail;
    detail.pid = process.pid;
    const std::string commandLine = fetchCommandLine(process.pid);
    detail.workingDirectory = fetchWorkingDirectory(process.pid);
    detail.openPorts = fetchOpenPorts(process.pid);
    detail.openFilesSample = fetchOpenFilesSample(process.pid, openFilesSampleLimit);

    for (const auto& candidate : allProcesses) {
        if (candidate.pid == process.ppid) {
            detail.parentEntry = candidate;
            break;
        }
    }
    for (const auto& candidate : allProcesses) {
        if (candidate.ppid == process.pid) {
            detail.childEntries.push_back(candidate);
        }
    }
    // Largest memory first; the stable sort keeps children of equal size in snapshot order.
    std::stable_sort(detail.childEntries.begin(), detail.childEntries.end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.memoryBytes > b.memoryBytes; });

    // Both keys are often the same: the name "Foo" and the path "/opt/foo" each look up "foo". The
    // set keeps such reports from being listed twice and leaves them sorted by path.
    std::set<std::string> reports;
    for (const std::string& key :
         {text::lowercased(process.name), text::lowercased(lastPathComponent(process.executablePath))}) {
        if (auto found = recentDiagnostics.find(key); found != recentDiagnostics.end()) {
            reports.insert(found->second.begin(), found->second.end());
        }
    }
    detail.recentDiagnosticFiles.assign(reports.begin(), reports.end());

    if (process.bundlePath) {
        detail.bundleVersion = bundleVersionFromDesktopEntry(*process.bundlePath);
    }
    if (!process.executablePath.empty()) {
        // The file the process runs; when that is closed to us, the file now at its path.
        detail.binarySizeBytes = platform::process::executableSize(process.pid);
        if (!detail.binarySizeBytes) {
            std::error_code error;
            const auto size = std::filesystem::file_size(process.executablePath, error);
            if (!error) {
                detail.binarySizeBytes = static_cast<std::int64_t>(size);
            }
        }
    }
    // An unreadable and a blank command line both arrive here as empty text, and the executable
    // path stands in for them.
    detail.commandLine = commandLine.empty() ? process.executablePath : commandLine;
    return detail;
}

std::vector<std::int32_t> ProcessInspectorService::processesLockingPath(const std::string& path,
                                                                        const OwnProcessFamily& own) const {
    std::vector<std::int32_t> holders;
    std::set<std::int32_t> seen;
    for (const auto& hold : PortAndLockScannerService(lsof_, own).scanFileLocks(path, {})) {
        // A process may hold the path more than once; `insert` reports true for the first time
        // only. Holds by 40, 1, 40 and 52 give 40 and 52.
        if (hold.pid >= 2 && seen.insert(hold.pid).second) {
            holders.push_back(hold.pid);
        }
    }
    return holders;
}

// Relies on lsof's nine columns, where the eighth is the protocol and the name starts at the
// ninth. "nginx 812 www 6u IPv4 20113 0t0 TCP *:80 (LISTEN)" gives "TCP", "*:80" and "LISTEN".
std::vector<ProcessPortBinding> ProcessInspectorService::parseLsofPortOutput(std::string_view output) {
    std::vector<ProcessPortBinding> bindings;
    std::unordered_set<std::string> seen;
    for (std::string_view line : inputtext::lines(output)) {
        line = inputtext::trimBlanks(line);
        if (line.empty() || line.starts_with("COMMAND")) {
            continue;
        }
        const auto pieces = inputtext::fields(line);
        if (pieces.size() < 9) {
            continue;
        }
        const std::string joined = inputtext::joinFrom(pieces, 8);
        // A name without a closing pair of parentheses, as for UDP, stays whole as the endpoint
        // and has an empty state.
        std::string endpoint = joined;
        std::string state;
        const auto open = joined.rfind('(');
        const auto close = joined.rfind(')');
        if (open != std::string::npos && close != std::string::npos && open < close) {
            endpoint = std::string(inputtext::trimBlanks(std::string_view(joined).substr(0, open)));
            state = joined.substr(open + 1, close - open - 1);
        }
        ProcessPortBinding binding(std::string(pieces[7]), std::move(endpoint), std::move(state));
        // The id must be read before the binding is moved into the list.
        if (seen.insert(binding.id).second) {
            bindings.push_back(std::move(binding));
        }
    }
    return bindings;
}

// In this format the first character of a line names its field, and a name belongs to the
// descriptor line before it. "f3", "n/var/log/a.log", "fmem", "n/usr/share/x.dat" gives only
// "/var/log/a.log".
std::vector<std::string> ProcessInspectorService::parseOpenFilesOutput(std::string_view output, std::size_t limit) {
    std::vector<std::string> paths;
    std::unordered_set<std::string> seen;
    std::string_view descriptor;
    for (std::string_view line : inputtext::lines(output)) {
        // Tested before each line, so a limit of 0 gives an empty list and a full sample stops the
        // reading early.
        if (paths.size() >= limit) {
            break;
        }
        // A new process begins: the last one's descriptor must not be applied to its names.
        if (line.starts_with('p')) {
            descriptor = {};
            continue;
        }
        if (line.starts_with('f')) {
            descriptor = line.substr(1);
            continue;
        }
        // Names that are not absolute paths, such as those of pipes and sockets, are dropped here.
        if (!line.starts_with("n/")) {
            continue;
        }
        const std::string_view path = line.substr(1);
        if (isMappingDescriptor(descriptor) || path.starts_with("/dev/") || isSharedLibrary(path)) {
            continue;
        }
        if (seen.insert(std::string(path)).second) {
            paths.emplace_back(path);
        }
    }
    return paths;
}

std::vector<std::int32_t> ProcessInspectorService::parseHolderOutput(std::string_view output) {
    std::vector<std::int32_t> pids;
    std::unordered_set<std::int32_t> seen;
    for (std::string_view line : inputtext::lines(output)) {
        const auto pid = inputtext::parseDecimal<std::int32_t>(inputtext::trimSpace(line));
        if (!pid || *pid < 2) {
            continue;
        }
        if (seen.insert(*pid).second) {
            pids.push_back(*pid);
        }
    }
    return pids;
}

std::optional<std::string>
ProcessInspectorService::bundleVersionFromDesktopEntry(const std::filesystem::path& desktopEntry) {
    // The order is the preference. A key that is present but blank does not end the search; the
    // next one is tried.
    for (const char* key : {"X-AppImage-Version", "X-GNOME-Bugzilla-Version"}) {
        if (auto value = platform::desktop::entryValue(desktopEntry, key)) {
            std::string version = text::trimmed(*value);
            if (!version.empty()) {
                return version;
            }
        }
    }
    return std::nullopt;
}

std::string ProcessInspectorService::fetchCommandLine(std::int32_t pid) const {
    const auto arguments = platform::process::commandLine(pid);
    return arguments ? text::trimmed(*arguments) : std::string();
}

std::optional<std::string> ProcessInspectorService::fetchWorkingDirectory(std::int32_t pid) const {
    auto folder = platform::process::workingDirectory(pid);
    if (!folder) {
        return std::nullopt;
    }
    // A Linux folder name is plain bytes and need not be valid UTF-8.
    return text::repairUtf8(*folder);
}

std::vector<ProcessPortBinding> ProcessInspectorService::fetchOpenPorts(std::int32_t pid) const {
    if (pid <= 0) {
        return {};
    }
    // `-a` joins the conditions with "and"; without it lsof would list every process's sockets
    // besides this one's. `-nP` keeps addresses and ports as numbers, which also avoids waiting
    // for name lookups.
    const auto output = runLsof(lsof_, {"-nP", "-a", "-p", std::to_string(pid), "-i"});
    return output ? parseLsofPortOutput(*output) : std::vector<ProcessPortBinding>{};
}

std::vector<std::string> ProcessInspectorService::fetchOpenFilesSample(std::int32_t pid, std::size_t limit) const {
    if (pid <= 0) {
        return {};
    }
    // With the descriptor field, so the loader's mappings can be told from the files the process opened.
    const auto output = runLsof(lsof_, {"-nP", "-a", "-p", std::to_string(pid), "-Ffn"});
    return output ? parseOpenFilesOutput(*output, limit) : std::vector<std::string>{};
}

} // namespace zorv
