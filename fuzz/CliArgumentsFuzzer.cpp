// The tool's argument reading: the input's NUL-separated parts are the arguments after the program
// name. Only the reading runs; no command is carried out.
#include "FuzzInput.hpp"
#include "ZorvKillCLI/CommandLine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace cli = zorv::cli;
    auto arguments = zorv::fuzz::splitAtNul(zorv::fuzz::text(data, size));
    auto invocation = cli::readInvocation(arguments);
    if (!invocation) {
        return 0;
    }
    if (auto command = cli::commandForWord(invocation->commandWord)) {
        (void)cli::usageLine(*command, arguments.front());
    }
    if (invocation->firstPositional) {
        (void)cli::parseWholeNumber(*invocation->firstPositional);
        if (auto pid = cli::parseProcessIdentifier(*invocation->firstPositional)) {
            auto number = cli::parseWholeNumber(*invocation->firstPositional);
            zorv::fuzz::require(number && *number == *pid, "a process identifier is a whole number");
        }
    }
    return 0;
}
