#include "ZorvKillCore/Services/ScriptedProcessName.hpp"

#include <algorithm>
#include <array>

namespace zorv {

namespace {

enum class Family { python, perl, node, ruby, php, lua, shell, tcl, gjs };

struct Interpreter {
    std::string_view stem;
    Family family;
};

// Program names without their version ("python3.11" is "python" with "3.11").
constexpr std::array<Interpreter, 19> interpreters{{
    {"python", Family::python}, {"pypy", Family::python}, {"perl", Family::perl},  {"node", Family::node},
    {"nodejs", Family::node},   {"ruby", Family::ruby},   {"php", Family::php},    {"lua", Family::lua},
    {"luajit", Family::lua},    {"bash", Family::shell},  {"sh", Family::shell},   {"dash", Family::shell},
    {"zsh", Family::shell},     {"ksh", Family::shell},   {"mksh", Family::shell}, {"fish", Family::shell},
    {"tclsh", Family::tcl},     {"wish", Family::tcl},    {"gjs", Family::gjs},
}};

std::string_view fileNameOf(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Asked of every process at every pass: the version is cut off once, and what is left compared whole
// (no stem ends in a digit or a dot, so the name is a stem with a version exactly when it is one
// without it).
std::optional<Family> familyOf(std::string_view programFileName) {
    std::string_view stem = programFileName;
    while (!stem.empty() && ((stem.back() >= '0' && stem.back() <= '9') || stem.back() == '.')) {
        stem.remove_suffix(1);
    }
    for (const auto& interpreter : interpreters) {
        if (stem == interpreter.stem) {
            return interpreter.family;
        }
    }
    return std::nullopt;
}

bool isAnyOf(std::string_view text, std::initializer_list<std::string_view> options) {
    return std::find(options.begin(), options.end(), text) != options.end();
}

// An option whose code is given inline: the interpreter then runs no script file.
bool runsInlineCode(Family family, std::string_view option) {
    switch (family) {
    case Family::python:
    case Family::shell:
        return option == "-c";
    case Family::perl:
        return isAnyOf(option, {"-e", "-E"});
    case Family::node:
        return isAnyOf(option, {"-e", "--eval", "-p", "--print"});
    case Family::ruby:
        return option == "-e";
    case Family::php:
        return option == "-r";
    case Family::lua:
        return option == "-e";
    case Family::gjs:
        return isAnyOf(option, {"-c", "--command"});
    case Family::tcl:
        return false;
    }
    return false;
}

// An option followed by a value of its own (the value is not the script).
bool takesValue(Family family, std::string_view option) {
    switch (family) {
    case Family::python:
        return isAnyOf(option, {"-W", "-X", "-Q"});
    case Family::perl:
        return false; // its values are attached ("-Ilib", "-MModule")
    case Family::node:
        return isAnyOf(option, {"-r", "--require", "--import", "--loader", "--experimental-loader", "--conditions",
                                "-C", "--input-type"});
    case Family::ruby:
        return isAnyOf(option, {"-I", "-r"});
    case Family::php:
        return isAnyOf(option, {"-c", "-d", "-z"});
    case Family::lua:
        return option == "-l";
    case Family::shell:
        return isAnyOf(option, {"-o", "+o", "-O", "+O", "--rcfile", "--init-file"});
    case Family::gjs:
        return isAnyOf(option, {"-I", "--include-path"});
    case Family::tcl:
        return false;
    }
    return false;
}

} // namespace

bool ScriptedProcessName::isInterpreter(std::string_view programFileName) {
    return familyOf(programFileName).has_value();
}

std::optional<std::string> ScriptedProcessName::script(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    const auto family = familyOf(fileNameOf(arguments.front()));
    if (!family) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--") {
            return index + 1 < arguments.size() && !arguments[index + 1].empty()
                       ? std::optional<std::string>(arguments[index + 1])
                       : std::nullopt;
        }
        if (argument == "-" || argument.empty()) {
            return std::nullopt; // the script comes on standard input
        }
        if (argument.front() != '-' && !(argument.front() == '+' && *family == Family::shell)) {
            return argument;
        }
        if (runsInlineCode(*family, argument)) {
            return std::nullopt;
        }
        // `python -m module` runs the module as its script.
        if (*family == Family::python && argument.starts_with("-m")) {
            if (argument.size() > 2) {
                return argument.substr(2);
            }
            return index + 1 < arguments.size() ? std::optional<std::string>(arguments[index + 1]) : std::nullopt;
        }
        if (takesValue(*family, argument)) {
            ++index;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ScriptedProcessName::name(const std::vector<std::string>& arguments) {
    const auto found = script(arguments);
    if (!found) {
        return std::nullopt;
    }
    const auto scriptName = fileNameOf(*found);
    if (scriptName.empty() || scriptName == "/") {
        return std::nullopt;
    }
    return std::string(scriptName) + " (" + std::string(fileNameOf(arguments.front())) + ")";
}

} // namespace zorv
