#pragma once

#include "ZorvKit/Utilities/ZorvDate.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

// What a diagnostic report is about. The raw value is the case name.
enum class CrashReportKind { crash, hang, cpuResource, jetsamMemory, diagnostic };

inline constexpr std::array<CrashReportKind, 5> allCrashReportKinds{
    CrashReportKind::crash, CrashReportKind::hang, CrashReportKind::cpuResource, CrashReportKind::jetsamMemory,
    CrashReportKind::diagnostic};
std::string_view rawValue(CrashReportKind kind);
bool fromRawValue(std::string_view text, CrashReportKind& out);

// One parsed crash, hang or resource report, with its cause explained in English and Turkish.
struct CrashAutopsyReport {
    std::string filePath;
    std::string fileName;
    std::string appName;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> appVersion;
    std::optional<std::string> executablePath;
    Date timestamp{};
    CrashReportKind kind = CrashReportKind::crash;
    std::string exceptionCode;
    std::optional<std::string> terminationIndicator;
    std::optional<std::string> faultingThread;
    std::string humanSummaryEN;
    std::string humanSummaryTR;
    std::int64_t fileSizeBytes = 0;
    bool isUserOwnedFile = false;

    // Lists key reports by their file, so the identity is the path itself and cannot drift from it.
    const std::string& id() const { return filePath; }

    bool operator==(const CrashAutopsyReport&) const = default;
};

} // namespace zorv
