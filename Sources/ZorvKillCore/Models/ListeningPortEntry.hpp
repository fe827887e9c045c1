#pragma once

#include <cstdint>
#include <string>

namespace zorv {

// One listening TCP socket or bound UDP socket with the process that owns it.
struct ListeningPortEntry {
    std::string id; // pid, protocol, endpoint and state joined by hyphens
    std::int32_t pid = 0;
    std::string processName;
    std::string executablePath;
    std::string protocolName; // "TCP" or "UDP"
    std::int64_t portNumber = 0;
    std::string bindAddress; // before the endpoint's last colon: "*", "127.0.0.1", "[::1]"
    std::string endpoint;    // address and port as lsof prints them, without the state
    std::string state;       // "LISTEN"; "BOUND" for a UDP socket lsof gives no state; else empty
    // Another user's socket whose process this program may not see: `pid` 0, `processName`
    // `hiddenOwnerName`, no path. Nothing here can end it; an administrator can.
    bool ownerHidden = false;
    // When the owner started (clock ticks after boot), read just after the scan so an act on the row
    // reaches that process only; 0 when unknown. Never printed or stored.
    std::uint64_t startTime = 0;

    static constexpr const char* hiddenOwnerName = "another user";

    ListeningPortEntry() = default;
    ListeningPortEntry(std::int32_t pid, std::string processName, std::string executablePath, std::string protocolName,
                       std::int64_t portNumber, std::string bindAddress, std::string endpoint, std::string state)
        : id(std::to_string(pid) + "-" + protocolName + "-" + endpoint + "-" + state), pid(pid),
          processName(std::move(processName)), executablePath(std::move(executablePath)),
          protocolName(std::move(protocolName)), portNumber(portNumber), bindAddress(std::move(bindAddress)),
          endpoint(std::move(endpoint)), state(std::move(state)) {}

    bool operator==(const ListeningPortEntry&) const = default;
};

} // namespace zorv
