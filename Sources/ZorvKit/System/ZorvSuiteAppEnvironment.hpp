#pragma once

#include "ZorvKit/System/ZorvSuiteApp.hpp"
#include "ZorvPlatform/AppActivation.hpp"
#include "ZorvPlatform/AppLauncher.hpp"
#include "ZorvPlatform/Processes.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The local machine's side of the suite catalogue: where a suite app is installed, whether it runs,
// bringing it forward or starting it, and where its command-line tool is. Holds no state between
// calls: every answer consults the file system and the session afresh. The command bus and the
// bridge take one, so tests hand them a fake.
class ZorvSuiteAppEnvironment {
public:
    // `installFolders` are searched in order for the app's bundle, an item named raw value + ".app".
    explicit ZorvSuiteAppEnvironment(std::vector<std::filesystem::path> installFolders = defaultInstallFolders(),
                                     std::shared_ptr<platform::ProcessSource> processes = nullptr,
                                     std::shared_ptr<platform::AppActivation> activation = nullptr,
                                     std::shared_ptr<platform::AppLauncher> launcher = nullptr);
    virtual ~ZorvSuiteAppEnvironment() = default;

    // "Applications" in the home folder, then "/Applications".
    static std::vector<std::filesystem::path> defaultInstallFolders();

    // The environment of the running program with the default folders, shared by every caller.
    static std::shared_ptr<ZorvSuiteAppEnvironment> standard();

    // The first install folder holding an item (of any kind) named raw value + ".app"; none when no
    // folder has one. Subfolders are not searched.
    virtual std::optional<std::filesystem::path> installedURL(ZorvSuiteApp app) const;
    bool isInstalled(ZorvSuiteApp app) const { return installedURL(app).has_value(); }

    // Whether the app runs: its bundle identifier is owned on the session bus, or one of this user's
    // processes runs an executable named like the app (the raw value, ignoring case; the app's own
    // command-line tools do not count).
    virtual bool isRunning(ZorvSuiteApp app) const;

    // Brings a running app forward (its not being activatable still counts as launched) or starts the
    // installed one. False when it neither runs nor is installed, or its program cannot be started.
    virtual bool launch(ZorvSuiteApp app);

    // Starts the app's program from its installed location, asking for it to come forward when
    // `activate` is true. False when the location holds no program or it cannot be started.
    virtual bool openApplication(ZorvSuiteApp app, const std::filesystem::path& location, bool activate);

    // Where the app's command-line tool is: each extra folder, the installed bundle's "Contents/MacOS",
    // "Contents/Helpers" and "Contents/Resources/bin", "~/.local/bin" (each with every tool name in
    // order), then the executable locator for each name. Only an executable file the administrator
    // or this user alone controls counts (platform::isTrustedProgram); none when there is no such file.
    virtual std::optional<std::filesystem::path>
    cliExecutableURL(ZorvSuiteApp app, const std::vector<std::string>& extraSearchDirectories = {}) const;
    bool isCLIAvailable(ZorvSuiteApp app) const { return cliExecutableURL(app).has_value(); }

    // The program inside an installed location: the location itself when it is an executable file,
    // else "Contents/MacOS/" + raw value inside it; either only when it is a trusted program.
    static std::optional<std::filesystem::path> programInside(ZorvSuiteApp app, const std::filesystem::path& location);

private:
    // The first process of this user whose executable is the app, or the session-bus owner of its
    // name (0 when the bus does not say which process that is).
    std::optional<std::int32_t> runningProcess(ZorvSuiteApp app) const;

    std::vector<std::filesystem::path> installFolders_;
    std::shared_ptr<platform::ProcessSource> processes_;
    std::shared_ptr<platform::AppActivation> activation_;
    std::shared_ptr<platform::AppLauncher> launcher_;
};

} // namespace zorv
