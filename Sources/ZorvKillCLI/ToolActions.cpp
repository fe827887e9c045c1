#include "ZorvKillCLI/ToolActions.hpp"

#include "ZorvKit/System/ZorvSuiteCLIBridge.hpp"

namespace zorv::cli {

void postDataChanged() {
    platform::Announcements::system().post("com.vantorel.suite.datachanged.zorvkill");
}

} // namespace zorv::cli
