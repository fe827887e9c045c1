#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

// Finds an executable by file name for the suite's sibling tools.
class ZorvBinaryLocator {
public:
    // The candidates in order: the bundle's resources folder + "bin/" + name, the resources folder +
    // name, each extra folder, the platform's program folders (platform::tools::programFolders()), then
    // each entry of PATH (relative ones against the current folder). Returns the first that is an
    // executable file the administrator or this user alone controls (platform::isTrustedProgram). `bundleResources` is
    // the program's resources folder (platform::paths::resources() for the running program), or none.
    static std::optional<std::filesystem::path>
    locate(const std::string& name, const std::optional<std::filesystem::path>& bundleResources = std::nullopt,
           const std::vector<std::filesystem::path>& extraSearchDirectories = {});
};

} // namespace zorv
