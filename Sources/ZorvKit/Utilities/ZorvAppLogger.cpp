#include "ZorvKit/Utilities/ZorvAppLogger.hpp"

#include "ZorvKit/System/ZorvDesktopOpener.hpp"
#include "ZorvKit/Utilities/ZorvDate.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvUUID.hpp"
#include "ZorvPlatform/Files.hpp"
#include "ZorvPlatform/Paths.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>

namespace zorv {
namespace {

namespace fs = std::filesystem;

// The log holds what the user did and saw: its folder is theirs alone (0700) and its files 0600.
constexpr fs::perms folderMode = fs::perms::owner_all;

// The app name in lower case with every blank turned into "-"; nothing else changes.
std::string slug(const std::string& appName) {
    std::string result = appName;
    for (auto& character : result) {
        if (character >= 'A' && character <= 'Z') {
            character = static_cast<char>(character - 'A' + 'a');
        } else if (character == ' ') {
            character = '-';
        }
    }
    return result;
}

fs::path defaultDirectory(const std::string& appName) {
    return platform::paths::applicationSupport() / "Vantorel" / appName / "logs";
}

// One lock per log file for the whole program, so two loggers writing the same file take turns.
std::shared_ptr<std::mutex> lockForFile(const fs::path& file) {
    static std::mutex registryMutex; // guards the map below
    static std::map<fs::path, std::shared_ptr<std::mutex>> locks;
    std::error_code error;
    auto key = fs::weakly_canonical(fs::absolute(file, error), error);
    if (error) {
        key = fs::absolute(file, error).lexically_normal();
    }
    std::lock_guard guard(registryMutex);
    auto& lock = locks[key];
    if (!lock) {
        lock = std::make_shared<std::mutex>();
    }
    return lock;
}

// xdg-open may wait for the file manager; the caller (often the interface) must not.
void openFolderWithDesktop(const fs::path& folder) {
    ZorvDesktopOpener::open(folder.string());
}

void reportWriteFailure(const std::string& appName, const std::string& description) {
    std::string line = "[ZorvAppLogger:" + appName + "] write failed: " + description + "\n";
    std::fwrite(line.data(), 1, line.size(), ::stderr);
}

// ---------------------------------------------------------------------------------------------
// Masking. Hand-written scanners rather than regular expressions: they run in linear time on any
// message, however long.

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isWordCharacter(char c) {
    return isAsciiLetterOrDigit(c) || c == '_';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

bool isBoundary(std::string_view text, size_t at) {
    bool before = at > 0 && isWordCharacter(text[at - 1]);
    bool after = at < text.size() && isWordCharacter(text[at]);
    return before != after;
}

// "bearer", white space, then 8 or more token characters: the token becomes [REDACTED].
std::string maskBearerTokens(std::string_view text) {
    auto isTokenCharacter = [](char c) { return isAsciiLetterOrDigit(c) || c == '.' || c == '_' || c == '-'; };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (startsWithIgnoringCase(text, i, "bearer")) {
            size_t start = i + 6;
            size_t token = start;
            while (token < text.size() && isSpace(text[token])) {
                ++token;
            }
            size_t end = token;
            while (end < text.size() && isTokenCharacter(text[end])) {
                ++end;
            }
            if (token > start && end - token >= 8) {
                out.append(text.substr(i, token - i));
                out += "[REDACTED]";
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// A provider key: at a word boundary the provider's prefix, then at least `minimumLength` letters,
// digits, "_" or "-", up to a word boundary. The whole key becomes [REDACTED_KEY].
std::string maskKeys(std::string_view text, std::string_view prefix, size_t minimumLength) {
    auto isKeyCharacter = [](char c) { return isWordCharacter(c) || c == '-'; };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (isBoundary(text, i) && text.substr(i, prefix.size()) == prefix) {
            size_t body = i + prefix.size();
            size_t end = body;
            while (end < text.size() && isKeyCharacter(text[end])) {
                ++end;
            }
            while (end > body && !isBoundary(text, end)) {
                --end; // a trailing "-" is not part of the key
            }
            if (end - body >= minimumLength) {
                out += "[REDACTED_KEY]";
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// A JSON Web Token at a word boundary: "eyJ", then three dot-separated base64url parts (the first
// two of at least 8 characters). The whole token becomes [REDACTED_KEY].
std::string maskWebTokens(std::string_view text) {
    auto isPartCharacter = [](char c) { return isWordCharacter(c) || c == '-'; };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (isBoundary(text, i) && text.substr(i, 3) == "eyJ") {
            size_t end = i;
            size_t parts = 0;
            size_t shortest = text.size();
            while (parts < 3) {
                size_t partEnd = end;
                while (partEnd < text.size() && isPartCharacter(text[partEnd])) {
                    ++partEnd;
                }
                if (parts < 2) {
                    shortest = std::min(shortest, partEnd - end);
                }
                end = partEnd;
                ++parts;
                if (parts == 3 || end >= text.size() || text[end] != '.') {
                    break;
                }
                ++end;
            }
            if (parts == 3 && shortest >= 8) {
                out += "[REDACTED_KEY]";
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// The credentials of an "Authorization" header or field, whatever its scheme (Basic, Bearer,
// Digest, a bare token, …): after the name, ":" or "=", and the scheme word, the rest of the value
// up to the end of the line (or the closing quote) becomes [REDACTED].
std::string maskAuthorization(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if ((i == 0 || !isWordCharacter(text[i - 1])) && startsWithIgnoringCase(text, i, "authorization")) {
            size_t at = i + 13;
            char quote = '\0';
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                ++at;
            }
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
                ++at;
            }
            if (at < text.size() && (text[at] == ':' || text[at] == '=')) {
                ++at;
                while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) {
                    ++at;
                }
                if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                    quote = text[at++];
                }
                auto ends = [&](size_t index) {
                    return index >= text.size() || text[index] == '\n' || text[index] == '\r' ||
                           (quote != '\0' ? text[index] == quote : text[index] == ',' || text[index] == ';');
                };
                // The scheme: one word followed by a space, kept so the reader sees the kind.
                size_t credentials = at;
                size_t word = at;
                while (!ends(word) && isWordCharacter(text[word])) {
                    ++word;
                }
                if (word > at && word < text.size() && (text[word] == ' ' || text[word] == '\t')) {
                    credentials = word;
                    while (credentials < text.size() && (text[credentials] == ' ' || text[credentials] == '\t')) {
                        ++credentials;
                    }
                }
                size_t end = credentials;
                while (!ends(end)) {
                    end += (quote != '\0' && text[end] == '\\' && end + 1 < text.size()) ? 2 : 1;
                }
                end = std::min(end, text.size());
                while (end > credentials && isSpace(text[end - 1])) {
                    --end;
                }
                if (end > credentials) {
                    out.append(text.substr(i, credentials - i));
                    out += "[REDACTED]";
                    i = end;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

// The password of a URL's user part ("scheme://user:password@host"): it becomes [REDACTED], the
// user name stays.
std::string maskURLPasswords(std::string_view text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i, 3) == "://") {
            size_t authorityEnd = i + 3;
            while (authorityEnd < text.size() && !isSpace(text[authorityEnd]) &&
                   std::string_view("/?#\"'<>").find(text[authorityEnd]) == std::string_view::npos) {
                ++authorityEnd;
            }
            const std::string_view authority = text.substr(i + 3, authorityEnd - i - 3);
            const size_t at = authority.rfind('@');
            const size_t colon = at == std::string_view::npos ? at : authority.substr(0, at).find(':');
            if (colon != std::string_view::npos && at > colon + 1) {
                out.append(text.substr(i, 3 + colon + 1));
                out += "[REDACTED]";
                i += 3 + at;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// An assignment to a name that ends in api key, token, secret or password (also "passwd" and
// "pwd"): the value becomes [REDACTED]. Quoted forms ("password": "…", token='…') are masked up to
// the closing quote.
std::string maskAssignments(std::string_view text) {
    static constexpr std::string_view names[] = {"api_key", "api-key",  "apikey", "token",
                                                 "secret",  "password", "passwd", "pwd"};
    auto isValueCharacter = [](char c) { return !isSpace(c) && c != ',' && c != ';' && c != '"' && c != '\''; };
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t nameEnd = 0;
        for (auto name : names) {
            if (startsWithIgnoringCase(text, i, name)) {
                nameEnd = i + name.size();
                break;
            }
        }
        if (nameEnd != 0) {
            size_t at = nameEnd;
            if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                ++at; // the closing quote of a quoted key
            }
            while (at < text.size() && isSpace(text[at])) {
                ++at;
            }
            if (at < text.size() && (text[at] == '=' || text[at] == ':')) {
                ++at;
                while (at < text.size() && isSpace(text[at])) {
                    ++at;
                }
                size_t value = at;
                size_t end = at;
                if (at < text.size() && (text[at] == '"' || text[at] == '\'')) {
                    const char quote = text[at];
                    value = end = at + 1;
                    while (end < text.size() && text[end] != quote) {
                        end += (text[end] == '\\' && end + 1 < text.size()) ? 2 : 1;
                    }
                    end = std::min(end, text.size());
                } else {
                    while (end < text.size() && isValueCharacter(text[end])) {
                        ++end;
                    }
                }
                if (end > value) {
                    out.append(text.substr(i, value - i));
                    out += "[REDACTED]";
                    i = end;
                    continue;
                }
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace

ZorvAppLogger::ZorvAppLogger(std::string appName, std::optional<std::filesystem::path> directory,
                             std::uint64_t maxFileBytes, int maxRotatedFiles, VersionProvider versionProvider,
                             Services services)
    : appName_(std::move(appName)), logDirectory_(directory ? *directory : defaultDirectory(appName_)),
      currentLogFile_(logDirectory_ / (slug(appName_) + ".log")),
      maxFileBytes_(std::max(maxFileBytes, minimumFileBytes)), maxRotatedFiles_(std::max(maxRotatedFiles, 1)),
      subsystem_("com.vantorel." + slug(appName_)),
      versionProvider_(versionProvider ? std::move(versionProvider) : [] { return ZorvAppVersion::current(); }),
      services_{services.systemLog ? services.systemLog : platform::SystemLog::system(),
                services.fileManager ? services.fileManager : platform::FileManager::system(),
                services.openFolder ? services.openFolder : openFolderWithDesktop},
      fileLock_(lockForFile(currentLogFile_)) {}

std::shared_ptr<ZorvAppLogger> ZorvAppLogger::shared(const std::string& appName, VersionProvider versionProvider) {
    static std::mutex registryMutex; // guards the registry below
    static std::map<std::string, std::shared_ptr<ZorvAppLogger>> registry;
    std::lock_guard lock(registryMutex);
    auto& logger = registry[appName];
    if (!logger) {
        logger = std::make_shared<ZorvAppLogger>(appName, std::nullopt, 2097152, 5, std::move(versionProvider));
    }
    return logger;
}

void ZorvAppLogger::debug(const std::string& message, const std::string& category) {
    log(ZorvLogLevel::debug, category, message);
}
void ZorvAppLogger::info(const std::string& message, const std::string& category) {
    log(ZorvLogLevel::info, category, message);
}
void ZorvAppLogger::warn(const std::string& message, const std::string& category) {
    log(ZorvLogLevel::warn, category, message);
}
void ZorvAppLogger::error(const std::string& message, const std::string& category) {
    log(ZorvLogLevel::error, category, message);
}

std::string ZorvAppLogger::redactSecrets(std::string_view text) {
    auto masked = maskAuthorization(text);
    masked = maskBearerTokens(masked);
    masked = maskURLPasswords(masked);
    masked = maskWebTokens(masked);
    // Provider keys by their published prefixes, each with the shortest body a real one has.
    static constexpr std::pair<std::string_view, size_t> keys[] = {
        {"sk-", 10},   {"AIza", 16},  {"ghp_", 20},        {"gho_", 20},   {"ghu_", 20},
        {"ghs_", 20},  {"ghr_", 20},  {"github_pat_", 20}, {"glpat-", 20}, {"xoxb-", 10},
        {"xoxp-", 10}, {"xoxa-", 10}, {"xoxr-", 10},       {"xoxs-", 10},  {"AKIA", 16}};
    for (const auto& [prefix, minimumLength] : keys) {
        masked = maskKeys(masked, prefix, minimumLength);
    }
    return maskAssignments(masked);
}

void ZorvAppLogger::log(ZorvLogLevel level, const std::string& category, const std::string& message) {
    const auto version = versionProvider_();
    const auto masked = redactSecrets(message);
    const ZorvLogEntry entry{ZorvUUID::random().string(),
                             iso8601::formatMilliseconds(std::chrono::system_clock::now()),
                             level,
                             category,
                             masked,
                             version.shortVersion,
                             version.buildNumber};

    auto type = platform::SystemLog::Type::error;
    if (level == ZorvLogLevel::debug) {
        type = platform::SystemLog::Type::debug;
    } else if (level == ZorvLogLevel::info) {
        type = platform::SystemLog::Type::info;
    }
    services_.systemLog->write(subsystem_, "runtime", type, "[" + category + "] " + masked);

    std::lock_guard lock(*fileLock_);
    // The folder is checked once, and every file in it is reached through that opening.
    std::error_code refused;
    const auto folder = platform::files::OpenPrivateFolder::open(logDirectory_, refused);
    if (!folder) {
        reportWriteFailure(appName_, refused.message());
        return;
    }
    rotateIfNeeded(*folder);
    auto line = json::encode(entry, json::JsonStyle::compact);
    if (!line) {
        reportWriteFailure(appName_, "the entry could not be encoded");
        return;
    }
    line->push_back('\n');
    if (auto error = folder->append(currentLogFile_.filename().string(), *line); error) {
        reportWriteFailure(appName_, error.message());
    }
}

std::string ZorvAppLogger::rotatedName(int number) const {
    return currentLogFile_.filename().string() + "." + std::to_string(number);
}

void ZorvAppLogger::rotateIfNeeded(const platform::files::OpenPrivateFolder& folder) {
    const std::string current = currentLogFile_.filename().string();
    const auto size = folder.sizeOf(current);
    if (!size || *size < maxFileBytes_) {
        return;
    }
    folder.remove(rotatedName(maxRotatedFiles_));
    for (int number = maxRotatedFiles_ - 1; number >= 1; --number) {
        if (folder.holds(rotatedName(number))) {
            folder.rename(rotatedName(number), rotatedName(number + 1));
        }
    }
    folder.rename(current, rotatedName(1));
}

std::vector<ZorvLogEntry> ZorvAppLogger::recentEntries(int limit, ZorvLogLevel minimumLevel) const {
    std::lock_guard lock(*fileLock_);
    return readEntries(limit, minimumLevel).entries;
}

ZorvAppLogger::Reading ZorvAppLogger::readRecentEntries(int limit, ZorvLogLevel minimumLevel) const {
    std::lock_guard lock(*fileLock_);
    return readEntries(limit, minimumLevel);
}

ZorvAppLogger::Reading ZorvAppLogger::readEntries(int limit, ZorvLogLevel minimumLevel) const {
    Reading reading;
    auto& result = reading.entries;
    if (limit <= 0) {
        return reading;
    }
    // Through the checked opening of the folder, as the entries are written.
    std::error_code refused;
    const auto folder = platform::files::OpenPrivateFolder::open(logDirectory_, refused);
    if (!folder) {
        reading.failure = platform::files::ReadFailure{refused, false};
        return reading;
    }
    platform::files::ReadFailure why;
    const auto contents = folder->read(currentLogFile_.filename().string(), why);
    if (!contents) {
        if (why.error != std::errc::no_such_file_or_directory) {
            reading.failure = why;
        }
        return reading;
    }
    std::string_view rest(*contents);
    while (!rest.empty() && result.size() < static_cast<size_t>(limit)) {
        auto lineFeed = rest.rfind('\n');
        std::string_view line = lineFeed == std::string_view::npos ? rest : rest.substr(lineFeed + 1);
        rest = lineFeed == std::string_view::npos ? std::string_view() : rest.substr(0, lineFeed);
        if (line.empty()) {
            continue;
        }
        auto entry = json::decode<ZorvLogEntry>(line);
        if (entry && entry->level >= minimumLevel) {
            result.push_back(std::move(*entry));
        }
    }
    return reading;
}

std::string ZorvAppLogger::exportPlainText(int limit, ZorvLogLevel minimumLevel) const {
    auto entries = recentEntries(limit, minimumLevel);
    std::string text;
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!text.empty()) {
            text += '\n';
        }
        text += "[" + entry->timestamp + "] [" + label(entry->level) + "] [v" + entry->version + "#" + entry->build +
                "] [" + entry->category + "] " + entry->message;
    }
    return text;
}

void ZorvAppLogger::clear() {
    std::lock_guard lock(*fileLock_);
    std::error_code refused;
    const auto folder = platform::files::OpenPrivateFolder::open(logDirectory_, refused);
    if (!folder) {
        return;
    }
    folder->remove(currentLogFile_.filename().string());
    for (int number = 1; number <= maxRotatedFiles_; ++number) {
        folder->remove(rotatedName(number));
    }
}

void ZorvAppLogger::revealInFinder() {
    platform::files::createFolders(logDirectory_, folderMode);
    std::error_code error;
    if (fs::exists(currentLogFile_, error) && services_.fileManager->showItems({currentLogFile_})) {
        return;
    }
    services_.openFolder(logDirectory_);
}

} // namespace zorv
