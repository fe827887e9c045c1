#pragma once

#include "ZorvKillCore/Models/KillAction.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv::cli {

// One invocation as the tool reads it.
struct Invocation {
    std::string commandWord;                    // the first argument, lower-cased
    bool jsonMode = false;                      // "--json" anywhere, the command word included
    std::optional<std::string> firstPositional; // the first later argument not starting with "-"
    std::vector<std::string> positionals;       // every later argument not starting with "-", in order
    std::vector<std::string> unknownOptions;    // every later argument starting with "-" but "--json"
};

// Reads the arguments after the program name; none when there are none.
std::optional<Invocation> readInvocation(const std::vector<std::string>& arguments);

enum class CommandKind {
    suiteStatus,
    ramOffload,
    ramThaw,
    frozen,
    killFrozen,
    top,
    ports,
    freePort,
    locks,
    unlock,
    processAction,
    crashes,
    startup,
    help,
};

// The command table row a word selects.
struct Command {
    CommandKind kind;
    std::optional<KillAction> action; // for process actions
};

std::optional<Command> commandForWord(const std::string& lowerCasedWord);

// Whether the arguments name a command that signals or renices processes (kill-frozen, free-port,
// unlock and the process actions), whatever else is wrong with them.
bool actsOnProcesses(const std::vector<std::string>& arguments);

// The usage line reported when a command's argument is missing or unusable; `word` is the typed word.
std::string usageLine(const Command& command, const std::string& word);

// Why the arguments after the command word do not fit the command: an unknown option, an empty
// argument, a missing or unexpected one, or a port outside 1–65535. None when they fit; an empty text
// when the usage line alone says it (a missing, empty or unusable argument).
std::optional<std::string> argumentProblem(const Command& command, const Invocation& invocation);

// The port numbers a listening socket can have.
inline constexpr long lowestPort = 1;
inline constexpr long highestPort = 65535;

// A whole decimal integer of the platform's word size ("+" allowed, nothing else).
std::optional<long> parseWholeNumber(const std::string& text);

// A signed 32-bit process identifier: optional "+", digits only, no overflow.
std::optional<std::int32_t> parseProcessIdentifier(const std::string& text);

// The twenty-line usage text, without a final newline.
std::string usageText();

} // namespace zorv::cli
