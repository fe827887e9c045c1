#include "ZorvKillCLI/ToolSnapshot.hpp"

#include "ZorvKillCore/Services/ProcessSnapshotService.hpp"
#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"

namespace zorv::cli {

ProcessSnapshot takeFreshSnapshot() {
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    return service.captureSnapshot(95);
}

ProcessSnapshot takeFreshSnapshotWithoutDiskCounters() {
    ProcessSnapshotService service(std::make_shared<UnresponsiveDetectorService>());
    return service.captureSnapshot(95, false);
}

} // namespace zorv::cli
