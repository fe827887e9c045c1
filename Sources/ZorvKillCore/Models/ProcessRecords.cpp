/*
 * Turns process kinds and health states into raw names and back, completes a sampled entry, and
 * derives from its paths how it is shown and grouped. The grouping key and the app's name both
 * start from the root that rootAppBundleView finds; without one the key falls back to the bundle
 * identifier and then the process name, while the app's name goes straight to the process name.
 */
#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <filesystem>

namespace zorv {
namespace {

// The names stand in the order of the enumerators, and so do the health names below; a new
// enumerator needs its name at the same position.
constexpr std::array<std::string_view, 3> kindNames{"regularApp", "menuBarAgent", "backgroundDaemon"};
constexpr std::array<std::string_view, 7> healthNames{
    "notResponding", "zombie", "uninterruptible", "recentCrashOrHang", "highLoad", "stopped", "healthy"};

} // namespace

std::string_view rawValue(ProcessKind kind) {
    return rawValueIn(kindNames, kind);
}
bool fromRawValue(std::string_view text, ProcessKind& out) {
    return fromRawValueIn(kindNames, text, out);
}
std::string_view rawValue(ProcessHealthState state) {
    return rawValueIn(healthNames, state);
}
bool fromRawValue(std::string_view text, ProcessHealthState& out) {
    return fromRawValueIn(healthNames, text, out);
}

ProcessEntry ProcessEntry::make(ProcessEntry fields, std::optional<double> treeCPUPercent,
                                std::optional<std::int64_t> treeMemoryBytes) {
    fields.finishBuilding(treeCPUPercent, treeMemoryBytes);
    return fields;
}

void ProcessEntry::finishBuilding(std::optional<double> treeCPUPercent, std::optional<std::int64_t> treeMemoryBytes) {
    if (userName.empty()) {
        userName = "uid:" + std::to_string(uid);
    }
    // An absent total overwrites whatever the field held, so a second call without totals resets
    // both to the process's own figures.
    this->treeCPUPercent = treeCPUPercent.value_or(cpuPercent);
    this->treeMemoryBytes = treeMemoryBytes.value_or(memoryBytes);
}

std::string ProcessEntry::displayPath() const {
    return bundlePath && !bundlePath->empty() ? *bundlePath : executablePath;
}

std::optional<std::string_view> ProcessEntry::rootAppBundleView() const {
    const bool fromBundle = bundlePath && !bundlePath->empty();
    // Both arms are string members, so the view points into this entry and lasts only while the
    // entry and that path stay unchanged.
    const std::string_view source = fromBundle ? *bundlePath : executablePath;
    // Only the first ".app" counts, so a helper app nested inside another app groups with the outer one.
    auto found = source.find(".app");
    if (found != std::string_view::npos) {
        auto end = found + 4;
        // The match must end a path component: "/Applications/Foo.app/Contents/MacOS/Foo" matches
        // at 17, end is 21 and a slash follows, giving "/Applications/Foo.app", while "Foo.apple"
        // is refused. Testing the size first keeps the index in range.
        if (end == source.size() || source[end] == '/') {
            return source.substr(0, end);
        }
    }
    // A bundle path without ".app" still serves whole as the root; a plain executable path does
    // not.
    if (fromBundle) {
        return source;
    }
    return std::nullopt;
}

std::optional<std::string> ProcessEntry::rootAppBundlePath() const {
    const auto root = rootAppBundleView();
    return root ? std::optional<std::string>(*root) : std::nullopt;
}

std::string ProcessEntry::logicalAppKey() const {
    std::string key;
    logicalAppKey(key);
    return key;
}

void ProcessEntry::logicalAppKey(std::string& into) const {
    // Made for every process at every refresh: lowered straight into the caller's room.
    if (auto root = rootAppBundleView()) {
        // assign drops the previous key but can reuse its storage. The prefixes keep a bundle
        // identifier and a process name with the same text from sharing a key.
        into.assign("app:");
        text::appendLowercased(into, *root);
    } else if (bundleIdentifier && !bundleIdentifier->empty()) {
        into.assign("bundle:");
        text::appendLowercased(into, *bundleIdentifier);
    } else {
        into.assign("proc:");
        text::appendLowercased(into, name);
    }
}

std::string ProcessEntry::logicalAppName() const {
    if (auto root = rootAppBundleView()) {
        if (auto stem = bundleName(*root); !stem.empty()) {
            return stem;
        }
    }
    return name;
}

std::string ProcessEntry::bundleName(std::string_view root) {
    std::filesystem::path path(root);
    // A trailing slash leaves an empty last component; the one before it names the bundle.
    if (!path.has_filename() && path.has_parent_path()) {
        path = path.parent_path();
    }
    // Only the last extension goes, so "Foo.2.app" gives "Foo.2"; a root of "/" gives an empty
    // name, and logicalAppName then uses the process name.
    return path.stem().string();
}

std::string ProcessEntry::shortenedDisplayPath() const {
    return shortenedDisplayPath(platform::paths::home().string());
}

std::string ProcessEntry::shortenedDisplayPath(std::string_view home) const {
    auto path = displayPath();
    if (!home.empty() && path.starts_with(home)) {
        return "~" + path.substr(home.size());
    }
    return path;
}

bool ProcessEntry::isStopped() const {
    // healthState holds one verdict at a time, so a stopped process listed under another one is
    // still recognised by its state letter; the prefix test also accepts "T+".
    return healthState == ProcessHealthState::stopped || bsdState.starts_with("T");
}

} // namespace zorv
