/*
 * Finds the report folders, tests whether a file counts as a report and cuts the process name out
 * of its file name. The folder lists are built from the two single-folder functions, so a changed
 * path reaches both. Name cutting works on text alone and never touches the disk.
 */
#include "ZorvKillCore/Services/DiagnosticReportLocations.hpp"

#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/ChildProcess.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/SystemTools.hpp"

#include <system_error>

namespace zorv::diagnosticReports {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` holds "-YYYY-MM-DD" or "_YYYY-MM-DD" starting at `at`.
bool isDateAt(std::string_view text, size_t at) {
    // The "?" only holds the separator's place, and each "d" takes any digit, so "-2024-99-99"
    // also passes.
    static constexpr std::string_view shape = "?dddd-dd-dd";
    // The length test comes first and keeps every index below in range.
    if (at + shape.size() > text.size() || (text[at] != '-' && text[at] != '_')) {
        return false;
    }
    for (size_t i = 1; i < shape.size(); ++i) {
        char c = text[at + i];
        if (shape[i] == 'd' ? !isDigit(c) : c != shape[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::filesystem::path userFolder() {
    return platform::paths::state() / "DiagnosticReports";
}

std::filesystem::path systemFolder() {
    return "/Library/Logs/DiagnosticReports";
}

std::vector<std::filesystem::path> defaultFolders() {
    return {userFolder(), systemFolder()};
}

std::vector<std::filesystem::path> searchedFolders() {
    std::vector<std::filesystem::path> folders{userFolder()};
    std::error_code error;
    // With the error code, a failed lookup counts as absent instead of throwing.
    if (std::filesystem::is_directory(systemFolder(), error)) {
        folders.push_back(systemFolder());
    }
    return folders;
}

bool recordsCrashDumps() {
    return platform::hasExecutePermission(platform::tools::coredumpListerExecutable());
}

bool hasReportExtension(const std::filesystem::path& file) {
    auto extension = file.extension().string();
    // The extension includes its dot, so a lone "." is rejected here too.
    if (extension.size() < 2) {
        return false;
    }
    auto lower = text::lowercased(std::string_view(extension).substr(1));
    for (auto accepted : extensions) {
        if (lower == accepted) {
            return true;
        }
    }
    return false;
}

std::string extractProcessPrefix(std::string_view fileName) {
    // The extension is everything from the last dot on, as long as the dot is not the first character.
    std::string_view stem = fileName;
    if (auto dot = stem.rfind('.'); dot != std::string_view::npos && dot > 0) {
        stem = stem.substr(0, dot);
    }
    // The earliest date wins, so hyphens before it survive: "my-app_2024-05-01-1.ips" gives
    // "my-app".
    for (size_t at = 0; at < stem.size(); ++at) {
        if (isDateAt(stem, at)) {
            return text::trimmed(stem.substr(0, at));
        }
    }
    // Without a hyphen, find gives npos and the whole stem stays.
    return text::trimmed(stem.substr(0, stem.find('-')));
}

} // namespace zorv::diagnosticReports
