#include "ZorvPlatform/PathResolution.hpp"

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

} // namespace zorv::platform::files
