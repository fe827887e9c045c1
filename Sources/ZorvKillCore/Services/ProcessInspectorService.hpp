#pragma once

#include "ZorvKillCore/Models/ProcessInspectionDetail.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/OwnProcessFamily.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// Gathers what the sampling pass leaves out about one process: its command line, working folder,
// sockets, a sample of its open files, its app version, the size of its executable, its recent
// diagnostic reports, its parent and its children; and lists the processes holding a path open.
// Keeps no state and never throws: what cannot be read is left out.
class ProcessInspectorService {
public:
    // `lsofExecutable` is the lister to run; tests point it elsewhere.
    explicit ProcessInspectorService(std::filesystem::path lsofExecutable = platform::tools::lsofExecutable());

    // `recentDiagnostics` maps a lower-cased process name to the paths of its recent reports.
    // Runs lsof up to two times, one after another.
    ProcessInspectionDetail inspect(const ProcessEntry& process, const std::vector<ProcessEntry>& allProcesses,
                                    const std::map<std::string, std::vector<std::string>>& recentDiagnostics) const;

    // The ids of the processes that hold `path` (as `PortAndLockScannerService::scanFileLocks` finds
    // holds), each once, in lsof's order. Ids below 2 (the kernel, init, and anything that is not a
    // process) are never listed, nor `own`'s process and what it started.
    std::vector<std::int32_t> processesLockingPath(const std::string& path,
                                                   const OwnProcessFamily& own = OwnProcessFamily::current()) const;

    // The sockets of `lsof -nP -a -p <pid> -i` output, each protocol/endpoint/state once, in order.
    static std::vector<ProcessPortBinding> parseLsofPortOutput(std::string_view output);

    // Up to `limit` distinct paths from `lsof -Ffn` output, leaving out devices and what the
    // dynamic loader mapped in (shared libraries, memory-mapped files and the program text), so the
    // sample shows the files the process itself opened.
    static std::vector<std::string> parseOpenFilesOutput(std::string_view output, std::size_t limit);

    // The process ids of `lsof -t` output, each once, leaving out values below 2.
    static std::vector<std::int32_t> parseHolderOutput(std::string_view output);

    // The app's own version from its desktop entry text: "X-AppImage-Version", else
    // "X-GNOME-Bugzilla-Version". The entry's "Version" key is the version of the desktop-entry
    // format, not of the app, and is never used.
    static std::optional<std::string> bundleVersionFromDesktopEntry(const std::filesystem::path& desktopEntry);

private:
    std::string fetchCommandLine(std::int32_t pid) const;
    std::optional<std::string> fetchWorkingDirectory(std::int32_t pid) const;
    std::vector<ProcessPortBinding> fetchOpenPorts(std::int32_t pid) const;
    std::vector<std::string> fetchOpenFilesSample(std::int32_t pid, std::size_t limit) const;

    std::filesystem::path lsof_;
};

} // namespace zorv
