/*
 * Turns the command-line words into a command with its arguments, and words the answer to a wrong
 * call; it runs no command itself. readInvocation sorts the raw words, commandForWord finds the
 * command for the first one, and argumentProblem checks the others against what that command
 * takes. usageLine and usageText supply the help wording. The command table and the usage rows are
 * separate lists, so a new command has to be entered in both.
 */
#include "ZorvKillCLI/CommandLine.hpp"

#include "ZorvKillCore/Services/ProcessTargeting.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"

#include <array>
#include <charconv>
#include <limits>

namespace zorv::cli {
namespace {

// Words that share one command. They must be written in lower case, because the lookup compares
// them exactly with a lower-cased word.
struct Row {
    std::vector<std::string> words;
    Command command;
};

// Built once, at the first call. No word stands in two rows, so their order does not matter. Near
// names differ in meaning: "thaw" is the RAM command, while "thaw-pid" and "unfreeze" resume a
// process.
const std::vector<Row>& commandTable() {
    static const std::vector<Row> rows = {
        {{"status", "suite", "vm"}, {CommandKind::suiteStatus, std::nullopt}},
        {{"ram-offload", "offload"}, {CommandKind::ramOffload, std::nullopt}},
        {{"ram-thaw", "thaw"}, {CommandKind::ramThaw, std::nullopt}},
        {{"frozen", "hung"}, {CommandKind::frozen, std::nullopt}},
        {{"kill-frozen"}, {CommandKind::killFrozen, std::nullopt}},
        {{"top"}, {CommandKind::top, std::nullopt}},
        {{"ports"}, {CommandKind::ports, std::nullopt}},
        {{"free-port"}, {CommandKind::freePort, std::nullopt}},
        {{"locks"}, {CommandKind::locks, std::nullopt}},
        {{"unlock"}, {CommandKind::unlock, std::nullopt}},
        {{"kill", "kill-tree"}, {CommandKind::processAction, KillAction::killTree}},
        {{"pause", "freeze", "suspend"}, {CommandKind::processAction, KillAction::suspend}},
        {{"resume", "thaw-pid", "unfreeze"}, {CommandKind::processAction, KillAction::resume}},
        {{"throttle", "brake"}, {CommandKind::processAction, KillAction::throttleLowPriority}},
        {{"crashes", "autopsy"}, {CommandKind::crashes, std::nullopt}},
        {{"startup"}, {CommandKind::startup, std::nullopt}},
        {{"help", "-h", "--help"}, {CommandKind::help, std::nullopt}},
    };
    return rows;
}

// Reads a whole number without a minus sign, or gives nothing. std::from_chars knows no plus sign,
// so one is taken off by hand and a second sign is refused: "+80" gives 80, while "++80", "+-80",
// "-80" and an empty text give nothing.
template <class T> std::optional<T> parseDecimal(const std::string& text) {
    std::string_view digits(text);
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.front() == '-' || digits.front() == '+') {
        return std::nullopt;
    }
    T value{};
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // A number too large for T sets the error. Parsing "80x" succeeds but stops at the "x", so
    // only the comparison with the end refuses it.
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

// The count is part of the type: a surplus row does not compile, but a missing one leaves null
// pointers, which usageText must not append.
constexpr std::array<std::pair<const char*, const char*>, 17> usageRows{{
    {"zorvkill status [--json]", "Show live Vantorel Suite dashboard (RAM, Virtual RAM, Devoz, Frozen)"},
    {"zorvkill ram-offload [--json]", "Trigger ZorvRAM Smart RAM Offload headlessly via zorvram CLI"},
    {"zorvkill ram-thaw [--json]", "Resume all apps frozen by ZorvRAM via zorvram CLI"},
    {"zorvkill frozen [--json]", "List frozen, zombie, I/O stuck, or runaway processes"},
    {"zorvkill kill-frozen [--json]", "Terminate all unresponsive / frozen processes headlessly"},
    {"zorvkill top [cpu|ram|disk] [--json]", "Show top apps by 24h/kernel volume & percentage share"},
    {"zorvkill ports [--json]", "List all listening TCP/UDP ports with PID and file path"},
    {"zorvkill free-port <port> [--json]", "Force-kill the process listening on <port>"},
    {"zorvkill locks <path> [--json]", "List processes holding open file locks on <path>"},
    {"zorvkill unlock <path> [--json]", "Kill processes holding file locks on <path>"},
    {"zorvkill kill <pid|name> [--json]", "Force-kill matching process tree (with safety guard)"},
    {"zorvkill kill-tree <pid|name> [--json]", "Alias for kill <pid|name>"},
    {"zorvkill pause <pid|name> [--json]", "Suspend process (SIGSTOP)"},
    {"zorvkill resume <pid|name> [--json]", "Resume suspended process (SIGCONT)"},
    {"zorvkill throttle <pid|name> [--json]", "Lower CPU priority (renice +15) for process tree"},
    {"zorvkill crashes [--json]", "Show human-readable summary of recent crash/hang reports"},
    {"zorvkill startup [--json]", "List autostart entries and systemd units started at login or boot (zero prompts)"},
}};

} // namespace

// Only the command word is lower-cased; the others stay as typed, since paths can depend on case.
// "KILL Node --json -x" gives the command word "kill", the positional "Node", JSON mode and the
// unknown option "-x".
std::optional<Invocation> readInvocation(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    Invocation invocation;
    // Lower-cased as ASCII: every word of the table is ASCII, so any other letter can only make an
    // unknown word, which is reported as typed but lower-cased the same way.
    invocation.commandWord = text::asciiLowercased(arguments.front());
    // Starts at the first word so that "--json" is noticed even there; that word is still the
    // command word and goes into neither list.
    for (size_t i = 0; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument == "--json") {
            invocation.jsonMode = true;
        }
        if (i == 0) {
            continue;
        }
        // Anything with a leading dash counts as an option, so "-5" never becomes a positional. An
        // empty argument does, and argumentProblem deals with it.
        if (!argument.starts_with("-")) {
            invocation.positionals.push_back(argument);
        } else if (argument != "--json") {
            invocation.unknownOptions.push_back(argument);
        }
    }
    if (!invocation.positionals.empty()) {
        invocation.firstPositional = invocation.positionals.front();
    }
    return invocation;
}

// No value means the arguments are fine. An empty text is also a problem, one without a message of
// its own, so callers must test for a value and not for emptiness.
std::optional<std::string> argumentProblem(const Command& command, const Invocation& invocation) {
    if (command.kind == CommandKind::help) {
        return std::nullopt;
    }
    if (!invocation.unknownOptions.empty()) {
        return "Unknown option '" + invocation.unknownOptions.front() + "'.";
    }
    const auto& given = invocation.positionals;
    size_t allowed = 0;
    switch (command.kind) {
    case CommandKind::top:
        allowed = 1;
        break;
    case CommandKind::freePort:
    case CommandKind::locks:
    case CommandKind::unlock:
    case CommandKind::processAction:
        // A missing argument returns here, which lets the port check below read the first one
        // without asking again.
        if (given.empty()) {
            return "";
        }
        allowed = 1;
        break;
    default:
        break;
    }
    if (given.size() > allowed) {
        // The first surplus argument is named: "kill 12 13" allows one and reports '13', while
        // "ports 80" allows none and reports '80'.
        return "Unexpected argument '" + given[allowed] + "'.";
    }
    // An empty name would match nothing useful and an empty path names no file; a port outside the
    // range names no socket. The usage line says what is wanted.
    if (!given.empty() && given.front().empty()) {
        return "";
    }
    if (command.kind == CommandKind::freePort) {
        const auto port = parseWholeNumber(given.front());
        // Both bounds are themselves valid ports.
        if (!port || *port < lowestPort || *port > highestPort) {
            return "";
        }
    }
    return std::nullopt;
}

// Expects the word already lower-cased, as readInvocation leaves it; "Kill" would not be found.
std::optional<Command> commandForWord(const std::string& lowerCasedWord) {
    for (const auto& row : commandTable()) {
        for (const auto& word : row.words) {
            if (word == lowerCasedWord) {
                return row.command;
            }
        }
    }
    return std::nullopt;
}

// Aliases of pause, resume and throttle are answered with the main word, so "freeze" shows the
// line for pause. The kill commands and those without a line of their own repeat the given word,
// so "hung" gives "Usage: zorvkill hung [--json]".
std::string usageLine(const Command& command, const std::string& word) {
    switch (command.kind) {
    case CommandKind::freePort:
        return "Usage: zorvkill free-port <port> [--json]";
    case CommandKind::locks:
        return "Usage: zorvkill locks <path> [--json]";
    case CommandKind::top:
        return "Usage: zorvkill top [cpu|ram|disk] [--json]";
    case CommandKind::unlock:
        return "Usage: zorvkill unlock <path> [--json]";
    case CommandKind::processAction:
        switch (command.action.value_or(KillAction::killTree)) {
        case KillAction::suspend:
            return "Usage: zorvkill pause <pid|name> [--json]";
        case KillAction::resume:
            return "Usage: zorvkill resume <pid|name> [--json]";
        case KillAction::throttleLowPriority:
            return "Usage: zorvkill throttle <pid|name> [--json]";
        default:
            return "Usage: zorvkill " + word + " <pid|name> [--json]";
        }
    default:
        return "Usage: zorvkill " + word + " [--json]";
    }
}

std::optional<long> parseWholeNumber(const std::string& text) {
    return parseDecimal<long>(text);
}

// Process numbers follow the rules of ProcessTargeting, not those of parseDecimal above; a change
// to one does not reach the other.
std::optional<std::int32_t> parseProcessIdentifier(const std::string& text) {
    return ProcessTargeting::parseProcessIdentifier(text);
}

std::string usageText() {
    std::string text = "ZorvKill CLI — by Vantorel\n\nUsage:";
    for (const auto& [synopsis, description] : usageRows) {
        std::string line = "  ";
        line += synopsis;
        constexpr size_t width = 40;
        // Descriptions line up at column 40, and at least one blank always separates them. The
        // status row is 26 long with its indent and gets 14 blanks; the kill-tree row is exactly
        // 40 and gets 1, so its description sits one column further right.
        line.append(line.size() < width ? width - line.size() : 1, ' ');
        line += description;
        text += "\n" + line;
    }
    return text;
}

// Judges by the command word alone: "kill" without a target is true, and an unknown word or an
// empty list is false. Pausing and throttling count as well as killing, but ram-offload and
// ram-thaw do not. A new command kind falls to false until it is listed here.
bool actsOnProcesses(const std::vector<std::string>& arguments) {
    const auto invocation = readInvocation(arguments);
    const auto command = invocation ? commandForWord(invocation->commandWord) : std::nullopt;
    if (!command) {
        return false;
    }
    switch (command->kind) {
    case CommandKind::killFrozen:
    case CommandKind::freePort:
    case CommandKind::unlock:
    case CommandKind::processAction:
        return true;
    default:
        return false;
    }
}

} // namespace zorv::cli
