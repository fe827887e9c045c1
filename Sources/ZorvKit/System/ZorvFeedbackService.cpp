/*
 * Sends feedback to the site, either as a direct upload or by opening its web form with fields
 * filled in. Both ways take the server from the same base address lookup and refuse a transport
 * that is not private. An upload checks the input, builds a multipart body, sends it through the
 * session and turns the reply into a receipt. Its checks, a failed send and a refusing reply are
 * reported as ZorvFeedbackError, whereas the browser way simply does nothing without a usable
 * address. Clipboard images become screenshot records for the upload.
 */
#include "ZorvKit/System/ZorvFeedbackService.hpp"

#include "ZorvKit/Localization/ZorvTextFunction.hpp"
#include "ZorvKit/System/ZorvDesktopOpener.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/Host.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace zorv {

namespace {

// The source text trimmed and freed of slashes at both ends; none when nothing usable is left of it.
std::optional<std::string> usableBase(std::string_view source) {
    // Callers append paths that begin with a slash, so the ends are cleaned to avoid doubled ones:
    // " host/path// " becomes "host/path".
    auto text = text::trimmed(source);
    if (text.empty()) {
        return std::nullopt;
    }
    auto first = text.find_first_not_of('/');
    if (first == std::string::npos) {
        return std::string();
    }
    auto last = text.find_last_not_of('/');
    return text.substr(first, last - first + 1);
}

// Letters, marks and numbers of any script count. Marks are included so that an accent or vowel
// sign stored as its own scalar stays with its letter.
bool isAlphanumericScalar(UChar32 scalar) {
    switch (u_charType(scalar)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

std::string withoutCharacters(std::string_view text, std::string_view unwanted) {
    std::string result;
    for (char c : text) {
        // Works byte by byte, which suits ASCII characters to remove: their bytes do not occur
        // inside a longer UTF-8 sequence.
        if (unwanted.find(c) == std::string_view::npos) {
            result += c;
        }
    }
    return result;
}

// A JSON number that is a whole number in range; none for anything else (flags included).
std::optional<std::int64_t> wholeNumber(const nlohmann::json& value) {
    if (value.is_number_integer()) {
        // The integer test is also true for unsigned values, so those above the signed maximum are
        // refused before get could wrap them to a negative number.
        if (value.is_number_unsigned() &&
            value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        // The bound 9.2e18 lies just below 2^63, about 9.223e18, so the cast cannot overflow. 3.0
        // gives 3, while 3.5, infinity and NaN give none.
        if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2e18 && number <= 9.2e18) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

} // namespace

// Takes the first usable source in this order: the caller's override, the environment variable,
// the stored setting, the built-in address. A blank source is passed over, so an empty override
// does not hide the later ones.
std::string ZorvFeedbackService::resolvedBaseURL(const std::optional<std::string>& override,
                                                 platform::Defaults& defaults) {
    if (override) {
        if (auto base = usableBase(*override)) {
            return *base;
        }
    }
    if (const char* environment = std::getenv(std::string(baseURLEnvironmentVariable).c_str())) {
        if (auto base = usableBase(environment)) {
            return *base;
        }
    }
    if (auto stored = defaults.string(baseURLDefaultsKey)) {
        if (auto base = usableBase(*stored)) {
            return *base;
        }
    }
    return std::string(defaultBaseURL);
}

std::string ZorvFeedbackService::normalizedAppSlug(std::string_view appName) {
    // Broken UTF-8 is repaired before lowercasing and decoding. "My App 2!" becomes "myapp2"; a
    // name made only of punctuation gives an empty slug, which webFeedbackURL leaves out.
    auto lower = text::lowercased(text::repairUtf8(appName));
    std::string slug;
    int32_t offset = 0;
    const auto length = static_cast<int32_t>(lower.size());
    while (offset < length) {
        int32_t start = offset;
        UChar32 scalar = 0;
        // U8_NEXT moves offset past one scalar and gives a negative value for a malformed
        // sequence. The bytes from start to offset are that scalar, so they can be copied without
        // encoding it again.
        U8_NEXT(reinterpret_cast<const uint8_t*>(lower.data()), offset, length, scalar);
        if (scalar >= 0 && isAlphanumericScalar(scalar)) {
            slug.append(lower, static_cast<size_t>(start), static_cast<size_t>(offset - start));
        }
    }
    return slug;
}

std::string ZorvFeedbackService::currentOSDescription(const std::filesystem::path& osReleaseFile) {
    return platform::os::releaseName(osReleaseFile) + " (" + platform::os::machineArchitecture() + ")";
}

std::optional<ZorvURL> ZorvFeedbackService::webFeedbackURL(std::string_view appName, const ZorvAppVersion& version,
                                                           ZorvFeedbackKind kind, ZorvLanguage language,
                                                           const std::optional<std::string>& baseURL) {
    auto base = resolvedBaseURL(baseURL);
    // Turkish has its own path with a translated page name; other languages share the English page
    // name behind their code.
    std::string path = language == ZorvLanguage::tr ? std::string("/tr/geri-bildirim")
                                                    : "/" + std::string(language.code()) + "/feedback";
    auto url = ZorvURL::parse(base + path);
    if (!url || !url->isPrivateTransport()) {
        return std::nullopt;
    }
    // These three fields go into each address; the app and version follow only when they are not
    // empty.
    FormFields items{{"type", std::string(rawValue(kind))}, {"source", "desktop_app"}, {"os", currentOSDescription()}};
    if (auto slug = normalizedAppSlug(appName); !slug.empty()) {
        items.emplace_back("app", slug);
    }
    if (!version.shortVersion.empty()) {
        items.emplace_back("version", version.shortVersion);
    }
    return url->withQueryItems(items);
}

void ZorvFeedbackService::openInBrowser(std::string_view appName, const ZorvAppVersion& version, ZorvFeedbackKind kind,
                                        ZorvLanguage language, const std::optional<std::string>& baseURL) {
    auto url = webFeedbackURL(appName, version, kind, language, baseURL);
    if (!url) {
        return;
    }
    // xdg-open may stay until the browser has the page; the caller must not wait for that.
    ZorvDesktopOpener::open(url->string());
}

std::optional<ZorvFeedbackScreenshot> ZorvFeedbackService::readScreenshotFromPasteboard() {
    auto pasteboard = platform::Pasteboard::general();
    if (!pasteboard) {
        return std::nullopt;
    }
    return readScreenshotFromPasteboard(*pasteboard);
}

std::optional<ZorvFeedbackScreenshot>
ZorvFeedbackService::readScreenshotFromPasteboard(platform::Pasteboard& pasteboard) {
    // PNG bytes already on the clipboard are taken first, and converting another image is the
    // fallback. Empty data counts as missing in both steps. The size is not checked here; submit
    // does that.
    auto png = pasteboard.pngData();
    if (!png || png->empty()) {
        png = pasteboard.imageAsPNG();
    }
    if (!png || png->empty()) {
        return std::nullopt;
    }
    // Whole seconds name the file, so 12.9 seconds gives "clipboard-12.png". Two images taken
    // within one second share the name but differ in their random id.
    auto seconds = static_cast<std::int64_t>(std::floor(secondsSince1970(std::chrono::system_clock::now())));
    return ZorvFeedbackScreenshot{ZorvUUID::random(), "clipboard-" + std::to_string(seconds) + ".png", "image/png",
                                  std::move(*png)};
}

std::string ZorvFeedbackService::resolvedCurrentAppName(const ZorvBundleInfo& bundle, const std::string& fallback) {
    // The display name is preferred to the plain bundle name. A value that is missing, not text or
    // blank moves on to the next source, then to the process name and at last to the fallback.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const auto& info = bundle.infoDictionary;
        // The contains test must come before the indexing: on a constant JSON object, operator[]
        // with a missing key is undefined behaviour.
        if (info.is_object() && info.contains(key) && info[key].is_string()) {
            if (auto name = text::trimmed(info[key].get<std::string>()); !name.empty()) {
                return name;
            }
        }
    }
    if (auto name = text::trimmed(platform::host::ownProcessName()); !name.empty()) {
        return name;
    }
    return fallback;
}

// Writes one part per field and then one per screenshot: separator line, headers, blank line,
// content, line end. The boundary must match the one in the Content-Type header and must not occur
// in the content, so submit makes it from a random UUID.
std::string ZorvFeedbackService::buildMultipartBody(std::string_view boundary, const FormFields& fields,
                                                    const std::vector<ZorvFeedbackScreenshot>& screenshots) {
    const std::string separator = "--" + std::string(boundary) + "\r\n";
    std::string body;
    for (const auto& [name, value] : fields) {
        // An empty field is left out completely, so a missing sender name sends no "sender_name"
        // part.
        if (value.empty()) {
            continue;
        }
        body += separator;
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        body += value;
        body += "\r\n";
    }
    for (const auto& screenshot : screenshots) {
        body += separator;
        // A quote would end the quoted file name and a line break would end the header, so they
        // are removed: a"b.png is sent as ab.png.
        body += "Content-Disposition: form-data; name=\"screenshots[]\"; filename=\"" +
                withoutCharacters(screenshot.filename, "\"\r\n") + "\"\r\n";
        body += "Content-Type: " + screenshot.mimeType + "\r\n\r\n";
        // The image bytes go in unencoded; std::string appends by length, so zero bytes in them
        // are kept.
        body += screenshot.data;
        body += "\r\n";
    }
    // The two dashes after the boundary mark the end of the whole body.
    body += "--" + std::string(boundary) + "--\r\n";
    return body;
}

ZorvFeedbackReceipt ZorvFeedbackService::receiptFromReply(const ZorvHTTPResponse& response,
                                                          std::int64_t screenshotsSent, ZorvLanguage language) {
    // Parsed before the status is looked at, because a refusal may also carry a message worth
    // showing.
    auto reply = json::parse(response.body);
    const bool isObject = reply && reply->is_object();
    // Anything outside 200 to 299 is a refusal, redirects included: a 302 without a usable message
    // becomes "HTTP 302".
    if (response.statusCode < 200 || response.statusCode > 299) {
        if (isObject && reply->contains("message") && (*reply)["message"].is_string()) {
            if (auto message = (*reply)["message"].get<std::string>(); !message.empty()) {
                throw ZorvFeedbackError::serverRejected(message);
            }
        }
        throw ZorvFeedbackError::serverRejected("HTTP " + std::to_string(response.statusCode));
    }
    // Starts from complete defaults, which the reply then replaces one by one where a value has
    // the right type. A 200 with an empty or unreadable body therefore still gives a receipt, with
    // the number of screenshots sent as its count.
    ZorvFeedbackReceipt receipt{"ZORV-FB-OK", screenshotsSent,
                                zorvText("Thank you! Your feedback has been received.",
                                         "Teşekkürler! Geri bildiriminiz bize ulaştı.", {}, language)};
    if (isObject) {
        if (auto found = reply->find("reference_code"); found != reply->end() && found->is_string()) {
            receipt.referenceCode = found->get<std::string>();
        }
        if (auto found = reply->find("attachments_count"); found != reply->end()) {
            if (auto count = wholeNumber(*found)) {
                receipt.attachmentsCount = *count;
            }
        }
        if (auto found = reply->find("message"); found != reply->end() && found->is_string()) {
            receipt.message = found->get<std::string>();
        }
    }
    return receipt;
}

ZorvFeedbackReceipt ZorvFeedbackService::submit(const std::string& appName, const ZorvAppVersion& version,
                                                ZorvFeedbackKind kind, const std::string& email,
                                                const std::string& senderName, const std::string& subject,
                                                const std::string& message,
                                                const std::vector<ZorvFeedbackScreenshot>& screenshots,
                                                ZorvLanguage language, const std::optional<std::string>& baseURL,
                                                ZorvHTTPSession& session) {
    // The input checks run before an address is resolved or a body built, and the first failure
    // decides the error. The e-mail test is a rough one: an at sign, a dot and at least five
    // characters.
    const auto trimmedEmail = text::trimmed(email);
    if (trimmedEmail.find('@') == std::string::npos || trimmedEmail.find('.') == std::string::npos ||
        text::characterCount(trimmedEmail) < 5) {
        throw ZorvFeedbackError::invalidEmail();
    }
    const auto trimmedMessage = text::trimmed(message);
    // Counted after trimming, so nine letters padded with spaces are still too short.
    if (text::characterCount(trimmedMessage) < 10) {
        throw ZorvFeedbackError::messageTooShort();
    }
    if (screenshots.size() > static_cast<size_t>(maxScreenshots)) {
        throw ZorvFeedbackError::tooManyScreenshots(maxScreenshots);
    }
    for (const auto& screenshot : screenshots) {
        // An image of exactly the limit passes. The error takes whole megabytes, hence the
        // division of the byte limit.
        if (static_cast<std::int64_t>(screenshot.data.size()) > maxScreenshotBytes) {
            throw ZorvFeedbackError::screenshotTooLarge(maxScreenshotBytes / (1024 * 1024));
        }
    }
    auto endpoint = ZorvURL::parse(resolvedBaseURL(baseURL) + "/api/v1/feedback");
    // The form carries an e-mail address and a message: it goes only where nobody can read along.
    if (!endpoint || !endpoint->isPrivateTransport()) {
        throw ZorvFeedbackError::invalidEndpoint();
    }

    const auto boundary = "ZorvFeedback-" + ZorvUUID::random().string();
    auto finalSubject = text::trimmed(subject);
    // A subject under three characters is replaced: "Hi" for a bug becomes the app name, a dash
    // and the kind's title in the chosen language.
    if (text::characterCount(finalSubject) < 3) {
        finalSubject = appName + " \u2014 " + title(kind, language);
    }
    // A new app idea is not about the running program, so its slug is the fixed "new_app" while
    // the program name still tells where it came from. Values left empty here are dropped by
    // buildMultipartBody.
    const FormFields fields{
        {"type", std::string(rawValue(kind))},
        {"program_slug", kind == ZorvFeedbackKind::newApp ? std::string("new_app") : normalizedAppSlug(appName)},
        {"program_name", appName},
        {"email", trimmedEmail},
        {"sender_name", text::trimmed(senderName)},
        {"subject", finalSubject},
        {"message", trimmedMessage},
        {"app_version", version.shortVersion},
        {"os_info", currentOSDescription()},
        {"locale", std::string(language.code())},
        {"source", "desktop_app"},
    };

    ZorvHTTPRequest request;
    request.method = "POST";
    request.url = endpoint->string();
    request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary},
                       {"Accept", "application/json"},
                       {"User-Agent", "Vantorel/" + appName + " ZorvKit"}};
    request.body = buildMultipartBody(boundary, fields, screenshots);
    request.timeout = uploadTimeout;
    request.maximumResponseBytes = maximumReplyBytes;

    ZorvHTTPResponse response;
    // Exceptions derived from std::exception are turned into networkFailure with their text as the
    // detail, so callers can handle a failed send like the other feedback errors.
    try {
        response = session.send(request);
    } catch (const ZorvHTTPTransportError& error) {
        throw ZorvFeedbackError::networkFailure(error.what());
    } catch (const std::exception& error) {
        throw ZorvFeedbackError::networkFailure(error.what());
    }
    // Must come before receiptFromReply, which would report status 0 as a server refusal reading
    // "HTTP 0".
    if (response.statusCode == 0) {
        throw ZorvFeedbackError::networkFailure("Invalid HTTP response");
    }
    return receiptFromReply(response, static_cast<std::int64_t>(screenshots.size()), language);
}

} // namespace zorv
