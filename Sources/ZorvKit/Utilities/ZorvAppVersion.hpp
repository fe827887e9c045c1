#pragma once

#include "ZorvKit/Utilities/ZorvSemVer.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zorv {

// The version facts a program carries about itself: its information dictionary, where
// "CFBundleShortVersionString" and "CFBundleVersion" hold the short version and the build number.
// A value may be missing or of any JSON type.
struct ZorvBundleInfo {
    nlohmann::json infoDictionary = nlohmann::json::object();

    // The running program's: the short version and build number it was built with.
    static ZorvBundleInfo main();

    bool operator==(const ZorvBundleInfo&) const = default;
};

// The program's short version and build number.
struct ZorvAppVersion {
    std::string shortVersion;
    std::string buildNumber;

    // Reads both values from `bundle`, trimmed of white space and line breaks; a value that is
    // missing, not a string, or empty once trimmed gives its fallback, as passed.
    static ZorvAppVersion current(const ZorvBundleInfo& bundle, const std::string& fallbackVersion,
                                  const std::string& fallbackBuild);

    // The running program's version, falling back to "1.0.0" and "100".
    static ZorvAppVersion current();

    std::string tag() const { return "v" + shortVersion; }
    std::string detailedDisplay() const { return "v" + shortVersion + " (" + buildNumber + ")"; }
    std::optional<ZorvSemVer> semVer() const { return ZorvSemVer::parsing(shortVersion); }

    bool operator==(const ZorvAppVersion&) const = default;
};

} // namespace zorv
