#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"

#include "ZorvKit/System/ZorvProcessRunner.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/InputText.hpp"
#include "ZorvPlatform/ProcessDetails.hpp"

#include <algorithm>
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

// The fields of one lsof line that can be read at all, with the owner's process id.
struct LsofLine {
    std::vector<std::string_view> fields;
    std::int32_t pid = 0;
};

std::optional<LsofLine> readLsofLine(std::string_view line) {
    line = inputtext::trimBlanks(line);
    if (line.empty() || line.starts_with("COMMAND")) {
        return std::nullopt;
    }
    LsofLine read{inputtext::fields(line), 0};
    if (read.fields.size() < 9) {
        return std::nullopt;
    }
    const auto pid = inputtext::parseDecimal<std::int32_t>(read.fields[1]);
    if (!pid || *pid <= 0) {
        return std::nullopt;
    }
    read.pid = *pid;
    return read;
}

// Runs lsof; none when it cannot be started. The exit status does not matter: lsof exits 1 when it
// finds nothing, and whatever it printed is still read.
std::optional<std::string> runLsof(const std::filesystem::path& lsof, const std::vector<std::string>& arguments) {
    try {
        auto result = ZorvProcessRunner::run(lsof, arguments, std::nullopt, std::nullopt, true);
        return result.stdoutString();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

PortAndLockScannerService::PortAndLockScannerService(std::filesystem::path lsofExecutable)
    : lsof_(std::move(lsofExecutable)) {}

PortAndLockScannerService::ProcessIndex
PortAndLockScannerService::indexByPID(const std::vector<ProcessEntry>& processes) {
    ProcessIndex index;
    index.reserve(processes.size());
    for (const auto& process : processes) {
        index.emplace(process.pid, process);
    }
    return index;
}

std::vector<ListeningPortEntry>
PortAndLockScannerService::scanListeningPorts(const std::vector<ProcessEntry>& knownProcesses) const {
    std::vector<ListeningPortEntry> entries;
    if (!platform::isExecutableFile(lsof_)) {
        return entries;
    }
    const ProcessIndex procByPID = indexByPID(knownProcesses);
    std::unordered_set<std::string> seen;
    const std::vector<std::vector<std::string>> passes = {{"-nP", "-iTCP", "-sTCP:LISTEN"}, {"-nP", "-iUDP"}};
    for (const auto& arguments : passes) {
        const auto output = runLsof(lsof_, arguments);
        if (!output) {
            continue;
        }
        for (auto& entry : parseListeningLsofOutput(*output, procByPID)) {
            if (seen.insert(entry.id).second) {
                entries.push_back(std::move(entry));
            }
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
    return entries;
}

std::vector<FileLockOwnerEntry>
PortAndLockScannerService::scanFileLocks(const std::string& path,
                                         const std::vector<ProcessEntry>& knownProcesses) const {
    if (!platform::isExecutableFile(lsof_) || path.empty()) {
        return {};
    }
    std::error_code error;
    std::filesystem::path standardized = std::filesystem::absolute(path, error).lexically_normal();
    if (error) {
        return {};
    }
    // "/a/b/" and "/a/b" name the same item; lsof is given the form without the trailing slash.
    std::string standardizedText = standardized.string();
    while (standardizedText.size() > 1 && standardizedText.back() == '/') {
        standardizedText.pop_back();
    }
    const auto status = std::filesystem::status(standardizedText, error);
    if (error || !std::filesystem::exists(status)) {
        return {};
    }
    const bool isFolder = std::filesystem::is_directory(status);
    const ProcessIndex procByPID = indexByPID(knownProcesses);
    // The path is absolute, so it can never be read as an option; "--" ends the options for a file.
    const auto output = runLsof(lsof_, {"-nP", isFolder ? "+d" : "--", standardizedText});
    if (!output) {
        return {};
    }
    return parseFileLockLsofOutput(*output, standardizedText, procByPID);
}

std::vector<ListeningPortEntry> PortAndLockScannerService::parseListeningLsofOutput(std::string_view output,
                                                                                    const ProcessIndex& procByPID) {
    std::vector<ListeningPortEntry> entries;
    for (std::string_view line : inputtext::lines(output)) {
        auto read = readLsofLine(line);
        if (!read) {
            continue;
        }
        const std::string protocol(read->fields[7]);
        const std::string name = inputtext::joinFrom(read->fields, 8);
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
                                                                                   const std::string& defaultPath,
                                                                                   const ProcessIndex& procByPID) {
    (void)defaultPath;
    std::vector<FileLockOwnerEntry> entries;
    std::unordered_set<std::string> seen;
    for (std::string_view line : inputtext::lines(output)) {
        auto read = readLsofLine(line);
        if (!read) {
            continue;
        }
        Owner owner = ownerOf(read->pid, read->fields[0], procByPID);
        FileLockOwnerEntry entry(read->pid, std::move(owner.name), std::move(owner.executablePath),
                                 std::string(read->fields[3]), inputtext::joinFrom(read->fields, 8));
        if (seen.insert(entry.id).second) {
            entries.push_back(std::move(entry));
        }
    }
    return entries;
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
        if (entry.portNumber == port) {
            owners.insert(entry.pid);
        }
    }
    return owners;
}

std::set<std::int32_t> PortAndLockScannerService::unlockablePIDs(const std::vector<FileLockOwnerEntry>& owners,
                                                                 std::int32_t ownPID, std::int32_t parentPID) {
    std::set<std::int32_t> holders;
    for (const auto& owner : owners) {
        if (owner.pid >= 2 && owner.pid != ownPID && owner.pid != parentPID) {
            holders.insert(owner.pid);
        }
    }
    return holders;
}

} // namespace zorv
