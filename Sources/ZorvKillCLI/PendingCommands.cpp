#include "ZorvKillCLI/ZorvKillCLI.hpp"

// Commands whose services are still being built answer with a clear error instead of a result.
namespace zorv::cli {
namespace {

int notAvailable(Console& console, bool jsonMode) {
    ZorvKillCLI::emitError(console, "This command is not available yet in this build.", jsonMode);
    return 1;
}

} // namespace

int ZorvKillCLI::runSuiteStatus(Console& c, bool j) {
    return notAvailable(c, j);
}
int ZorvKillCLI::runSuiteCommand(Console& c, CommandKind, bool j) {
    return notAvailable(c, j);
}

} // namespace zorv::cli
