#include "ZorvKillCLI/StateFileNoticeOutput.hpp"
#include "ZorvKillCLI/ZorvKillCLI.hpp"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    zorv::cli::Console console{std::cout, std::cerr};
    int status = zorv::cli::ZorvKillCLI::main(arguments, console);
    zorv::cli::printStateFileNotices(console);
    std::cout.flush();
    return status;
}
