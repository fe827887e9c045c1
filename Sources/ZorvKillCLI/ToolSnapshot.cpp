#include "ZorvKillCLI/ToolSnapshot.hpp"

#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"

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

} // namespace zorv::cli
