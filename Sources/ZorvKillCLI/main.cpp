#include "ZorvKillCLI/ZorvKillCLI.hpp"
#include "ZorvPlatform/StandardStreams.hpp"

#include <cerrno>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    const auto streams = zorv::platform::streams::prepare();
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    zorv::cli::Console console{std::cout, std::cerr};
    int status = zorv::cli::ZorvKillCLI::main(arguments, console);
    errno = 0;
    std::cout.flush();
    const int writeError = errno;
    // The command has done (and logged) what it did; the report of it is what did not arrive.
    if (streams.outputWasClosed || !std::cout) {
        const char* reason = streams.outputWasClosed ? "standard output is closed"
                             : writeError != 0       ? std::strerror(writeError)
                                                     : "write failed";
        std::cerr << "zorvkill: could not write the output: " << reason << '\n';
        return status == 0 ? 1 : status;
    }
    return status;
}
