// lsof output as the inspector and the port and lock scanner read it. Each input goes through all
// six readers: the socket list of one process, the open files (-F fields), the holders (-t), the
// listening sockets, the holds on a path and the parents a listing names.
#include "FuzzInput.hpp"
#include "ZorvKillCore/Services/PortAndLockScannerService.hpp"
#include "ZorvKillCore/Services/ProcessInspectorService.hpp"

namespace {

const zorv::PortAndLockScannerService::ProcessIndex& knownProcesses() {
    static const auto index = [] {
        zorv::ProcessEntry init;
        init.pid = 1;
        init.name = "systemd";
        init.executablePath = "/usr/lib/systemd/systemd";
        zorv::ProcessEntry server;
        server.pid = 4242;
        server.ppid = 1;
        server.name = "server";
        server.executablePath = "/usr/bin/server";
        return zorv::PortAndLockScannerService::indexByPID({init, server});
    }();
    return index;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto input = zorv::fuzz::text(data, size);
    (void)zorv::ProcessInspectorService::parseLsofPortOutput(input);
    auto files = zorv::ProcessInspectorService::parseOpenFilesOutput(input, 20);
    zorv::fuzz::require(files.size() <= 20, "the open-file sample keeps to its limit");
    for (auto pid : zorv::ProcessInspectorService::parseHolderOutput(input)) {
        zorv::fuzz::require(pid >= 2, "holders below 2 are never listed");
    }
    for (const auto& entry : zorv::PortAndLockScannerService::parseListeningLsofOutput(input, knownProcesses())) {
        (void)zorv::PortAndLockScannerService::splitHostAndPort(entry.endpoint);
    }
    for (const auto& hold :
         zorv::PortAndLockScannerService::parseFileLockLsofOutput(input, "/tmp/scanned", knownProcesses())) {
        zorv::fuzz::require(hold.pid > 0, "holders below 1 are never listed");
    }
    for (const auto& [pid, parent] : zorv::PortAndLockScannerService::parentIDsInLsofOutput(input)) {
        zorv::fuzz::require(pid > 0, "parents are read for processes only");
    }
    (void)zorv::PortAndLockScannerService::splitHostAndPort(input);
    return 0;
}
