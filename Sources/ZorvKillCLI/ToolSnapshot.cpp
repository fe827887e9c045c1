#include "ZorvKillCLI/ToolSnapshot.hpp"

#include "ZorvKillCore/Services/UnresponsiveDetectorService.hpp"
#include "ZorvPlatform/FileIdentity.hpp"
#include "ZorvPlatform/Workspace.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zorv::cli {
namespace {

// The desktop as a command that leaves its applications out sees it: none run, none is in front.
class NoDesktopApplications final : public platform::Workspace {
public:
    using Workspace::runningApplications;
    // The using-declaration above keeps the base's other overloads of this name visible, which
    // this override would otherwise hide.
    std::vector<platform::RunningApplication> runningApplications(const LanguageCode&) override { return {}; }
    std::optional<int32_t> frontmostApplicationPID() override { return std::nullopt; }
};

} // namespace

ProcessSnapshotService toolSnapshotService(DesktopNames names) {
    if (names == DesktopNames::asked) {
        return ProcessSnapshotService(std::make_shared<UnresponsiveDetectorService>());
    }
    // Without a probe the detector asks no window; the report folders are the usual ones.
    return ProcessSnapshotService(std::make_shared<UnresponsiveDetectorService>(nullptr), nullptr,
                                  std::make_shared<NoDesktopApplications>());
}

ProcessActionPlatform toolActionPlatform(DesktopNames names) {
    ProcessActionPlatform platform;
    // `names` is captured by value because the callable outlives this function. Each call builds a
    // new service and leaves out the owner names.
    platform.describeProcesses = [names](const std::vector<std::int32_t>& pids) {
        return toolSnapshotService(names).namedProcesses(pids, ProcessSnapshotService::OwnerNames::leftOut);
    };
    return platform;
}

DesktopNames desktopNamesFor(const std::vector<GuardedAppRule>& rules) {
    // With "/opt/a/tool" the rule needs the desktop names only if no file is found there; with
    // "tool" it does not, and with no path or an empty one it does. An empty rule list gives
    // `leftOut`.
    const bool anyByNames = std::any_of(rules.begin(), rules.end(), [](const GuardedAppRule& rule) {
        if (!rule.executablePath || rule.executablePath->empty()) {
            return true;
        }
        // A bare file name always decides; a full path only while it leads to a file.
        return rule.executablePath->front() == '/' && !platform::files::identityOf(*rule.executablePath);
    });
    return anyByNames ? DesktopNames::asked : DesktopNames::leftOut;
}

ProcessSnapshot takeFreshSnapshot(DesktopNames names) {
    return toolSnapshotService(names).captureSnapshot(95);
}

ProcessSnapshot takeActSnapshot(DesktopNames names) {
    return toolSnapshotService(names).actSnapshot();
}

ProcessSnapshot takeFreshTroubledSnapshot() {
    return toolSnapshotService().captureTroubledSnapshot(95);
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
        // The text is copied into `why` at once, as a later `strerror` call may overwrite the
        // library's buffer. The first letter is lowered because the text follows a colon:
        // "Permission denied" becomes "permission denied".
        why = std::strerror(errorNumber);
        if (!why.empty() && why.front() >= 'A' && why.front() <= 'Z') {
            why.front() = static_cast<char>(why.front() - 'A' + 'a');
        }
        break;
    }
    return "zorvkill: could not read the process table: " + why;
}

} // namespace zorv::cli
