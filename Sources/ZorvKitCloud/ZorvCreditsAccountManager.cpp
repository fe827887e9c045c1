/*
 * Finds the credits gateway's address and keeps its access token in JSON account files. The
 * token's key is built from the resolved address, so reading, saving and clearing all act on the
 * current gateway's entry. Reads try the primary file and then the legacy one, while saving and
 * clearing go through updateFile for both. The callers of updateFile and tokenIn hold
 * `fileMutex_`, and updateFile adds a lock file against other programs. The rest builds portal
 * page addresses, guards what is opened in the browser and prepares server text for display.
 */
#include "ZorvKitCloud/ZorvCreditsAccountManager.hpp"

#include "ZorvKit/System/ZorvDesktopOpener.hpp"
#include "ZorvKit/System/ZorvFeedbackService.hpp"
#include "ZorvKit/Utilities/ZorvAppVersion.hpp"
#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvKitCloud/ZorvCloudJSON.hpp"
#include "ZorvPlatform/FileLock.hpp"
#include "ZorvPlatform/Paths.hpp"
#include "ZorvPlatform/PrivateDataFolder.hpp"

#include <cstdlib>

namespace zorv {

using text::repairUtf8;
using text::trimmed;

namespace {

constexpr std::size_t maximumAccountFileBytes = 1024 * 1024;
// Outside the ".account.json.*" pattern of temporary files, which a write sweeps away.
constexpr std::string_view lockFileName = ".account.lock";

std::optional<std::string> environmentValue(std::string_view name) {
    // getenv needs a terminated string, which a string_view doesn't promise, hence the copy. A
    // variable set to nothing gives an empty text and not none, a difference the constructor
    // depends on.
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// "/a/b//" gives "a/b", and a text of slashes alone gives the empty text.
std::string withoutEdgeSlashes(std::string_view text) {
    while (!text.empty() && text.front() == '/') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == '/') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// The paths passed in begin with "/", so the base loses its own edge slashes first and a base
// ending in "/" doesn't produce "//kredi". Every language but Turkish gets the other path.
std::optional<ZorvURL> portalPage(std::string_view portalBase, ZorvLanguage language, std::string_view turkishPath,
                                  std::string_view otherPath) {
    const bool turkish = language == ZorvLanguage::tr;
    return ZorvURL::parse(withoutEdgeSlashes(portalBase) + std::string(turkish ? turkishPath : otherPath));
}

} // namespace

ZorvCreditsAccountManager::ZorvCreditsAccountManager(std::optional<std::filesystem::path> accountDirectory,
                                                     std::optional<std::filesystem::path> legacySeoDirectory,
                                                     std::optional<std::string> gatewayURLOverride,
                                                     ZorvHTTPSession& session, BrowserOpener openBrowser,
                                                     platform::Defaults& defaults)
    : gatewayURLOverride_(std::move(gatewayURLOverride)), session_(session), openBrowser_(std::move(openBrowser)),
      defaults_(defaults) {
    const std::filesystem::path base = platform::paths::applicationSupport();
    // A legacy folder counts only together with an account folder; given alone, it is ignored and
    // the environment decides.
    if (accountDirectory) {
        primaryAccountFile_ = *accountDirectory / accountFileName;
        if (legacySeoDirectory) {
            legacySeoAccountFile_ = *legacySeoDirectory / accountFileName;
        }
        return;
    }
    // A blank first variable still counts as set: it does not fall through to the second.
    auto named = environmentValue(accountFolderVariable);
    if (!named) {
        named = environmentValue(secondAccountFolderVariable);
    }
    // A blank name leads to the default folders below. With the first variable set to " " and the
    // second to "/data", the second is not consulted and the default is used.
    if (named && !trimmed(*named).empty()) {
        primaryAccountFile_ = std::filesystem::path(trimmed(*named)) / accountFileName;
        return;
    }
    primaryAccountFile_ = base / defaultAccountFolderName / accountFileName;
    legacySeoAccountFile_ = base / legacyAccountFolderName / accountFileName;
}

ZorvCreditsAccountManager& ZorvCreditsAccountManager::shared() {
    // Allocated once and never deleted, so code that runs during static destruction can still use
    // it. The language makes the first call's initialisation thread-safe.
    static auto* manager = new ZorvCreditsAccountManager();
    return *manager;
}

ZorvCreditsAccountManager::BrowserOpener ZorvCreditsAccountManager::defaultBrowserOpener() {
    return [](const ZorvURL& url) {
        // xdg-open may stay until the browser has the page; nobody waits for that.
        ZorvDesktopOpener::open(url.string());
    };
}

// True means the address was acceptable, even when the manager has no opener and nothing was
// called.
bool ZorvCreditsAccountManager::openInBrowser(const ZorvURL& url) const {
    if (!url.isPrivateTransport()) {
        return false;
    }
    if (openBrowser_) {
        openBrowser_(url);
    }
    return true;
}

void ZorvCreditsAccountManager::requirePrivateTransport(const ZorvURL& url) {
    if (!url.isPrivateTransport()) {
        throw ZorvCreditsError::insecureAddress(url.host());
    }
}

std::string ZorvCreditsAccountManager::resolvedGatewayURL(const std::optional<std::string>& override,
                                                          platform::Defaults& defaults) {
    // The order of the list is the precedence. All three sources are read while the list is built,
    // even when the override wins.
    for (const auto& candidate :
         {override, environmentValue(gatewayEnvironmentVariable), defaults.string(gatewayURLDefaultsKey)}) {
        if (candidate && !trimmed(*candidate).empty()) {
            return withoutEdgeSlashes(trimmed(*candidate));
        }
    }
    return std::string(defaultGatewayURL);
}

std::string ZorvCreditsAccountManager::currentAppHeader() {
    const ZorvBundleInfo bundle = ZorvBundleInfo::main();
    const std::string name = ZorvFeedbackService::resolvedCurrentAppName(bundle, std::string(fallbackAppName));
    const ZorvAppVersion version = ZorvAppVersion::current(bundle, std::string(fallbackAppVersion), "100");
    return name + "/" + version.shortVersion + " Linux";
}

std::optional<ZorvURL> ZorvCreditsAccountManager::topUpURL(std::string_view portalBase, ZorvLanguage language) {
    return portalPage(portalBase, language, "/kredi", "/en/credits");
}

std::optional<ZorvURL> ZorvCreditsAccountManager::budgetsURL(std::string_view portalBase, ZorvLanguage language) {
    return portalPage(portalBase, language, "/kullanim", "/en/usage");
}

std::string ZorvCreditsAccountManager::gatewayURL() const {
    return resolvedGatewayURL(gatewayURLOverride_, defaults_);
}

std::string ZorvCreditsAccountManager::tokenKey() const {
    return std::string(tokenKeyPrefix) + gatewayURL();
}

std::optional<ZorvCreditsAccountManager::Map> ZorvCreditsAccountManager::decodeAccountMap(std::string_view text) {
    auto parsed = cloudJSON::parse(text);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    Map map;
    for (const auto& [key, value] : parsed->items()) {
        // A single value that isn't a text rejects the whole map, not just its entry.
        if (!value.is_string()) {
            return std::nullopt;
        }
        map[key] = value.get<std::string>();
    }
    return map;
}

// A folder, file, map or key that can't be had all give none, so the caller can go on to the next
// file. The caller must hold `fileMutex_`.
std::optional<std::string> ZorvCreditsAccountManager::tokenIn(const std::filesystem::path& file,
                                                              const std::string& key) const {
    auto folder = platform::PrivateDataFolder::openForReading(file.parent_path());
    if (!folder.folder) {
        return std::nullopt;
    }
    auto reading = folder.folder->read(file.filename().string(), maximumAccountFileBytes);
    if (reading.status != platform::PrivateDataFolder::ReadStatus::ok) {
        return std::nullopt;
    }
    auto map = decodeAccountMap(reading.contents);
    if (!map) {
        return std::nullopt;
    }
    auto found = map->find(key);
    // A blank stored token counts as missing, which lets savedToken fall back to the legacy file.
    if (found == map->end() || trimmed(found->second).empty()) {
        return std::nullopt;
    }
    return trimmed(found->second);
}

std::optional<std::string> ZorvCreditsAccountManager::savedToken() const {
    // The key is worked out before locking, so the environment and the defaults are not read under
    // the mutex.
    const std::string key = tokenKey();
    std::lock_guard guard(fileMutex_);
    if (auto token = tokenIn(primaryAccountFile_, key)) {
        return token;
    }
    if (legacySeoAccountFile_) {
        return tokenIn(*legacySeoAccountFile_, key);
    }
    return std::nullopt;
}

// Reads the file's map, lets `change` edit it and writes it back, all under the account lock so a
// save by another app of the suite at the same moment is not lost. The folder is made 0700 and the
// file written 0600 from the first byte (a private temporary file renamed over it, no link followed).
void ZorvCreditsAccountManager::updateFile(const std::filesystem::path& file, const std::function<bool(Map&)>& change,
                                           bool createWhenMissing) {
    // Clearing never creates the folder; a folder wider than 0700 is narrowed before anything is written.
    if (!createWhenMissing && !platform::PrivateDataFolder::openForReading(file.parent_path()).folder) {
        return;
    }
    auto opening = platform::PrivateDataFolder::openForWriting(file.parent_path());
    if (!opening.folder) {
        return;
    }
    const auto& writable = *opening.folder;
    std::string problem;
    auto lock = platform::FileLock::acquire(writable, lockFileName, problem);
    if (!lock) {
        return;
    }
    const std::string name = file.filename().string();
    auto reading = writable.read(name, maximumAccountFileBytes);
    std::optional<Map> map;
    if (reading.status == platform::PrivateDataFolder::ReadStatus::ok) {
        map = decodeAccountMap(reading.contents);
    }
    // When clearing, a file without a readable map holds nothing to remove and is left as it is.
    if (!map && !createWhenMissing) {
        return;
    }
    Map edited = map.value_or(Map{});
    // False from `change` means nothing was altered, so clearing a key that isn't there doesn't
    // rewrite the file.
    if (!change(edited)) {
        return;
    }
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : edited) {
        object[key] = value;
    }
    auto encoded = json::encode(object, json::JsonStyle::pretty);
    // The old file is still in place here, so a failed encoding leaves it untouched.
    if (!encoded) {
        return;
    }
    // Done while the lock file is held, so the sweep can't take the temporary file of another
    // writer that uses the same lock.
    writable.removeTemporaryFiles(name);
    (void)writable.replace(name, *encoded);
}

void ZorvCreditsAccountManager::saveToken(std::string_view token) {
    const std::string value = trimmed(token);
    if (value.empty()) {
        return;
    }
    const std::string key = tokenKey();
    // Replaces only this gateway's entry; returning true always asks for a write, even when the
    // token is the same.
    auto set = [&](Map& map) {
        map[key] = value;
        return true;
    };
    // Held across both files, so a savedToken call in this process doesn't run between the two
    // updates. std::mutex isn't recursive: a `change` callback must not call savedToken, saveToken
    // or clearLocalToken.
    std::lock_guard guard(fileMutex_);
    updateFile(primaryAccountFile_, set, true);
    if (legacySeoAccountFile_) {
        updateFile(*legacySeoAccountFile_, set, true);
    }
}

void ZorvCreditsAccountManager::clearLocalToken() {
    const std::string key = tokenKey();
    // erase gives the number of entries removed, so the file is rewritten only when the key was
    // there.
    auto remove = [&](Map& map) { return map.erase(key) > 0; };
    std::lock_guard guard(fileMutex_);
    // Each file is handled on its own: when updateFile returns early for this one, the legacy file
    // still gets its turn.
    updateFile(primaryAccountFile_, remove, false);
    if (legacySeoAccountFile_) {
        updateFile(*legacySeoAccountFile_, remove, false);
    }
}

std::string creditsDisplayableText(std::string_view bytes) {
    constexpr std::size_t maximumCharacters = 300;
    const std::string text(bytes);
    // Repair leaves valid UTF-8 unchanged, so any difference means the bytes were faulty.
    if (repairUtf8(text) != text) {
        return {};
    }
    std::string result;
    std::size_t characters = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        // Continuation bytes have the form 10xxxxxx. In "é", C3 A9, the first byte counts as a
        // character and the second doesn't, so the limit counts code points and not bytes.
        const bool startsCharacter = (byte & 0xC0) != 0x80;
        // Exactly 300 characters come back whole. The cut falls on the first byte of the 301st, so
        // no sequence is split.
        if (startsCharacter && ++characters > maximumCharacters) {
            return result + "…";
        }
        // Only ASCII control codes, line breaks and tabs among them, become blanks; bytes of
        // multi-byte characters are 0x80 or above and pass unchanged.
        result += (byte < 0x20 || byte == 0x7F) ? ' ' : text[index];
    }
    return result;
}

} // namespace zorv
