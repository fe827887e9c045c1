/*
 * Checks the file type and the three execute bits of the path, links followed; a path that cannot
 * be examined gives false.
 */
#include "ZorvPlatform/ChildProcess.hpp"

namespace zorv::platform {

bool hasExecutePermission(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status)) {
        return false;
    }
    using std::filesystem::perms;
    return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

} // namespace zorv::platform
