#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The name of a process that runs a script: an interpreter (python3, perl, node, bash …) started with
// a script is known by the script, with the interpreter beside it ("backup.py (python3)"), as other
// monitors show the command line. Only the program's file name decides whether the arguments are
// worth reading, so a listing reads the arguments of interpreters alone.
class ScriptedProcessName {
public:
    // Whether a program of this file name runs scripts given as arguments ("python3.11", "bash").
    static bool isInterpreter(std::string_view programFileName);

    // The shown name for these arguments (the program first): the script's file name with the
    // interpreter's in brackets; none when the interpreter runs no script (an inline command, an
    // interactive session, standard input) or the program is no interpreter.
    static std::optional<std::string> name(const std::vector<std::string>& arguments);

    // The script argument alone, as given: a path, or a module name for `python -m`.
    static std::optional<std::string> script(const std::vector<std::string>& arguments);
};

} // namespace zorv
