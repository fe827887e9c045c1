/*
 * Supplies the coordinator with the desktop's state by translating the platform layer's workspace
 * records into AutoFreezeApplication values. The executable's file name is looked up separately
 * for each pid, as a further name for rules to match. Activation events bypass the workspace
 * object: they come from a platform observer, which lives as long as the handle given to the
 * caller.
 */
#include "ZorvKillApp/Services/AutoFreezeDesktop.hpp"

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvPlatform/FrontmostApplication.hpp"
#include "ZorvPlatform/ProcessDetails.hpp"
#include "ZorvPlatform/Workspace.hpp"

#include <filesystem>

namespace zorv::app {
namespace {

// Owns the platform observer, so releasing this handle destroys the observer with it.
class ActiveWindowObservation final : public AutoFreezeDesktop::Observation {
public:
    explicit ActiveWindowObservation(std::unique_ptr<platform::FrontmostApplicationObserver> observer)
        : observer_(std::move(observer)) {}

private:
    std::unique_ptr<platform::FrontmostApplicationObserver> observer_;
};

class AutoFreezeSystemDesktop final : public AutoFreezeDesktop {
public:
    std::vector<AutoFreezeApplication> runningApplications() override {
        std::vector<AutoFreezeApplication> applications;
        // The process list names apps in the interface language; so must the matching.
        for (auto& running :
             workspace_->runningApplications([] { return std::string(ZorvLanguage::current().code()); })) {
            AutoFreezeApplication application;
            application.pid = running.pid;
            application.localizedName = std::move(running.localizedName);
            application.bundleIdentifier = std::move(running.bundleIdentifier);
            // Without a path, processName stays unset and the rules can match only by id or
            // localized name. A path of /usr/bin/editor gives "editor".
            if (auto path = platform::process::executablePath(running.pid); path && !path->empty()) {
                application.processName = std::filesystem::path(*path).filename().string();
            }
            applications.push_back(std::move(application));
        }
        return applications;
    }

    std::optional<std::int32_t> frontmostApplicationPID() override { return workspace_->frontmostApplicationPID(); }

    std::unique_ptr<Observation> observeActivations(ActivationHandler handler) override {
        auto observer = platform::observeFrontmostApplication(std::move(handler));
        // Passed on as null, since a handle around no observer would look like a working watch.
        if (!observer) {
            return nullptr;
        }
        return std::make_unique<ActiveWindowObservation>(std::move(observer));
    }

private:
    std::shared_ptr<platform::Workspace> workspace_ = platform::makeWorkspace();
};

} // namespace

std::shared_ptr<AutoFreezeDesktop> makeAutoFreezeSystemDesktop() {
    return std::make_shared<AutoFreezeSystemDesktop>();
}

} // namespace zorv::app
