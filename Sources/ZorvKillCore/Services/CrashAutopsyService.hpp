#pragma once

#include "ZorvKillCore/Models/CrashAutopsyReport.hpp"
#include "ZorvKillCore/Services/SystemToolRunner.hpp"
#include "ZorvPlatform/SystemTools.hpp"
#include "ZorvPlatform/Trash.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

// Reads the newest crash, hang and resource reports, explains each in English and Turkish, shows the
// raw text of one and moves one of the user's own to the Trash. Where the machine keeps crash dumps,
// their records join the scan as crash reports. Holds nothing between calls, takes no lock and never
// throws.
class CrashAutopsyService {
public:
    struct Settings {
        // The folders of a scan without folders of its own, in order. The user's comes first.
        std::vector<std::filesystem::path> defaultFolders;
        // The only folder whose reports may be moved to the Trash.
        std::filesystem::path userFolder;
        // The machine's crash-dump lister; its records are read only when it is an executable file.
        std::filesystem::path coredumpctl = platform::tools::coredumpListerExecutable();
        SystemToolRunner runTool;
        std::shared_ptr<platform::Trash> trash;

        // The user's and the system's report folders, the real tool runner and the freedesktop Trash.
        static Settings standard();
    };

    // The bytes read of one report at most.
    static constexpr std::int64_t maxReportBytes = 262144;

    CrashAutopsyService();
    explicit CrashAutopsyService(Settings settings);

    // The newest reports first, at most `limit` (files read at most `limit`: an unreadable one leaves
    // its slot empty). Without `directories`: the default folders and the coredump records.
    std::vector<CrashAutopsyReport>
    scanRecentReports(int limit,
                      const std::optional<std::vector<std::filesystem::path>>& directories = std::nullopt) const;

    // At most `maxBytes` bytes of the file as text, with a note when the limit was reached; a message
    // when the file cannot be opened.
    std::string readRawPreview(const std::string& path, std::int64_t maxBytes) const;

    // Moves a report inside the user's folder to the Trash. Any other path, after ".." and symbolic
    // links are resolved, is refused; a failed move also gives false.
    bool trashUserReport(const std::string& path) const;

    // Reads at most 256 KiB of one report and hands it to the parser its extension names.
    static std::optional<CrashAutopsyReport> parseReportFile(const std::filesystem::path& file, Date modifiedDate,
                                                             std::int64_t fileSize, bool isUserOwned);

    // A report of one JSON header line and one JSON body.
    static CrashAutopsyReport parseIPSContent(std::string_view text, const std::string& filePath,
                                              const std::string& fileName, Date modifiedDate, std::int64_t fileSize,
                                              bool isUserOwned);

    // A report of "key: value" lines.
    static CrashAutopsyReport parseTextDiagContent(std::string_view text, const std::string& filePath,
                                                   const std::string& fileName, Date modifiedDate,
                                                   std::int64_t fileSize, bool isUserOwned);

    // "yyyy-MM-dd HH:mm:ss[.SS|.SSS] ±hhmm"; none for anything else.
    static std::optional<Date> parseIPSTimestamp(std::string_view text);

    // `coredumpctl --json=short list` output as crash reports, in the tool's order. Unreadable
    // output or records gives nothing for them.
    static std::vector<CrashAutopsyReport> parseCoredumpList(std::string_view json);

private:
    struct Explanation {
        std::string en;
        std::string tr;
    };
    // The plain-language cause of a report in both languages, from its kind and exception code.
    static Explanation explainReason(CrashReportKind kind, std::string_view code,
                                     const std::optional<std::string>& indicator);

    std::vector<CrashAutopsyReport> coredumpReports() const;

    Settings settings_;
};

} // namespace zorv
