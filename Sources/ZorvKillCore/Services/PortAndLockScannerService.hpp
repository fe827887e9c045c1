#pragma once

#include "ZorvKillCore/Models/FileLockOwnerEntry.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorv {

// Finds, with lsof, the processes that listen on a TCP port or hold a bound UDP socket, and the
// processes that hold a file (or a file directly inside a folder) open. Owners are named from the
// snapshot the caller holds, so rows read like the rest of the program. Keeps no state; never throws:
// every failure reads as an empty list. Owners with a process id of 0 or below are never reported
// (kill(0) would reach the caller's own process group).
class PortAndLockScannerService {
public:
    using ProcessIndex = std::unordered_map<std::int32_t, ProcessEntry>;

    // `lsofExecutable` is the lister to run; tests point it elsewhere.
    explicit PortAndLockScannerService(std::filesystem::path lsofExecutable = platform::tools::lsofExecutable());

    // Listening TCP sockets, then bound UDP sockets, without duplicates, sorted TCP first, then by
    // port, then by process name (as the user's language sorts, ignoring case).
    std::vector<ListeningPortEntry> scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) const;

    // The open files at `path` (a folder: the folder and the entries directly inside it), in lsof's
    // order without duplicates. A relative path is taken against the current folder.
    std::vector<FileLockOwnerEntry> scanFileLocks(const std::string& path,
                                                  const std::vector<ProcessEntry>& knownProcesses) const;

    // The processes listening on `port`, each once.
    static std::set<std::int32_t> portOwnerPIDs(const std::vector<ListeningPortEntry>& ports, std::int64_t port);

    // The holders of a path that unlocking may end: never the system's first processes (ids below 2),
    // never this program (`ownPID`) and never the program that started it (`parentPID`, often the
    // shell whose working folder is the path). Each once.
    static std::set<std::int32_t> unlockablePIDs(const std::vector<FileLockOwnerEntry>& owners, std::int32_t ownPID,
                                                 std::int32_t parentPID);

    // One entry per line of `lsof -nP -i…` output that names a local listening or bound socket.
    static std::vector<ListeningPortEntry> parseListeningLsofOutput(std::string_view output,
                                                                    const ProcessIndex& procByPID);

    // One entry per open file of `lsof -nP` output, each id once. The name column is always present
    // in a line that qualifies, so `defaultPath` (the scanned path) never has to stand in for it.
    static std::vector<FileLockOwnerEntry>
    parseFileLockLsofOutput(std::string_view output, const std::string& defaultPath, const ProcessIndex& procByPID);

    // "127.0.0.1:8080" gives ("127.0.0.1", 8080); "[::1]:53" gives ("[::1]", 53); no colon or a port
    // that is not a whole number gives port 0.
    static std::pair<std::string, std::int64_t> splitHostAndPort(std::string_view endpoint);

    // The running executable of a process the snapshot does not know; none when it cannot be read.
    static std::optional<std::string> resolveExecutablePath(std::int32_t pid);

    // Known processes by id; the first of two entries with one id wins.
    static ProcessIndex indexByPID(const std::vector<ProcessEntry>& processes);

private:
    std::filesystem::path lsof_;
};

} // namespace zorv
