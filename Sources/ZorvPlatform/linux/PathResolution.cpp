/*
 * Resolves a path to its absolute, link-free form, or tells which error prevents that.
 */
#include "ZorvPlatform/PathResolution.hpp"

#include <cerrno>
#include <cstdlib>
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

// Resolves afresh, so a path that has become resolvable since an earlier failure gives an empty
// error code.
std::error_code whyUnresolved(const std::string& path) {
    if (path.empty()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    // Saved before any other library call can overwrite errno; it means something only when
    // realpath returned null.
    const int error = errno;
    if (resolved != nullptr) {
        std::free(resolved);
        return {};
    }
    return {error, std::generic_category()};
}

} // namespace zorv::platform::files
