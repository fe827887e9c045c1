#include "ZorvPlatform/PathResolution.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace zorv::platform::files {

std::optional<std::string> resolvedPath(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    // realpath walks the path as path lookup does and fails on a missing component.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    return std::string(resolved.get());
}

std::optional<std::string> resolvedFolderPath(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path given(path);
    const std::string name = given.filename().string();
    // A path ending in ".", ".." or "/" names a folder by the walk itself: it is resolved whole.
    if (name.empty() || name == "." || name == "..") {
        return resolvedPath(path);
    }
    const auto folder = resolvedPath(given.has_parent_path() ? given.parent_path().string() : std::string("."));
    if (!folder) {
        return std::nullopt;
    }
    return (std::filesystem::path(*folder) / name).string();
}

std::error_code whyUnresolved(const std::string& path) {
    if (path.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    const int error = errno;
    if (resolved != nullptr) {
        std::free(resolved);
        return {};
    }
    return {error, std::generic_category()};
}

} // namespace zorv::platform::files
