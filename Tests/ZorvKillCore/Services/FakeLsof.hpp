#pragma once

#include "Support/TestEnvironment.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::testing {

// A stand-in for lsof: a script that records its arguments, one a line, and prints a saved listing
// chosen by the arguments (the first pattern the joined arguments contain). It exits 1, as lsof
// does when it finds nothing, so callers must read its output whatever the status.
class FakeLsof {
public:
    struct Reply {
        std::string argumentPattern; // e.g. "-iTCP"; empty matches anything
        std::filesystem::path listing;
    };

    explicit FakeLsof(const std::vector<Reply>& replies) {
        std::ostringstream script;
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" << argumentLog().string()
               << "'\ncase \"$*\" in\n";
        for (const auto& reply : replies) {
            script << "  *" << reply.argumentPattern << "*) cat '" << reply.listing.string() << "' ;;\n";
        }
        script << "esac\nexit 1\n";
        writeFile(executable(), script.str());
        std::filesystem::permissions(executable(), std::filesystem::perms::owner_all);
    }

    std::filesystem::path executable() const { return folder_ / "lsof"; }

    // Every argument of every run so far, in order; empty when it never ran.
    std::vector<std::string> arguments() const {
        std::vector<std::string> result;
        std::ifstream log(argumentLog());
        for (std::string line; std::getline(log, line);) {
            result.push_back(line);
        }
        return result;
    }

private:
    std::filesystem::path argumentLog() const { return folder_ / "arguments.log"; }

    TemporaryFolder folder_;
};

} // namespace zorv::testing
