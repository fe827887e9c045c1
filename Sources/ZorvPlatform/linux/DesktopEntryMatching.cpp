/*
 * Reduces X11 windows to one record per process and picks the installed desktop entry that fits a
 * process best, working only on data the caller has gathered. The hints read from an environment
 * block and the class strings kept in a WindowOwner are what the match works from; it tries its
 * rules one after another over the whole list and returns an index into the caller's entries. Hint
 * parsing leaves executablePath unset, so the executable rule runs only if the caller fills it in.
 */
#include "ZorvPlatform/linux/DesktopEntryMatching.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace zorv::platform::desktop {
namespace {

std::string_view baseName(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Only A to Z are folded, so the result does not depend on the locale and other bytes must be
// equal. The size check comes first because std::equal reads as many bytes of b as a has.
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

std::vector<WindowOwner> groupByProcess(const std::vector<ClientWindow>& windows) {
    std::vector<WindowOwner> owners;
    std::unordered_map<int32_t, size_t> positions;
    for (const auto& window : windows) {
        if (!window.pid || *window.pid <= 0) {
            continue;
        }
        // The index is taken before the push_back, so it is where a new owner will land; for a
        // known pid the map keeps the old index. Pids 7, 9, 7 give owners 7 and 9, and the third
        // window finds index 0.
        auto [found, inserted] = positions.try_emplace(*window.pid, owners.size());
        if (inserted) {
            owners.push_back(
                WindowOwner{*window.pid, window.wmInstance, window.wmClass, window.title, ActivationPolicy::accessory});
        }
        if (window.showsInTaskbar) {
            owners[found->second].activationPolicy = ActivationPolicy::regular;
        }
    }
    return owners;
}

ProcessHints hintsFromEnvironment(std::string_view environ, int32_t pid) {
    ProcessHints hints;
    std::optional<std::string_view> launchedPid;
    while (!environ.empty()) {
        size_t end = environ.find('\0');
        std::string_view item = environ.substr(0, end);
        // The last item may lack its NUL. Then all that is left is removed, since npos + 1 would
        // wrap to 0 and the loop would never end.
        environ.remove_prefix(end == std::string_view::npos ? environ.size() : end + 1);
        size_t equals = item.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        std::string_view name = item.substr(0, equals);
        std::string_view value = item.substr(equals + 1);
        if (value.empty()) {
            continue;
        }
        if (name == "GIO_LAUNCHED_DESKTOP_FILE") {
            hints.launchedDesktopFile = std::string(value);
        } else if (name == "GIO_LAUNCHED_DESKTOP_FILE_PID") {
            // Compared only after the loop, because the two variables may come in either order.
            launchedPid = value;
        } else if (name == "BAMF_DESKTOP_FILE_HINT") {
            hints.bamfDesktopFileHint = std::string(value);
        }
    }
    if (hints.launchedDesktopFile && launchedPid) {
        int32_t value = 0;
        auto [end, error] = std::from_chars(launchedPid->data(), launchedPid->data() + launchedPid->size(), value);
        // The whole value must be a number: "12x" parses as 12 but stops before the end, so the
        // file is dropped. Without a pid variable the file is kept.
        if (error != std::errc{} || end != launchedPid->data() + launchedPid->size() || value != pid) {
            hints.launchedDesktopFile.reset();
        }
    }
    return hints;
}

std::optional<size_t> matchDesktopEntry(const std::vector<DesktopEntry>& entries, const ProcessHints& hints,
                                        std::string_view wmInstance, std::string_view wmClass) {
    auto findIf = [&](auto predicate) -> std::optional<size_t> {
        for (size_t index = 0; index < entries.size(); ++index) {
            if (predicate(entries[index])) {
                return index;
            }
        }
        return std::nullopt;
    };
    for (const auto* hint : {&hints.launchedDesktopFile, &hints.bamfDesktopFileHint}) {
        if (*hint) {
            if (auto found = findIf([&](const DesktopEntry& entry) { return entry.path == **hint; })) {
                return found;
            }
        }
    }
    // Entries are the outer loop, so an earlier entry that equals the instance wins over a later
    // one that equals the class. Empty parts are skipped.
    auto isClass = [&](std::string_view text, bool ignoringCase) {
        for (std::string_view part : {wmClass, wmInstance}) {
            if (!part.empty() && (ignoringCase ? equalsIgnoringASCIICase(text, part) : text == part)) {
                return true;
            }
        }
        return false;
    };
    if (auto found = findIf([&](const DesktopEntry& entry) {
            return !entry.startupWMClass.empty() && isClass(entry.startupWMClass, false);
        })) {
        return found;
    }
    if (auto found = findIf([&](const DesktopEntry& entry) {
            std::string_view name = entry.id;
            // "org.example.Editor.desktop" is compared as "org.example.Editor", so a class of
            // "Editor" alone does not match.
            if (name.ends_with(".desktop")) {
                name.remove_suffix(8);
            }
            return !name.empty() && isClass(name, true);
        })) {
        return found;
    }
    if (hints.executablePath && !hints.executablePath->empty()) {
        const std::string_view executable = *hints.executablePath;
        auto names = [&](std::string_view program) {
            if (program.empty()) {
                return false;
            }
            // A full path must be the same file; a bare name is looked up on the search path.
            return program.find('/') != std::string_view::npos ? program == executable
                                                               : program == baseName(executable);
        };
        if (auto found =
                findIf([&](const DesktopEntry& entry) { return names(entry.executable) || names(entry.tryExec); })) {
            return found;
        }
    }
    return std::nullopt;
}

std::string desktopLocale(std::string_view languageCode) {
    // Replacing the hyphen would give zh_Hans, which names a script and not a territory.
    if (languageCode == "zh-Hans") {
        return "zh_CN";
    }
    if (languageCode == "zh-Hant") {
        return "zh_TW";
    }
    std::string locale(languageCode);
    std::replace(locale.begin(), locale.end(), '-', '_');
    return locale;
}

std::optional<std::string> fallbackName(const WindowOwner& owner) {
    for (const std::string* candidate : {&owner.wmClass, &owner.wmInstance, &owner.title}) {
        if (!candidate->empty()) {
            return *candidate;
        }
    }
    return std::nullopt;
}

} // namespace zorv::platform::desktop
