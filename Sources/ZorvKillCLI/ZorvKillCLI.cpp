/*
 * Reads the arguments, finds the command, checks what was passed to it and hands over to one `run`
 * method, whose return value becomes the exit status. Refusals on the way go through `emitError`,
 * so they follow the chosen output mode. The order matters: arguments are checked before the
 * dispatch, so a refused call has not acted on anything.
 */
#include "ZorvKillCLI/ZorvKillCLI.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"

#include <charconv>
#include <cmath>

namespace zorv::cli {

int ZorvKillCLI::main(const std::vector<std::string>& arguments, Console& console) {
    auto invocation = readInvocation(arguments);
    if (!invocation) {
        console.out << usageText() << '\n';
        return 0;
    }
    const bool json = invocation->jsonMode;
    auto command = commandForWord(invocation->commandWord);
    if (!command) {
        emitError(console, "Unknown command '" + invocation->commandWord + "'. Run 'zorvkill help'.", json);
        return 1;
    }
    const auto& positional = invocation->firstPositional;
    // Nothing runs on arguments the command does not understand: an option it does not know may be
    // one the user counted on ("--dry-run"), so acting anyway could do what was not meant.
    if (auto problem = argumentProblem(*command, *invocation)) {
        const auto line = usageLine(*command, invocation->commandWord);
        // An empty problem text means that the usage line says enough by itself; otherwise the
        // problem comes first.
        emitError(console, problem->empty() ? line : *problem + " " + line, json);
        return usageExitStatus;
    }
    switch (command->kind) {
    case CommandKind::help:
        console.out << usageText() << '\n';
        return 0;
    case CommandKind::suiteStatus:
        return runSuiteStatus(console, json);
    case CommandKind::ramOffload:
    case CommandKind::ramThaw:
        return runSuiteCommand(console, command->kind, json);
    case CommandKind::frozen:
        return runFrozen(console, json);
    case CommandKind::killFrozen:
        return runKillFrozen(console, json);
    case CommandKind::top:
        // The word is optional here and falls back to "cpu". The cases below that dereference
        // `positional` without a test depend on `argumentProblem` having refused a call that lacks
        // it.
        return runTop(console, positional ? text::lowercased(*positional) : "cpu", json);
    case CommandKind::ports:
        return runPorts(console, json);
    case CommandKind::freePort:
        return runFreePort(console, parseWholeNumber(*positional).value_or(0), json);
    case CommandKind::locks:
        return runLocks(console, *positional, json);
    case CommandKind::unlock:
        return runUnlock(console, *positional, json);
    case CommandKind::processAction:
        return runProcessAction(console, *positional, *command->action, json);
    case CommandKind::crashes:
        return runCrashes(console, json);
    case CommandKind::startup:
        return runStartup(console, json);
    }
    // Reached only when the kind matches none of the cases, which counts as a failure.
    return 1;
}

// In JSON mode the error goes to standard output, where a script reads its result, with the
// message under both `error` and `summary`. In text mode it goes to standard error.
void ZorvKillCLI::emitError(Console& console, const std::string& message, bool jsonMode) {
    if (jsonMode) {
        printJSON(console, {{"ok", false}, {"error", message}, {"summary", message}});
    } else {
        console.err << terminalSafe(message) << '\n';
    }
}

// Prints nothing at all when the value cannot be encoded.
void ZorvKillCLI::printJSON(Console& console, const json::Json& value) {
    if (auto text = json::encode(value)) {
        console.out << *text << '\n';
    }
}

// Values that are not finite are spelled out first, so NaN reads "nan" whatever its sign. Others
// are rounded without a locale: 12.36 gives "12.4".
std::string oneDecimal(double value) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

} // namespace zorv::cli
