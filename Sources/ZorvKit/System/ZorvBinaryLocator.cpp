/*
 * Builds the full list of places where a program could lie and returns the first one that passes
 * both the executable and the trust check. The list order is therefore the precedence: the bundle
 * wins over extra folders, those over the platform's program folders, and PATH comes last. Nothing
 * is cached, so a later call sees changes on disk and in PATH.
 */
#include "ZorvKit/System/ZorvBinaryLocator.hpp"

#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/SystemTools.hpp"
#include "ZorvPlatform/TrustedPaths.hpp"

#include <cstdlib>
#include <string_view>

namespace zorv {
namespace {

// Every place to look, in order, duplicates kept.
std::vector<std::filesystem::path> candidates(const std::string& name,
                                              const std::optional<std::filesystem::path>& bundleResources,
                                              const std::vector<std::filesystem::path>& extraSearchDirectories) {
    std::vector<std::filesystem::path> result;
    if (bundleResources) {
        result.push_back(*bundleResources / "bin" / name);
        result.push_back(*bundleResources / name);
    }
    for (const auto& folder : extraSearchDirectories) {
        result.push_back(folder / name);
    }
    for (const auto& folder : platform::tools::programFolders()) {
        result.push_back(folder / name);
    }
    if (const char* path = std::getenv("PATH")) {
        std::string_view rest(path);
        while (!rest.empty()) {
            // Cuts off one entry per round. With "/usr/bin::tools" the rounds give "/usr/bin", an
            // empty entry that is skipped, and "tools", which is made absolute. Without a further
            // colon, rest becomes empty and the loop ends.
            auto colon = rest.find(':');
            auto part = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (part.empty()) {
                continue;
            }
            // When the absolute path cannot be formed, the entry is used as written instead of
            // being dropped.
            std::error_code ignored;
            auto folder = std::filesystem::absolute(std::filesystem::path(part), ignored);
            result.push_back((folder.empty() ? std::filesystem::path(part) : folder) / name);
        }
    }
    return result;
}

} // namespace

std::optional<std::filesystem::path>
ZorvBinaryLocator::locate(const std::string& name, const std::optional<std::filesystem::path>& bundleResources,
                          const std::vector<std::filesystem::path>& extraSearchDirectories) {
    for (const auto& candidate : candidates(name, bundleResources, extraSearchDirectories)) {
        // A program that someone other than the administrator or this user could have planted or
        // changed is passed over: run with more rights, it would run with them.
        if (platform::isExecutableFile(candidate) && platform::isTrustedProgram(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

} // namespace zorv
