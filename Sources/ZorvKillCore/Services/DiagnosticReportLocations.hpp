#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Where crash, hang and resource reports are kept, which files count as reports, and how a report's
// file name names its process. The crash autopsy and the snapshot's recent-report check share these.
namespace zorv::diagnosticReports {

// The user's report folder: $XDG_STATE_HOME/DiagnosticReports (default ~/.local/state/...).
std::filesystem::path userFolder();

// The system-wide report folder, "/Library/Logs/DiagnosticReports". Nothing writes it on Linux; it
// is read when present.
std::filesystem::path systemFolder();

// The user's folder, then the system's.
std::vector<std::filesystem::path> defaultFolders();

// The folders a scan really reads, as the screens name them: the user's always (reports are kept
// there), the system's only while it exists.
std::vector<std::filesystem::path> searchedFolders();

// Whether the machine records crashed programs (systemd-coredump's lister is installed), whose
// records join a scan of the default folders.
bool recordsCrashDumps();

// File extensions of reports, lower case and without the dot.
inline constexpr std::array<std::string_view, 5> extensions{"ips", "diag", "hang", "spin", "crash"};

// Whether the file's extension, ignoring case, is one of the report extensions.
bool hasReportExtension(const std::filesystem::path& file);

// The process name part of a report file name: the name without its extension, cut before a date
// written as -YYYY-MM-DD or _YYYY-MM-DD, else before its first "-", trimmed; may be empty.
std::string extractProcessPrefix(std::string_view fileName);

} // namespace zorv::diagnosticReports
