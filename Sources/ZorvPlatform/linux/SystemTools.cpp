#include "ZorvPlatform/SystemTools.hpp"

namespace zorv::platform::tools {

std::filesystem::path lsofExecutable() {
    return "/usr/bin/lsof";
}

} // namespace zorv::platform::tools
