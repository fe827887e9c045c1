#include "ZorvKillCLI/ToolSnapshot.hpp"

#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"

#include <cerrno>
#include <cstring>

namespace zorv::cli {

ProcessSnapshot takeFreshSnapshot() {
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    return service.captureSnapshot(95);
}

ProcessSnapshot takeActSnapshot() {
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    return service.actSnapshot();
}

ProcessSnapshot takeFreshTroubledSnapshot() {
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    return service.captureTroubledSnapshot(95);
}

std::optional<std::string> unreadTableMessage(int errorNumber) {
    if (errorNumber == 0) {
        return std::nullopt;
    }
    std::string why;
    switch (errorNumber) {
    case EMFILE:
        why = "too many open files";
        break;
    case ENFILE:
        why = "too many open files in the system";
        break;
    case ENOMEM:
        why = "out of memory";
        break;
    default:
        why = std::strerror(errorNumber);
        if (!why.empty() && why.front() >= 'A' && why.front() <= 'Z') {
            why.front() = static_cast<char>(why.front() - 'A' + 'a');
        }
        break;
    }
    return "zorvkill: could not read the process table: " + why;
}

} // namespace zorv::cli
