#include "ZorvPlatform/OwnProcess.hpp"

#include <fstream>

namespace zorv::platform::ownProcess {

std::string name() {
    std::ifstream comm("/proc/self/comm");
    std::string line;
    std::getline(comm, line);
    return line;
}

} // namespace zorv::platform::ownProcess
