#pragma once

#include "ZorvKit/Localization/ZorvLanguage.hpp"
#include "ZorvKit/System/ZorvFeedbackError.hpp"
#include "ZorvKit/System/ZorvFeedbackRecords.hpp"
#include "ZorvKit/System/ZorvHTTPSession.hpp"
#include "ZorvKit/System/ZorvURL.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"
#include "ZorvPlatform/Defaults.hpp"
#include "ZorvPlatform/OperatingSystem.hpp"
#include "ZorvPlatform/Pasteboard.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorv {

// The maker's feedback channel: the feedback web page, opened in the user's browser with the app,
// version, kind and system filled in, and the upload of a whole feedback form with screenshots.
// Stateless; every operation may be called from any thread.
//
// The base address comes from the caller, else the environment variable
// VANTOREL_FEEDBACK_BASE_URL, else the user default "com.vantorel.feedbackBaseURL", else the maker's
// site. Whatever its source, the page is opened and the form sent only over https, or over plain
// http to this machine's loopback interface (for local testing), so the e-mail address and message
// never cross the network in the clear.
class ZorvFeedbackService {
public:
    ZorvFeedbackService() = delete;

    static constexpr std::string_view defaultBaseURL = "https://vantorel.com";
    static constexpr std::string_view siteHostName = "vantorel.com";
    static constexpr std::string_view baseURLDefaultsKey = "com.vantorel.feedbackBaseURL";
    static constexpr std::string_view baseURLEnvironmentVariable = "VANTOREL_FEEDBACK_BASE_URL";
    static constexpr int maxScreenshots = 5;
    static constexpr std::int64_t maxScreenshotBytes = 5'242'880;
    static constexpr std::chrono::seconds uploadTimeout{25};
    // The service answers with a short JSON object; a longer reply is not read.
    static constexpr std::size_t maximumReplyBytes = 65'536;

    using FormFields = std::vector<std::pair<std::string, std::string>>;

    // The first usable source of: `override`, the environment variable, the stored default, the
    // built-in address. A source is usable when it is not empty once trimmed of white space and line
    // breaks; the result is that trimmed text without any "/" at its start or end. The built-in
    // address is taken unchanged.
    static std::string resolvedBaseURL(const std::optional<std::string>& override,
                                       platform::Defaults& defaults = platform::Defaults::standard());

    // The app name in lower case with only its letters, marks and digits kept.
    static std::string normalizedAppSlug(std::string_view appName);

    // The system in one line: its name and version, and the machine architecture in parentheses,
    // such as "Debian GNU/Linux 12 (x86_64)".
    static std::string
    currentOSDescription(const std::filesystem::path& osReleaseFile = platform::os::defaultOSReleaseFile());

    // The feedback page with "type", "source" and "os", then "app" and "version" when not empty, as
    // query items. None when the address does not parse or would not be private (see above).
    static std::optional<ZorvURL> webFeedbackURL(std::string_view appName, const ZorvAppVersion& version,
                                                 ZorvFeedbackKind kind, ZorvLanguage language,
                                                 const std::optional<std::string>& baseURL = std::nullopt);

    // Opens the feedback page in the default browser (xdg-open) without waiting for it. Reports
    // nothing, either way.
    static void openInBrowser(std::string_view appName, const ZorvAppVersion& version, ZorvFeedbackKind kind,
                              ZorvLanguage language, const std::optional<std::string>& baseURL = std::nullopt);

    // The image on the clipboard as a PNG screenshot named "clipboard-<seconds since 1970>.png";
    // none when there is no clipboard or no image on it. No size limit is applied here.
    static std::optional<ZorvFeedbackScreenshot> readScreenshotFromPasteboard();
    static std::optional<ZorvFeedbackScreenshot> readScreenshotFromPasteboard(platform::Pasteboard& pasteboard);

    // The first non-empty (trimmed) of the bundle's "CFBundleDisplayName", its "CFBundleName" and
    // this process's name; else `fallback` unchanged.
    static std::string resolvedCurrentAppName(const ZorvBundleInfo& bundle, const std::string& fallback);

    // Checks the form, sends it as one multipart POST to <base>/api/v1/feedback and turns the reply
    // into a receipt. Blocks until the reply is in (at most 25 s without progress), so callers run it
    // off the interface thread. Throws only ZorvFeedbackError; a failed check sends nothing.
    static ZorvFeedbackReceipt submit(const std::string& appName, const ZorvAppVersion& version, ZorvFeedbackKind kind,
                                      const std::string& email, const std::string& senderName,
                                      const std::string& subject, const std::string& message,
                                      const std::vector<ZorvFeedbackScreenshot>& screenshots, ZorvLanguage language,
                                      const std::optional<std::string>& baseURL = std::nullopt,
                                      ZorvHTTPSession& session = ZorvHTTPSession::shared());

    // The multipart/form-data body: the fields with a non-empty value in order, then the screenshots
    // as "screenshots[]" parts (file names without double quotes and line breaks), then the closing
    // boundary. Nothing is escaped.
    static std::string buildMultipartBody(std::string_view boundary, const FormFields& fields,
                                          const std::vector<ZorvFeedbackScreenshot>& screenshots);

    // Reads the service's reply to an upload: a 2xx status gives a receipt, anything else a
    // `serverRejected` error.
    static ZorvFeedbackReceipt receiptFromReply(const ZorvHTTPResponse& response, std::int64_t screenshotsSent,
                                                ZorvLanguage language);
};

} // namespace zorv
