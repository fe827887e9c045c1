#pragma once

#include "ZorvPlatform/Processes.hpp"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace zorv {

// The scripts that interpreters run (see `ScriptedProcessName`), read from each process's arguments and
// working folder once for as long as the process keeps its identity: its id, its start time and the
// executable it runs. A new process under a reused id, or one that replaced its program, is read
// afresh. Guarded by its own mutex; only interpreters are kept.
class InterpreterScripts {
public:
    // The name a script is shown by, with the interpreter beside it, and the script itself, a relative
    // path placed in the process's working folder.
    struct Script {
        std::string name;
        std::string path;

        bool operator==(const Script&) const = default;
    };

    // The script the process runs; none when its program (`fileName`, the file name of
    // `executablePath`) is no interpreter, or when it runs no script. Only an interpreter's arguments
    // are ever read.
    std::optional<Script> scriptOf(platform::ProcessSource& source, std::int32_t pid, std::uint64_t startTime,
                                   const std::string& executablePath, const std::string& fileName);

    // Ends a pass over every process: what no call since the last `endPass` asked for is forgotten
    // (those processes have ended), and the room of a table that shrank is given back.
    void endPass();

    // How many processes are kept now.
    std::size_t size() const;

private:
    struct Kept {
        std::uint64_t startTime = 0;
        std::string executablePath;
        std::optional<Script> script;
        std::uint64_t askedInPass = 0;
    };

    mutable std::mutex mutex_; // guards the two below
    std::unordered_map<std::int32_t, Kept> kept_;
    std::uint64_t pass_ = 0;
};

} // namespace zorv
