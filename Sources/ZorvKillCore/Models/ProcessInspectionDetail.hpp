/*
 * Holds what was found out about one process as plain values, with its parent and children as full
 * ProcessEntry values.
 */
#pragma once

#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// One open socket of an inspected process; its identity joins protocol, endpoint and state.
struct ProcessPortBinding {
    std::string id;
    std::string protocolName;
    std::string endpoint;
    std::string state;

    ProcessPortBinding() = default;
    // Members are built in declaration order, so id is joined from the parameters before they are
    // moved from: "tcp", "*:80" and "LISTEN" give "tcp-*:80-LISTEN". Changing a field later does
    // not rebuild it.
    ProcessPortBinding(std::string protocolName, std::string endpoint, std::string state)
        : id(protocolName + "-" + endpoint + "-" + state), protocolName(std::move(protocolName)),
          endpoint(std::move(endpoint)), state(std::move(state)) {}

    bool operator==(const ProcessPortBinding&) const = default;
};

// The inspector's detail of one process.
struct ProcessInspectionDetail {
    std::int32_t pid = 0;
    std::string commandLine;
    std::optional<std::string> workingDirectory;
    std::optional<std::string> bundleVersion;
    std::optional<std::int64_t> binarySizeBytes;
    std::vector<ProcessPortBinding> openPorts;
    std::vector<std::string> openFilesSample;
    std::vector<std::string> recentDiagnosticFiles;
    std::optional<ProcessEntry> parentEntry;
    std::vector<ProcessEntry> childEntries;

    // Parent and child entries compare by ProcessEntry's own equality, so a different start time
    // alone leaves two details equal.
    bool operator==(const ProcessInspectionDetail&) const = default;
};

} // namespace zorv
