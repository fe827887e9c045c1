#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"

#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/FileHolds.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/PathResolution.hpp"
#include "ZorvPlatform/ProcessDetails.hpp"
#include "ZorvPlatform/Sockets.hpp"
#include "ZorvPlatform/SystemFolders.hpp"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unistd.h>
#include <unordered_set>

namespace zorv {
namespace {

struct Owner {
    std::string name;
    std::string executablePath;
};

Owner ownerOf(std::int32_t pid, std::string_view command, const PortAndLockScannerService::ProcessIndex& procByPID) {
    if (auto known = procByPID.find(pid); known != procByPID.end()) {
        const ProcessEntry& process = known->second;
        const bool hasBundle = process.bundlePath.has_value() && !process.bundlePath->empty();
        return {process.name, hasBundle ? *process.bundlePath : process.executablePath};
    }
    return {std::string(command), PortAndLockScannerService::resolveExecutablePath(pid).value_or("")};
}

// Each id once, in increasing order.
std::vector<std::int32_t> uniqueIDs(std::vector<std::int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Where the columns of an lsof listing are. The header line says; a listing without one has the
// default columns ("COMMAND PID USER FD TYPE DEVICE SIZE/OFF NODE NAME").
struct LsofColumns {
    std::size_t fd = 3;
    std::size_t node = 7;
    std::size_t name = 8;
    std::optional<std::size_t> parent; // PPID, when lsof was asked for it

    static LsofColumns fromHeader(const std::vector<std::string_view>& header) {
        LsofColumns columns;
        for (std::size_t index = 0; index < header.size(); ++index) {
            if (header[index] == "FD") {
                columns.fd = index;
            } else if (header[index] == "NODE") {
                columns.node = index;
            } else if (header[index] == "NAME") {
                columns.name = index;
            } else if (header[index] == "PPID") {
                columns.parent = index;
            }
        }
        return columns;
    }
};

// The fields of one lsof line that can be read at all, with the owner's process id and, when listed,
// its parent's.
struct LsofLine {
    std::vector<std::string_view> fields;
    std::int32_t pid = 0;
    std::optional<std::int32_t> parentPID;
};

// Reads the lines of an lsof listing in order; a header line sets the columns of the lines after it.
class LsofReader {
public:
    std::optional<LsofLine> read(std::string_view line) {
        line = inputtext::trimBlanks(line);
        if (line.empty()) {
            return std::nullopt;
        }
        auto fields = inputtext::fields(line);
        if (fields.size() > 1 && fields[0] == "COMMAND" && fields[1] == "PID") {
            columns_ = LsofColumns::fromHeader(fields);
            return std::nullopt;
        }
        if (fields.size() <= columns_.name || fields.size() <= columns_.fd || fields.size() <= columns_.node) {
            return std::nullopt;
        }
        const auto pid = inputtext::parseDecimal<std::int32_t>(fields[1]);
        if (!pid || *pid <= 0) {
            return std::nullopt;
        }
        LsofLine read{std::move(fields), *pid, std::nullopt};
        if (columns_.parent && *columns_.parent < read.fields.size()) {
            read.parentPID = inputtext::parseDecimal<std::int32_t>(read.fields[*columns_.parent]);
        }
        return read;
    }

    std::string_view fd(const LsofLine& line) const { return line.fields[columns_.fd]; }
    std::string_view node(const LsofLine& line) const { return line.fields[columns_.node]; }
    std::string name(const LsofLine& line) const { return inputtext::joinFrom(line.fields, columns_.name); }

private:
    LsofColumns columns_;
};

// Runs lsof from a neutral working folder, so the lister and the helpers it forks never hold the
// caller's folder; none when it cannot be started. The exit status does not matter: lsof exits 1
// when it finds nothing, and whatever it printed is still read.
std::optional<std::string> runLsof(const std::filesystem::path& lsof, const std::vector<std::string>& arguments) {
    try {
        auto result =
            ZorvProcessRunner::run(lsof, arguments, platform::host::neutralWorkingFolder(), std::nullopt, true);
        return result.stdoutString();
    } catch (...) {
        return std::nullopt;
    }
}

// Whether lsof's FD column names an open descriptor: its number, then the access mode and lock letters
// ("3u", "12wW"). Everything else ("cwd", "rtd", "txt", "mem", "DEL", "mmap", …) is a use of the file
// by name, not a descriptor on it.
bool isOpenDescriptor(std::string_view fd) {
    return !fd.empty() && fd.front() >= '0' && fd.front() <= '9';
}

// A text with each run of white space made one blank: lsof's columns are read that way, so a name is
// compared with what the listing can show of it.
std::string withSingleBlanks(std::string_view text) {
    return inputtext::joinFrom(inputtext::fields(text), 0);
}

// Whether the working folder lsof listed for `pid` as `listedName` is `folder` itself (and not an item
// directly in it, which a folder listing shows too). lsof escapes bytes it cannot print, so a name
// that does not match is asked of the system.
bool isWorkingFolder(std::int32_t pid, const std::string& listedName, const std::string& folder) {
    if (withSingleBlanks(listedName) == withSingleBlanks(folder)) {
        return true;
    }
    const auto workingFolder = platform::process::workingDirectory(pid);
    return workingFolder && *workingFolder == folder;
}

} // namespace

PortAndLockScannerService::PortAndLockScannerService(OwnProcessFamily own)
    : lsof_(platform::tools::lsofExecutable()), own_(std::move(own)) {}

PortAndLockScannerService::PortAndLockScannerService(std::filesystem::path lsofExecutable, OwnProcessFamily own)
    : lsof_(std::move(lsofExecutable)), portsFromLsof_(true), own_(std::move(own)) {}

PortAndLockScannerService::ProcessIndex
PortAndLockScannerService::indexByPID(const std::vector<ProcessEntry>& processes) {
    ProcessIndex index;
    index.reserve(processes.size());
    for (const auto& process : processes) {
        index.emplace(process.pid, process);
    }
    return index;
}

std::vector<ListeningPortEntry> PortAndLockScannerService::listeningPortsFromLsof(const OwnerNamer& nameOwners) const {
    std::vector<ListeningPortEntry> entries;
    if (!platform::isExecutableFile(lsof_)) {
        return entries;
    }
    std::vector<std::string> outputs;
    const std::vector<std::vector<std::string>> passes = {{"-nP", "-iTCP", "-sTCP:LISTEN"}, {"-nP", "-iUDP"}};
    for (const auto& arguments : passes) {
        if (auto output = runLsof(lsof_, arguments)) {
            outputs.push_back(std::move(*output));
        }
    }
    // The listing names the owners once they are known: read once for their ids, then with names.
    std::vector<std::int32_t> owners;
    for (const auto& output : outputs) {
        for (const auto& entry : parseListeningLsofOutput(output, {})) {
            owners.push_back(entry.pid);
        }
    }
    const ProcessIndex procByPID = indexByPID(nameOwners(uniqueIDs(std::move(owners))));
    for (const auto& output : outputs) {
        for (auto& entry : parseListeningLsofOutput(output, procByPID)) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

PortScan PortAndLockScannerService::listeningPortsFromKernel(const OwnerNamer& nameOwners) {
    auto listing = platform::sockets::listeningSockets();
    if (listing.readError != 0) {
        return {{}, listing.readError};
    }
    auto& sockets = listing.sockets;
    std::vector<ListeningPortEntry> entries;
    std::vector<std::int32_t> owners;
    for (const auto& socket : sockets) {
        if (!socket.ownerHidden) {
            owners.push_back(socket.pid);
        }
    }
    const ProcessIndex procByPID = indexByPID(nameOwners(uniqueIDs(std::move(owners))));
    for (auto& socket : sockets) {
        const std::string state = socket.protocol == "UDP" ? "BOUND" : socket.state;
        auto [host, port] = splitHostAndPort(socket.endpoint);
        if (port < 1) {
            continue;
        }
        if (socket.ownerHidden) {
            entries.emplace_back(0, ListeningPortEntry::hiddenOwnerName, "", socket.protocol, port, std::move(host),
                                 std::move(socket.endpoint), state);
            entries.back().ownerHidden = true;
            continue;
        }
        Owner owner = ownerOf(socket.pid, socket.command, procByPID);
        entries.emplace_back(socket.pid, std::move(owner.name), std::move(owner.executablePath), socket.protocol, port,
                             std::move(host), std::move(socket.endpoint), state);
    }
    // The TCP pass before the UDP one, as the two lsof passes give them.
    std::stable_partition(entries.begin(), entries.end(),
                          [](const ListeningPortEntry& entry) { return entry.protocolName == "TCP"; });
    return {std::move(entries), 0};
}

PortScan PortAndLockScannerService::scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) const {
    return scanListeningPortsNamingOwners([&](const std::vector<std::int32_t>&) { return knownProcesses; });
}

PortScan PortAndLockScannerService::scanListeningPortsNamingOwners(const OwnerNamer& nameOwners) const {
    auto found =
        portsFromLsof_ ? PortScan{listeningPortsFromLsof(nameOwners), 0} : listeningPortsFromKernel(nameOwners);
    if (found.readError != 0) {
        return found;
    }
    std::vector<ListeningPortEntry> entries;
    std::unordered_set<std::string> seen;
    for (auto& entry : found.ports) {
        if (seen.insert(entry.id).second) {
            entries.push_back(std::move(entry));
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const ListeningPortEntry& a, const ListeningPortEntry& b) {
        if (a.protocolName != b.protocolName) {
            return a.protocolName == "TCP";
        }
        if (a.portNumber != b.portNumber) {
            return a.portNumber < b.portNumber;
        }
        return text::localizedCaseInsensitiveCompare(a.processName, b.processName) < 0;
    });
    return {std::move(entries), 0};
}

std::vector<FileLockOwnerEntry>
PortAndLockScannerService::scanFileLocks(const std::string& path,
                                         const std::vector<ProcessEntry>& knownProcesses) const {
    return scanFileLocksNamingOwners(path, [&](const std::vector<std::int32_t>&) { return knownProcesses; }).owners;
}

FileLockScan PortAndLockScannerService::scanFileLocksNamingOwners(const std::string& path,
                                                                  const OwnerNamer& nameOwners) const {
    // Matched on the item the kernel reaches: "link/../x" is the "x" beside the link's target.
    const auto resolved = platform::files::resolvedPath(path);
    if (!resolved) {
        return {};
    }
    std::error_code why;
    const auto item = platform::files::OpenedItem::open(*resolved, &why);
    if (!item) {
        return {{}, shortageIn(why)};
    }
    return holdsOnItem(*item, nameOwners);
}

int PortAndLockScannerService::shortageIn(const std::error_code& why) {
    const int error = why.value();
    return error == EMFILE || error == ENFILE || error == ENOMEM ? error : 0;
}

FileLockScan PortAndLockScannerService::scanOpenedItem(const platform::files::OpenedItem& item,
                                                       const std::vector<ProcessEntry>& knownProcesses) const {
    return holdsOnItem(item, [&](const std::vector<std::int32_t>&) { return knownProcesses; });
}

FileLockScan PortAndLockScannerService::holdsOnItem(const platform::files::OpenedItem& item,
                                                    const OwnerNamer& nameOwners) const {
    if (!portsFromLsof_) {
        return holdsFromKernel(item, nameOwners);
    }
    const std::string& resolvedPath = item.path();
    if (!resolvedPath.starts_with('/') || !platform::isExecutableFile(lsof_)) {
        return {};
    }
    // The path is absolute, so it can never be read as an option; "--" ends the options for a file.
    // "-R" adds each owner's parent, which tells the lister's own processes apart once they have ended.
    const auto output = runLsof(lsof_, {"-nP", "-R", item.isFolder() ? "+d" : "--", resolvedPath});
    if (!output || platform::files::resolvedPath(resolvedPath) != resolvedPath) {
        return {};
    }
    const auto listedParents = parentIDsInLsofOutput(*output);
    std::unordered_map<std::int32_t, bool> own;
    // The listing names the holders once they are known: read once for their ids, then with names.
    std::vector<std::int32_t> holders;
    for (const auto& hold : parseFileLockLsofOutput(*output, resolvedPath, {})) {
        holders.push_back(hold.pid);
    }
    auto holds = parseFileLockLsofOutput(*output, resolvedPath, indexByPID(nameOwners(uniqueIDs(std::move(holders)))));
    // The descriptor this program holds the item by is no hold.
    const std::string ownDescriptor = std::to_string(item.descriptor());
    const auto isOwnDescriptor = [&](const FileLockOwnerEntry& hold) {
        const std::string_view descriptor = hold.fileDescriptor;
        return hold.pid == ::getpid() && descriptor.starts_with(ownDescriptor) &&
               (descriptor.size() == ownDescriptor.size() || descriptor[ownDescriptor.size()] < '0' ||
                descriptor[ownDescriptor.size()] > '9');
    };
    std::erase_if(holds, [&](const FileLockOwnerEntry& hold) {
        return isOwnDescriptor(hold) || own_.isSelfOrDescendant(hold.pid, listedParents, &own);
    });
    return {std::move(holds), 0};
}

FileLockScan PortAndLockScannerService::holdsFromKernel(const platform::files::OpenedItem& item,
                                                        const OwnerNamer& nameOwners) const {
    auto [holds, shortage] = platform::holds::holdsOn(item);
    std::unordered_map<std::int32_t, std::int32_t> parents;
    std::vector<std::int32_t> holders;
    for (const auto& hold : holds) {
        parents.emplace(hold.pid, hold.parentPID);
        holders.push_back(hold.pid);
    }
    std::unordered_map<std::int32_t, bool> own;
    std::erase_if(holds, [&](const platform::holds::FileHold& hold) {
        return hold.pid <= 0 || own_.isSelfOrDescendant(hold.pid, parents, &own);
    });
    const auto names = indexByPID(nameOwners(uniqueIDs(std::move(holders))));
    std::vector<FileLockOwnerEntry> entries;
    std::unordered_set<std::string> seen;
    for (auto& hold : holds) {
        Owner owner = ownerOf(hold.pid, hold.command, names);
        FileLockOwnerEntry entry(hold.pid, std::move(owner.name), std::move(owner.executablePath),
                                 std::move(hold.descriptor), std::move(hold.path));
        if (seen.insert(entry.id).second) {
            entries.push_back(std::move(entry));
        }
    }
    return {std::move(entries), shortage};
}

std::vector<ListeningPortEntry> PortAndLockScannerService::parseListeningLsofOutput(std::string_view output,
                                                                                    const ProcessIndex& procByPID) {
    std::vector<ListeningPortEntry> entries;
    LsofReader reader;
    for (std::string_view line : inputtext::lines(output)) {
        auto read = reader.read(line);
        if (!read) {
            continue;
        }
        const std::string protocol(reader.node(*read));
        const std::string name = reader.name(*read);
        std::string state = protocol == "UDP" ? "BOUND" : "";
        std::string endpoint = name;
        const auto open = name.rfind('(');
        const auto close = name.rfind(')');
        if (open != std::string::npos && close != std::string::npos && open < close) {
            state = name.substr(open + 1, close - open - 1);
            endpoint = std::string(inputtext::trimBlanks(std::string_view(name).substr(0, open)));
        }
        if (endpoint.find("->") != std::string::npos) {
            continue; // a connected socket, not a listener
        }
        auto [host, port] = splitHostAndPort(endpoint);
        if (port < 1) {
            continue;
        }
        Owner owner = ownerOf(read->pid, read->fields[0], procByPID);
        entries.emplace_back(read->pid, std::move(owner.name), std::move(owner.executablePath), protocol, port,
                             std::move(host), std::move(endpoint), std::move(state));
    }
    return entries;
}

std::vector<FileLockOwnerEntry> PortAndLockScannerService::parseFileLockLsofOutput(std::string_view output,
                                                                                   const std::string& scannedPath,
                                                                                   const ProcessIndex& procByPID) {
    std::vector<FileLockOwnerEntry> entries;
    std::unordered_set<std::string> seen;
    LsofReader reader;
    for (std::string_view line : inputtext::lines(output)) {
        auto read = reader.read(line);
        if (!read) {
            continue;
        }
        const std::string_view descriptor = reader.fd(*read);
        std::string name = reader.name(*read);
        const bool holds =
            isOpenDescriptor(descriptor) || (descriptor == "cwd" && isWorkingFolder(read->pid, name, scannedPath));
        if (!holds) {
            continue;
        }
        Owner owner = ownerOf(read->pid, read->fields[0], procByPID);
        FileLockOwnerEntry entry(read->pid, std::move(owner.name), std::move(owner.executablePath),
                                 std::string(descriptor), std::move(name));
        if (seen.insert(entry.id).second) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::unordered_map<std::int32_t, std::int32_t>
PortAndLockScannerService::parentIDsInLsofOutput(std::string_view output) {
    std::unordered_map<std::int32_t, std::int32_t> parents;
    LsofReader reader;
    for (std::string_view line : inputtext::lines(output)) {
        if (auto read = reader.read(line); read && read->parentPID) {
            parents.emplace(read->pid, *read->parentPID);
        }
    }
    return parents;
}

std::pair<std::string, std::int64_t> PortAndLockScannerService::splitHostAndPort(std::string_view endpoint) {
    const auto colon = endpoint.rfind(':');
    if (colon == std::string_view::npos) {
        return {std::string(endpoint), 0};
    }
    const auto port = inputtext::parseDecimal<std::int64_t>(endpoint.substr(colon + 1));
    return {std::string(endpoint.substr(0, colon)), port.value_or(0)};
}

std::optional<std::string> PortAndLockScannerService::resolveExecutablePath(std::int32_t pid) {
    auto path = platform::process::executablePath(pid);
    if (!path) {
        return std::nullopt;
    }
    return text::repairUtf8(*path);
}

std::set<std::int32_t> PortAndLockScannerService::portOwnerPIDs(const std::vector<ListeningPortEntry>& ports,
                                                                std::int64_t port) {
    std::set<std::int32_t> owners;
    for (const auto& entry : ports) {
        if (entry.portNumber == port && !entry.ownerHidden && entry.pid > 0) {
            owners.insert(entry.pid);
        }
    }
    return owners;
}

bool PortAndLockScannerService::portHasHiddenOwner(const std::vector<ListeningPortEntry>& ports, std::int64_t port) {
    return std::any_of(ports.begin(), ports.end(), [port](const ListeningPortEntry& entry) {
        return entry.portNumber == port && entry.ownerHidden;
    });
}

UnlockPlan PortAndLockScannerService::planUnlock(const std::vector<FileLockOwnerEntry>& holders,
                                                 const OwnProcessFamily& own) {
    UnlockPlan plan;
    std::set<std::int32_t> seen;
    for (const auto& holder : holders) {
        if (holder.pid < 2 || holder.pid == own.pid() || !seen.insert(holder.pid).second) {
            continue;
        }
        if (auto reason = own.reasonToSpare(holder.pid)) {
            plan.spared.push_back({holder.pid, holder.processName, *reason});
        } else {
            plan.targets.insert(holder.pid);
        }
    }
    return plan;
}

} // namespace zorv
