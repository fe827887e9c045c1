/*
 * Switches login autostart entries on and off by editing desktop entry text, for the entries of a
 * session and for this program's own entry. A switch first checks that the file lies directly in
 * an autostart folder, then reads the user's copy and the shared one of the same name, and either
 * removes the user's copy or rewrites it through `withEnabled`. Shared folders are only read, so
 * the changes land in the user's folder. The own entry is simpler: it is built whole from the
 * running executable's path, or deleted. Nothing is cached, so each call works from what is on
 * disk.
 */
#include "ZorvPlatform/Autostart.hpp"

#include "ZorvPlatform/DesktopEntry.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <optional>

namespace zorv::platform::autostart {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view mainGroup = "[Desktop Entry]";
constexpr std::string_view reservedCharacters = " \t\n\"'\\><~|&;$*?#()`";

// Taking off "\r" lets a header from a file with CRLF line endings still equal `mainGroup`.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The lines of an entry with nothing taken off them: a "\r" before "\n" stays, so a rewritten entry
// keeps the line endings it had.
std::vector<std::string_view> rawLines(std::string_view text) {
    // The views point into `text`, which must outlive them. A final "\n" adds no empty last line:
    // "a\n\nb\n" gives "a", "" and "b".
    std::vector<std::string_view> result;
    while (!text.empty()) {
        auto end = text.find('\n');
        result.push_back(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return result;
}

// The key of a "key=value" line, without a locale suffix; none for other lines.
std::optional<std::string_view> keyOf(std::string_view line) {
    auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return trimmed(line.substr(0, equals));
}

std::string quoteArgument(std::string_view argument) {
    std::string quoted;
    // An empty argument has to become `""`, or it would vanish from the command line.
    const bool needsQuotes = argument.empty() || argument.find_first_of(reservedCharacters) != std::string_view::npos;
    if (needsQuotes) {
        quoted += '"';
    }
    for (char c : argument) {
        if (needsQuotes && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            quoted += '\\';
        }
        quoted += c;
        // A lone "%" starts a field code in an Exec line, so a literal one is doubled, quoted or
        // not: `50%` becomes `50%%`.
        if (c == '%') {
            quoted += '%';
        }
    }
    if (needsQuotes) {
        quoted += '"';
    }
    return quoted;
}

// Whether the standardised `file` lies directly in one of `folders`.
bool isDirectlyIn(const fs::path& file, const std::vector<fs::path>& folders) {
    const auto parent = file.parent_path().string();
    return std::any_of(folders.begin(), folders.end(), [&](const fs::path& folder) {
        // Only the folders are standardised here, so the caller must pass `file` in that form
        // already. The parents are compared whole, so a file in a subfolder does not match.
        return !folder.empty() && files::standardizedPath(folder).string() == parent;
    });
}

std::optional<fs::path> ownExecutable() {
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace

fs::path userFolder() {
    return paths::configuration() / "autostart";
}

std::string escapeValue(std::string_view value) {
    std::string escaped;
    for (char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A backslash in an argument passes both rounds: `a\b` is quoted as `"a\\b"`, and the value's
// escapes then make it `"a\\\\b"`.
std::string execValue(const std::vector<std::string>& command) {
    std::string line;
    for (const auto& argument : command) {
        // This also holds after an empty first argument, since its quotes leave `line` non-empty.
        if (!line.empty()) {
            line += ' ';
        }
        line += quoteArgument(argument);
    }
    // The quoting rules come first; the string escapes of the key's value then apply to the result.
    return escapeValue(line);
}

std::string applicationEntry(std::string_view name, const std::vector<std::string>& command) {
    std::string text(mainGroup);
    text += "\nType=Application\nName=";
    text += escapeValue(name);
    text += "\nExec=";
    text += execValue(command);
    text += "\n";
    return text;
}

bool isEnabled(std::string_view entryText) {
    return desktop::parseEntry(entryText).isEnabled();
}

// Lines other than the two switches are copied as they stand, comments and other groups included.
// "Hidden" is added when the main group lacks it, while the GNOME key is changed only where it
// already appears. Empty text gives a main group holding just the "Hidden" line.
std::string withEnabled(std::string_view entryText, bool enabled) {
    const std::string hiddenLine = enabled ? "Hidden=false" : "Hidden=true";
    const std::string gnomeLine = enabled ? "X-GNOME-Autostart-enabled=true" : "X-GNOME-Autostart-enabled=false";
    std::string result;
    bool inMainGroup = false;
    bool sawMainGroup = false;
    bool wroteHidden = false;
    // Runs at each group header and at the end of the text, so a missing "Hidden" still lands
    // inside the main group and not in the group after it.
    auto finishMainGroup = [&] {
        if (inMainGroup && !wroteHidden) {
            result += hiddenLine + "\n";
            wroteHidden = true;
        }
    };
    for (auto raw : rawLines(entryText)) {
        auto line = trimmed(raw);
        if (!line.empty() && line.front() == '[') {
            finishMainGroup();
            inMainGroup = line == mainGroup;
            sawMainGroup = sawMainGroup || inMainGroup;
        } else if (inMainGroup && !line.empty() && line.front() != '#') {
            if (auto key = keyOf(line); key && *key == "Hidden") {
                // The first "Hidden" is replaced in place and later duplicates are dropped, so no
                // second one can contradict it.
                if (!wroteHidden) {
                    result += hiddenLine + "\n";
                    wroteHidden = true;
                }
                continue;
            } else if (key && *key == "X-GNOME-Autostart-enabled") {
                result += gnomeLine + "\n";
                continue;
            }
        }
        result.append(raw);
        result += '\n';
    }
    finishMainGroup();
    if (!sawMainGroup) {
        result = std::string(mainGroup) + "\n" + hiddenLine + "\n" + result;
    }
    return result;
}

// Switching off an entry found only in a shared folder writes a copy with "Hidden=true" under the
// same file name to the user's folder, which takes precedence over the shared one.
SwitchOutcome switchEntryForUser(const SessionStartupLocations& locations, const fs::path& file, bool enabled) {
    const auto source = files::standardizedPath(file);
    const auto name = source.filename().string();
    const bool inUserFolder = isDirectlyIn(source, {locations.userAutostart});
    if ((!inUserFolder && !isDirectlyIn(source, locations.globalAutostart)) || name.empty() || name.front() == '.') {
        return {SwitchOutcome::Kind::notAnEntry, {}};
    }
    const fs::path userCopy = files::standardizedPath(locations.userAutostart) / name;
    const auto userText = files::read(userCopy);
    std::optional<std::string> everyonesText;
    for (const auto& folder : locations.globalAutostart) {
        // The first folder that yields the file wins, so the order of `globalAutostart` is its
        // precedence.
        if ((everyonesText = files::read(folder / name))) {
            break;
        }
    }
    // If the shared entry is itself disabled, removing the user's copy would not start it, so the
    // copy is rewritten as enabled instead.
    if (enabled && userText && everyonesText && isEnabled(*everyonesText)) {
        // The user's copy only switched off everyone's entry; without it, that entry starts again.
        std::error_code error;
        fs::remove(userCopy, error);
        return error ? SwitchOutcome{SwitchOutcome::Kind::failed, error} : SwitchOutcome{};
    }
    // The user's copy is preferred as the base, so its other settings survive the switch.
    const auto& base = userText ? userText : everyonesText;
    if (!base) {
        return {SwitchOutcome::Kind::failed, std::make_error_code(std::errc::no_such_file_or_directory)};
    }
    if (auto error = files::writeAtomically(userCopy, withEnabled(*base, enabled))) {
        return {SwitchOutcome::Kind::failed, error};
    }
    return {};
}

fs::path ownEntryPath() {
    return userFolder() / "com.vantorel.zorvkill.desktop";
}

bool isOwnEntryEnabled() {
    auto text = files::read(ownEntryPath());
    return text && isEnabled(*text);
}

bool setOwnEntryEnabled(bool enabled) {
    const auto entry = ownEntryPath();
    if (!enabled) {
        std::error_code error;
        // Removing a file that does not exist sets no error, so switching off twice still
        // succeeds.
        fs::remove(entry, error);
        return !error;
    }
    auto executable = ownExecutable();
    if (!executable) {
        return false;
    }
    // The entry is rewritten even if one exists, which updates its path after the program has
    // moved. `writeAtomically` gives an error that is true on failure, hence the negation.
    return !files::writeAtomically(entry, applicationEntry("ZorvKill", {executable->string()}));
}

} // namespace zorv::platform::autostart
