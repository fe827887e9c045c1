#include "ZorvKillCore/Models/ProcessRecords.hpp"

#include "ZorvKit/Utilities/ZorvRawValues.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <filesystem>

namespace zorv {
namespace {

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
    this->treeCPUPercent = treeCPUPercent.value_or(cpuPercent);
    this->treeMemoryBytes = treeMemoryBytes.value_or(memoryBytes);
}

std::string ProcessEntry::displayPath() const {
    return bundlePath && !bundlePath->empty() ? *bundlePath : executablePath;
}

std::optional<std::string> ProcessEntry::rootAppBundlePath() const {
    const bool fromBundle = bundlePath && !bundlePath->empty();
    const std::string& source = fromBundle ? *bundlePath : executablePath;
    // Only the first ".app" counts, so a helper app nested inside another app groups with the outer one.
    auto found = source.find(".app");
    if (found != std::string::npos) {
        auto end = found + 4;
        if (end == source.size() || source[end] == '/') {
            return source.substr(0, end);
        }
    }
    if (fromBundle) {
        return source;
    }
    return std::nullopt;
}

std::string ProcessEntry::logicalAppKey() const {
    std::string key;
    logicalAppKey(key);
    return key;
}

void ProcessEntry::logicalAppKey(std::string& into) const {
    if (auto root = rootAppBundlePath()) {
        into.assign("app:");
        into += text::lowercased(*root);
    } else if (bundleIdentifier && !bundleIdentifier->empty()) {
        into.assign("bundle:");
        into += text::lowercased(*bundleIdentifier);
    } else {
        into.assign("proc:");
        into += text::lowercased(name);
    }
}

std::string ProcessEntry::logicalAppName() const {
    if (auto root = rootAppBundlePath()) {
        std::filesystem::path path(*root);
        // A trailing slash leaves an empty last component; the one before it names the bundle.
        if (!path.has_filename() && path.has_parent_path()) {
            path = path.parent_path();
        }
        auto stem = path.stem().string();
        if (!stem.empty()) {
            return stem;
        }
    }
    return name;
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
    return healthState == ProcessHealthState::stopped || bsdState.starts_with("T");
}

} // namespace zorv
