#pragma once

#include <optional>
#include <string>

namespace zorv {

// What a program says about itself: its bundle identifier and its names, fixed when the program is
// built. A program installs its record once at start-up; a program that installs none (the tests,
// the command-line tool) has an empty one and is known by its process name alone.
struct ZorvAppInfo {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> displayName;
    std::optional<std::string> name;

    // The running program's record (a copy; empty until one is installed).
    static ZorvAppInfo main();
    static void installMain(ZorvAppInfo info);

    bool operator==(const ZorvAppInfo&) const = default;
};

} // namespace zorv
