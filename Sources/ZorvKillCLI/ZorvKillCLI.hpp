#pragma once

#include "ZorvKillCLI/CommandLine.hpp"
#include "ZorvKillCLI/TerminalText.hpp"
#include "ZorvKillCLI/TextSink.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorv::cli {

// Where the tool writes: standard output and standard error in the program, strings in tests.
struct Console {
    TextSink& out;
    TextSink& err;
};

// The exit status of a run whose arguments do not fit its command (nothing was done).
inline constexpr int usageExitStatus = 1;

// The command-line tool: one command per run. Every handler returns the exit status of its run.
struct ZorvKillCLI {
    // Reads the arguments after the program name, runs one command and returns the exit status.
    static int main(const std::vector<std::string>& arguments, Console& console);

    // Reports an error: the message on standard error in text mode (through `terminalSafe`: it may
    // quote the user's arguments), the error object on standard output in JSON mode. The caller exits with a failure
    // status right after.
    static void emitError(Console& console, const std::string& message, bool jsonMode);

    // Prints one compact JSON object with sorted keys and a line feed; prints nothing when the
    // value cannot be encoded (a non-finite number).
    static void printJSON(Console& console, const json::Json& value);

    static int runFrozen(Console& console, bool jsonMode);
    static int runKillFrozen(Console& console, bool jsonMode);
    static int runProcessAction(Console& console, const std::string& target, KillAction action, bool jsonMode);
    static int runPorts(Console& console, bool jsonMode);
    static int runFreePort(Console& console, long port, bool jsonMode);
    static int runLocks(Console& console, const std::string& path, bool jsonMode);
    static int runUnlock(Console& console, const std::string& path, bool jsonMode);
    static int runTop(Console& console, const std::string& metricWord, bool jsonMode);
    static int runCrashes(Console& console, bool jsonMode);
    static int runStartup(Console& console, bool jsonMode);
    static int runSuiteStatus(Console& console, bool jsonMode);
    static int runSuiteCommand(Console& console, CommandKind kind, bool jsonMode);
};

// "%.1f" without the process locale.
std::string oneDecimal(double value);

} // namespace zorv::cli
