#pragma once

#include "ZorvKit/Utilities/ZorvAppVersion.hpp"
#include "ZorvKit/Utilities/ZorvLogEntry.hpp"
#include "ZorvPlatform/FileManager.hpp"
#include "ZorvPlatform/PrivateFolder.hpp"
#include "ZorvPlatform/SystemLog.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

// The per-app log: one compact JSON object per line in a rotating file under
// <Application Support>/Vantorel/<app name>/logs, each entry mirrored to the system log. Secrets are
// masked before the entry goes anywhere. Callers share instances; any thread may log.
class ZorvAppLogger {
public:
    // Asked once per entry for the version the line carries.
    using VersionProvider = std::function<ZorvAppVersion()>;

    // The outside services the logger talks to; each one left empty takes the system's own.
    struct Services {
        std::shared_ptr<platform::SystemLog> systemLog;
        std::shared_ptr<platform::FileManager> fileManager;
        // Opens a folder for the user when no file manager can select the log file.
        std::function<void(const std::filesystem::path& folder)> openFolder;
    };

    static constexpr std::uint64_t minimumFileBytes = 4096;

    // Creates nothing on disk. `maxFileBytes` is at least 4,096, `maxRotatedFiles` at least 1; without
    // a `directory` the default folder is used; without a provider the running program's
    // version is used (ZorvAppVersion::current).
    explicit ZorvAppLogger(std::string appName, std::optional<std::filesystem::path> directory = std::nullopt,
                           std::uint64_t maxFileBytes = 2097152, int maxRotatedFiles = 5,
                           VersionProvider versionProvider = nullptr, Services services = {});

    // The program-wide logger for `appName`, made on first use with the default folder, 2 MiB files and
    // 5 rotated files; later calls return the same instance and ignore `versionProvider`.
    static std::shared_ptr<ZorvAppLogger> shared(const std::string& appName, VersionProvider versionProvider = nullptr);

    // Writes one entry. Never throws; a failed write leaves one line on standard error.
    void log(ZorvLogLevel level, const std::string& category, const std::string& message);
    void debug(const std::string& message, const std::string& category);
    void info(const std::string& message, const std::string& category);
    void warn(const std::string& message, const std::string& category);
    void error(const std::string& message, const std::string& category);

    // The text with secrets masked: the credentials of an Authorization header of any scheme, bearer
    // tokens, passwords in URLs, web tokens, provider keys and tokens by their prefixes, and values
    // assigned to secret-sounding names.
    static std::string redactSecrets(std::string_view text);

    // Entries of the current file at or above `minimumLevel`, newest first, at most `limit`.
    std::vector<ZorvLogEntry> recentEntries(int limit, ZorvLogLevel minimumLevel = ZorvLogLevel::debug) const;

    // The same entries, and why the log could not be read when something stands in its place that is
    // refused (a pipe, device or folder, another user's file) or its folder is refused; no file yet is
    // no failure.
    struct Reading {
        std::vector<ZorvLogEntry> entries;
        std::optional<platform::files::ReadFailure> failure;
    };
    Reading readRecentEntries(int limit, ZorvLogLevel minimumLevel = ZorvLogLevel::debug) const;

    // The same entries oldest first, one bracketed line each, joined by line feeds.
    std::string exportPlainText(int limit, ZorvLogLevel minimumLevel = ZorvLogLevel::debug) const;

    // Deletes the current and the rotated files.
    void clear();

    // Shows the log file selected in the file manager, or opens the log folder.
    void revealInFinder();

    const std::string& appName() const { return appName_; }
    const std::filesystem::path& logDirectoryURL() const { return logDirectory_; }
    const std::filesystem::path& currentLogFileURL() const { return currentLogFile_; }
    std::uint64_t maxFileBytes() const { return maxFileBytes_; }
    int maxRotatedFiles() const { return maxRotatedFiles_; }

private:
    // The name of the current file's rotated copy `number`, in the log folder.
    std::string rotatedName(int number) const;
    void rotateIfNeeded(const platform::files::OpenPrivateFolder& folder);
    Reading readEntries(int limit, ZorvLogLevel minimumLevel) const;

    const std::string appName_;
    const std::filesystem::path logDirectory_;
    const std::filesystem::path currentLogFile_;
    const std::uint64_t maxFileBytes_;
    const int maxRotatedFiles_;
    const std::string subsystem_; // com.vantorel. + slug: where the system-log lines say they come from
    const VersionProvider versionProvider_;
    const Services services_;
    // Guards every operation on the files. Shared by every logger of the program that writes the same
    // file, so one logger's rotation never races another's append.
    const std::shared_ptr<std::mutex> fileLock_;
};

} // namespace zorv
