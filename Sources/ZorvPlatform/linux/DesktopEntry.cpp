/*
 * Reads desktop entries and the command lines in them. The text goes line by line through
 * `forEachMainGroupValue`, on which both the full parse and the single-key lookup rest, so in both
 * a repeated key's last value wins. A command is decoded in a fixed order: the value's string
 * escapes, then quoting, then field codes. `startedProgram` works on the resulting arguments and
 * looks past a leading `env`.
 */
#include "ZorvPlatform/DesktopEntry.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/InputText.hpp"

namespace zorv::platform::desktop {
namespace {

// The string escapes of desktop-entry values: \s \n \t \r and \\.
std::string unescapeValue(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[++i];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        // Quoting is undone afterwards, so a command needs both levels: four backslashes in the
        // file become two here and one in `splitCommandLine`.
        case '\\':
            out += '\\';
            break;
        default:
            // Anything else stays for the command-line quoting to read.
            out += '\\';
            out += next;
        }
    }
    return out;
}

// Drops the field codes (%f, %U, …) of a desktop entry's command and turns "%%" into "%".
std::vector<std::string> removeFieldCodes(const std::vector<std::string>& arguments) {
    std::vector<std::string> out;
    for (const auto& argument : arguments) {
        if (argument.size() == 2 && argument[0] == '%' && argument[1] != '%') {
            continue;
        }
        std::string cleaned;
        for (size_t i = 0; i < argument.size(); ++i) {
            // The code is cut out of the middle of an argument too: "--url=%u" becomes "--url="
            // and "100%%" becomes "100%". A single "%" at the end is kept.
            if (argument[i] == '%' && i + 1 < argument.size()) {
                if (argument[i + 1] == '%') {
                    cleaned += '%';
                }
                ++i;
                continue;
            }
            cleaned += argument[i];
        }
        // An argument made only of codes, such as "%f%u", disappears, and so does one that was
        // empty from the start.
        if (!cleaned.empty()) {
            out.push_back(std::move(cleaned));
        }
    }
    return out;
}

// Calls `visit(key, value)` for every key of the "Desktop Entry" group, in file order, with the
// value's escapes undone.
template <class Visit> void forEachMainGroupValue(std::string_view text, Visit visit) {
    bool inMainGroup = false;
    inputtext::forEachLine(text, [&](std::string_view raw) {
        auto line = inputtext::trimBlanks(raw);
        if (line.empty() || line.front() == '#') {
            return;
        }
        if (line.front() == '[') {
            // Any other group header, such as that of an action, turns reading off again, so its
            // own "Name" and "Exec" don't replace the main ones.
            inMainGroup = line == "[Desktop Entry]";
            return;
        }
        // Only the first "=" separates: "Exec=env A=1 app" has the value "env A=1 app".
        auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            return;
        }
        visit(inputtext::trimBlanks(line.substr(0, equals)),
              unescapeValue(inputtext::trimBlanks(line.substr(equals + 1))));
    });
}

} // namespace

// Keys are compared whole, so a translated "Name[de]" doesn't touch the name. Fields whose key is
// absent keep the defaults of `Entry`.
Entry parseEntry(std::string_view text) {
    Entry entry;
    forEachMainGroupValue(text, [&](std::string_view key, std::string value) {
        if (key == "Type") {
            entry.type = std::move(value);
        } else if (key == "Name") {
            entry.name = std::move(value);
        } else if (key == "Exec") {
            entry.command = removeFieldCodes(splitCommandLine(value));
        } else if (key == "Hidden") {
            // Only the exact text "true" hides an entry, and below only the exact "false" disables
            // autostart; other spellings count as not hidden and as enabled.
            entry.hidden = value == "true";
        } else if (key == "X-GNOME-Autostart-enabled") {
            entry.autostartEnabled = value != "false";
        }
    });
    return entry;
}

std::optional<std::string> entryTextValue(std::string_view text, std::string_view key) {
    std::optional<std::string> found;
    forEachMainGroupValue(text, [&](std::string_view name, std::string value) {
        if (name == key) {
            found = std::move(value);
        }
    });
    return found;
}

// An unreadable file and an absent key both give none.
std::optional<std::string> entryValue(const std::filesystem::path& file, const std::string& key) {
    auto text = files::read(file);
    if (!text) {
        return std::nullopt;
    }
    return entryTextValue(*text, key);
}

// From "/usr/bin/env LANG=C app -v" this returns "app -v". An option after `env` stops the
// skipping, so the result then begins with that option; if only assignments follow, it is empty.
std::vector<std::string> startedProgram(const std::vector<std::string>& command) {
    if (command.empty() || std::filesystem::path(command.front()).filename() != "env") {
        return command;
    }
    auto program = command.begin() + 1;
    // A variable's name is never empty and never starts an option.
    while (program != command.end() && program->find('=') != std::string::npos && program->front() != '=' &&
           program->front() != '-') {
        ++program;
    }
    return {program, command.end()};
}

std::vector<std::string> splitCommandLine(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    // Tells an empty quoted argument from no argument: `a "b c" ''` gives "a", "b c" and an empty
    // string.
    bool inArgument = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Tested before the backslash, which is an ordinary character within single quotes.
        if (quote == '\'') {
            if (c == '\'') {
                quote = 0;
            } else {
                current += c;
            }
        } else if (c == '\\' && i + 1 < text.size()) {
            // Outside quotes and within double quotes, a backslash takes the next character
            // literally, even a blank or a quote.
            current += text[++i];
            inArgument = true;
        } else if (quote == '"') {
            if (c == '"') {
                quote = 0;
            } else {
                current += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inArgument = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (inArgument) {
                arguments.push_back(std::move(current));
                // A moved-from string has unspecified contents, so it is emptied before the next
                // argument.
                current.clear();
                inArgument = false;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    // Also keeps the text of a quote that was never closed, as the last argument.
    if (inArgument) {
        arguments.push_back(std::move(current));
    }
    return arguments;
}

} // namespace zorv::platform::desktop
