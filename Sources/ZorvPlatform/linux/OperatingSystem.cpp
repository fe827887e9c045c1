/*
 * Works out the system's name and version from os-release, and the machine type from uname. The
 * file's text is split into keys and unquoted values, from which the display name is chosen in
 * order of preference. Each step has a fallback, so callers get a usable word even when the file
 * is missing.
 */
#include "ZorvPlatform/OperatingSystem.hpp"

#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/InputText.hpp"

#include <optional>
#include <sys/utsname.h>

namespace zorv::platform::os {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// One value in the shell-like quoting os-release allows: bare, '…' taken literally, or "…" with
// backslash escapes. None for a value whose quotes do not close.
std::optional<std::string> unquote(std::string_view value) {
    // Quoted and bare pieces that touch are joined as in a shell: 'a'"b"c gives abc.
    std::string result;
    std::size_t index = 0;
    while (index < value.size()) {
        char c = value[index];
        if (c == '\'') {
            auto end = value.find('\'', index + 1);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            result.append(value.substr(index + 1, end - index - 1));
            index = end + 1;
        } else if (c == '"') {
            ++index;
            bool closed = false;
            while (index < value.size()) {
                char inner = value[index];
                if (inner == '"') {
                    closed = true;
                    ++index;
                    break;
                }
                // The character after a backslash is taken as it stands, so \" does not close the
                // quotes and \n gives the letter n.
                if (inner == '\\' && index + 1 < value.size()) {
                    inner = value[++index];
                }
                result += inner;
                ++index;
            }
            if (!closed) {
                return std::nullopt;
            }
        } else if (c == '\\' && index + 1 < value.size()) {
            result += value[index + 1];
            index += 2;
        } else if (isBlank(c)) {
            break; // an unquoted blank ends the value; anything after it is not part of it
        } else {
            result += c;
            ++index;
        }
    }
    return result;
}

} // namespace

// Blank lines, comments and lines that do not parse are skipped one by one without losing the
// rest; when a key occurs twice, the later valid value wins.
std::map<std::string, std::string> parseOSRelease(std::string_view text) {
    std::map<std::string, std::string> fields;
    inputtext::forEachLine(text, [&](std::string_view raw) {
        const auto line = inputtext::trimBlanks(raw);
        if (line.empty() || line.front() == '#') {
            return;
        }
        auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0) {
            return;
        }
        auto key = line.substr(0, equals);
        // Only capitals, digits and underscores make a key, so "NAME =x" is dropped because of its
        // blank.
        bool validKey = true;
        for (char c : key) {
            validKey = validKey && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        }
        if (!validKey) {
            return;
        }
        if (auto value = unquote(line.substr(equals + 1))) {
            fields[std::string(key)] = std::move(*value);
        }
    });
    return fields;
}

// The /etc path is also the answer when neither file exists; reading it then finds nothing.
std::filesystem::path defaultOSReleaseFile() {
    std::error_code error;
    if (!std::filesystem::exists("/etc/os-release", error) && std::filesystem::exists("/usr/lib/os-release", error)) {
        return "/usr/lib/os-release";
    }
    return "/etc/os-release";
}

// NAME=Example with VERSION_ID=12 gives "Example 12", and without a version just "Example".
// PRETTY_NAME is used only when NAME is absent or empty.
std::string releaseName(const std::filesystem::path& osReleaseFile) {
    auto text = files::read(osReleaseFile);
    auto fields = parseOSRelease(text ? *text : std::string());
    auto field = [&](const char* key) {
        auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    };
    if (auto name = field("NAME"); !name.empty()) {
        auto version = field("VERSION_ID");
        return version.empty() ? name : name + " " + version;
    }
    if (auto pretty = field("PRETTY_NAME"); !pretty.empty()) {
        return pretty;
    }
    return "Linux";
}

std::string machineArchitecture() {
    utsname names{};
    if (::uname(&names) != 0) {
        return "unknown";
    }
    return names.machine;
}

} // namespace zorv::platform::os
