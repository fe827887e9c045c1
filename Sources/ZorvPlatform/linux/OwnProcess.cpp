#include "ZorvPlatform/OwnProcess.hpp"
#include "ZorvPlatform/Files.hpp"

namespace zorv::platform::ownProcess {

std::string name() {
    auto line = files::read("/proc/self/comm").value_or("");
    if (const auto end = line.find('\n'); end != std::string::npos) {
        line.resize(end);
    }
    return line;
}

} // namespace zorv::platform::ownProcess
