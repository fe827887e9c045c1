#pragma once

#include "ZorvKillCore/Models/FileLockOwnerEntry.hpp"
#include "ZorvKillCore/Models/ListeningPortEntry.hpp"
#include "ZorvKillCore/Models/ProcessRecords.hpp"
#include "ZorvKillCore/Services/OwnProcessFamily.hpp"
#include "ZorvPlatform/FileIdentity.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zorv {

// A holder of a file that unlocking leaves running, and why.
struct SparedHolder {
    std::int32_t pid = 0;
    std::string processName;
    SparedHolderReason reason = SparedHolderReason::unknownLineage;

    bool operator==(const SparedHolder&) const = default;
};

// What unlocking a path may do: the holders it may end, and those it must leave running (each once,
// in the order they were listed).
struct UnlockPlan {
    std::set<std::int32_t> targets;
    std::vector<SparedHolder> spared;

    bool operator==(const UnlockPlan&) const = default;
};

// The holders a scan of a path found, and why it may have missed some: `readError` is EMFILE, ENFILE or
// ENOMEM when descriptors or memory ran short while it looked (see `platform::holds::HoldsScan`), 0
// otherwise.
struct FileLockScan {
    std::vector<FileLockOwnerEntry> owners;
    int readError = 0;
};

// The listening ports a scan found, and whether it could read the tables: `readError` is the system's
// error number (EMFILE when descriptors ran short) when a socket table or /proc could not be read, and
// the ports are then none, since a listener missed would read as a free port; 0 otherwise.
struct PortScan {
    std::vector<ListeningPortEntry> ports;
    int readError = 0;

    bool operator==(const PortScan&) const = default;
};

// Finds the processes that listen on a TCP port or hold a bound UDP socket, and the processes that
// hold a file or folder: from the kernel's socket and descriptor tables, or with a given lsof. From the
// kernel's tables, a listener of another user whose process is closed to this one is listed too,
// without an owner (`ListeningPortEntry::ownerHidden`). Owners are named from
// the snapshot the caller holds, so rows read like the rest of the program. Keeps no state beyond its settings; never
// throws: every failure reads as an empty list, but for kernel tables that could not be read (`PortScan`). Owners with
// a process id of 0 or below are never reported (kill(0) would reach the caller's own process group).
//
// A holder of a file is a process with an open descriptor on it. A holder of a folder is a process
// with an open descriptor on the folder or on an item directly in it, or whose working folder it is.
// Merely using a file is no hold: a root folder, a running program's file and memory-mapped files
// (shared libraries) are left out, so nothing is ended for what every process does.
class PortAndLockScannerService {
public:
    using ProcessIndex = std::unordered_map<std::int32_t, ProcessEntry>;

    // Ports and holds from the kernel's tables. `own` is the process whose own and
    // whose descendants' holds are never reported: this program (tests name another), so neither the
    // caller nor the lister it starts reads as a holder.
    explicit PortAndLockScannerService(OwnProcessFamily own = OwnProcessFamily::current());
    // Ports and holds both from `lsofExecutable`, the lister to run; tests point it elsewhere.
    explicit PortAndLockScannerService(std::filesystem::path lsofExecutable,
                                       OwnProcessFamily own = OwnProcessFamily::current());

    // Listening TCP sockets, then bound UDP sockets, without duplicates, sorted TCP first, then by
    // port, then by process name (as the user's language sorts, ignoring case), then as lsof lists them
    // (by process id, then descriptor); or why the kernel's tables could not be read.
    PortScan scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) const;

    // Names the processes with the given ids (each once) for a listing; see `ProcessSnapshotService::namedProcesses`.
    using OwnerNamer = std::function<std::vector<ProcessEntry>(const std::vector<std::int32_t>&)>;

    // The same, with only the owners found named by `nameOwners` instead of a whole table.
    PortScan scanListeningPortsNamingOwners(const OwnerNamer& nameOwners) const;

    // The holds on `path`, in lsof's order without duplicates. The path is resolved as the kernel
    // resolves it (a relative path against the current folder, each link followed before the ".."
    // after it), the item it reaches is opened once, and the holds are those on that item (see
    // `scanOpenedItem`). Empty when it reaches nothing.
    std::vector<FileLockOwnerEntry> scanFileLocks(const std::string& path,
                                                  const std::vector<ProcessEntry>& knownProcesses) const;

    // The holds on the item the caller opened (see `files::OpenedItem`) and may have checked: from the
    // kernel's tables, the holds on exactly that item, whatever its path leads to meanwhile. A given
    // lister is run on the item's path; its listing is dropped when the path no longer resolves to
    // itself once the holders are listed (a link put in its place could have made it one of another
    // item). With the shortage that kept it from looking everywhere (see `FileLockScan`).
    FileLockScan scanOpenedItem(const platform::files::OpenedItem& item,
                                const std::vector<ProcessEntry>& knownProcesses) const;

    // `scanFileLocks`, with only the holders found named by `nameOwners` instead of a whole table, and
    // with the shortage that kept it from looking everywhere.
    FileLockScan scanFileLocksNamingOwners(const std::string& path, const OwnerNamer& nameOwners) const;

    const OwnProcessFamily& ownFamily() const { return own_; }

    // `why`'s number when it says descriptors or memory ran short (EMFILE, ENFILE, ENOMEM), as
    // `FileLockScan::readError` keeps it; 0 for any other failure.
    static int shortageIn(const std::error_code& why);

    // The processes listening on `port`, each once; owners this program cannot see are not among them.
    static std::set<std::int32_t> portOwnerPIDs(const std::vector<ListeningPortEntry>& ports, std::int64_t port);

    // Whether another user's process this program cannot see listens on `port` (see
    // `ListeningPortEntry::ownerHidden`).
    static bool portHasHiddenOwner(const std::vector<ListeningPortEntry>& ports, std::int64_t port);

    // What unlocking may do with the holders of a path: never end the system's first processes (ids
    // below 2, left out without a word) or `own`'s process itself (left out too), and leave running,
    // with the reason, every holder that started it, shares a process group with it or with one that
    // started it, or shares its session (the shell it runs in, the other side of its pipe, the
    // terminal's other jobs); see `OwnProcessFamily::reasonToSpare`.
    static UnlockPlan planUnlock(const std::vector<FileLockOwnerEntry>& holders, const OwnProcessFamily& own);

    // One entry per line of `lsof -nP -i…` output that names a local listening or bound socket.
    static std::vector<ListeningPortEntry> parseListeningLsofOutput(std::string_view output,
                                                                    const ProcessIndex& procByPID);

    // One entry per hold in `lsof -nP` output (with or without lsof's PPID column), each id once: a
    // numbered descriptor, or a working folder that is `scannedPath` itself (compared as lsof prints it,
    // else as the system reports the process's working folder). Root folders, program text, memory maps
    // and working folders elsewhere are no holds.
    static std::vector<FileLockOwnerEntry>
    parseFileLockLsofOutput(std::string_view output, const std::string& scannedPath, const ProcessIndex& procByPID);

    // The parent of each process in lsof output that has the PPID column; empty without it.
    static std::unordered_map<std::int32_t, std::int32_t> parentIDsInLsofOutput(std::string_view output);

    // "127.0.0.1:8080" gives ("127.0.0.1", 8080); "[::1]:53" gives ("[::1]", 53); no colon or a port
    // that is not a whole number gives port 0.
    static std::pair<std::string, std::int64_t> splitHostAndPort(std::string_view endpoint);

    // The running executable of a process the snapshot does not know; none when it cannot be read.
    static std::optional<std::string> resolveExecutablePath(std::int32_t pid);

    // Known processes by id; the first of two entries with one id wins.
    static ProcessIndex indexByPID(const std::vector<ProcessEntry>& processes);

private:
    std::vector<ListeningPortEntry> listeningPortsFromLsof(const OwnerNamer& nameOwners) const;
    FileLockScan holdsOnItem(const platform::files::OpenedItem& item, const OwnerNamer& nameOwners) const;
    static PortScan listeningPortsFromKernel(const OwnerNamer& nameOwners);
    FileLockScan holdsFromKernel(const platform::files::OpenedItem& item, const OwnerNamer& nameOwners) const;

    std::filesystem::path lsof_;
    bool portsFromLsof_ = false;
    OwnProcessFamily own_;
};

} // namespace zorv
