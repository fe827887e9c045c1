/*
 * Maps app names in varied spellings to a fixed set of identities, and identities back to their
 * ids. resolve is the lenient way in: it reduces a name to a plain key, then tries the aliases and
 * the ids. fromRawValue is the strict one, taking an exact id, and JSON is read through it.
 * current runs the names an app reports about itself through resolve until one matches. Ids are
 * tied to identities by position alone.
 */
#include "ZorvKit/DesignData/ZorvAppIdentity.hpp"

#include "ZorvKit/Utilities/ZorvJSON.hpp"
#include "ZorvKit/Utilities/ZorvText.hpp"
#include "ZorvPlatform/OwnProcess.hpp"

#include <utility>

namespace zorv {
namespace {

// The position of an id is the number of its Case, so a new id must go in at the place of its
// case. Too few entries would still compile and leave empty ids at the end. Ids stay in lowercase
// letters and digits, the form resolve looks up.
constexpr std::array<std::string_view, ZorvAppIdentity::caseCount> ids = {
    "zorvdesk",   "snipwell",   "tagscrub",       "neatboard",  "titlesmith",       "stashrail",      "zorvlaunch",
    "zorvclip",   "zorvpad",    "zorvnoteplus",   "zorvfind",   "zorvflow",         "zorvstage",      "zorvtab",
    "zorvpop",    "zorvnotch",  "zorvfocus",      "zorvtask",   "zorvwake",         "zorvtweak",      "zorvtools",
    "zorvupdate", "zorvzip",    "zorvmind",       "zorvmail",   "zorvsheet",        "zorvfinder",     "zorvomni",
    "zorvview",   "zorvshot",   "zorvcam",        "zorvstudio", "zorvcut",          "zorvplay",       "zorvconvert",
    "zorvpdf",    "zorvread",   "zorvmixer",      "zorvmusic",  "zorvvoice",        "zorvwave",       "zorvcanvas",
    "zorvdesign", "zorvphoto",  "zorvgamestudio", "zorvtv",     "zorvclean",        "zorvram",        "zorvpulse",
    "zorvkill",   "zorvvolt",   "zorvdisplay",    "zorvinput",  "zorvagentbrowser", "zorvremote",     "zorvlink",
    "zorvbeam",   "zorvnet",    "zorvdns",        "zorvproxy",  "zorvtor",          "zorvdownloader", "zorvtorrent",
    "zorvman",    "zorvterm",   "zorvdb",         "zorvserve",  "zorvpass",         "zorvcontainer",  "zorvdisk",
    "zorvgit",    "zorvwall",   "zorvvm",         "zorvphone",  "zorvrescue",       "zorvsmart",      "zorvvpn",
    "zorvbackup", "zorvshield",
};

// Former and informal names that still denote an app.
constexpr std::array<std::pair<std::string_view, ZorvAppIdentity>, 5> aliases = {{
    {"zorvbrowser", ZorvAppIdentity::zorvAgentBrowser},
    {"tagscrubandview", ZorvAppIdentity::tagscrub},
    {"tagscrubview", ZorvAppIdentity::tagscrub},
    {"clipwell", ZorvAppIdentity::snipwell},
    {"zorvnote", ZorvAppIdentity::zorvNotePlus},
}};

// The last non-empty piece between full stops; the whole name when there is none.
std::string_view lastPiece(std::string_view name) {
    // Full stops at the end are dropped first, so "a.b.ZorvClip." gives "ZorvClip" and not an
    // empty piece.
    std::string_view rest = name;
    while (!rest.empty() && rest.back() == '.') {
        rest.remove_suffix(1);
    }
    if (rest.empty()) {
        // Reached for an empty name or one made only of full stops.
        return name;
    }
    auto dot = rest.rfind('.');
    return dot == std::string_view::npos ? rest : rest.substr(dot + 1);
}

std::string normalised(std::string_view name) {
    // The last piece is taken first, because the replacement removes the full stops that separate
    // the pieces. "a.b.Zorv-Clip" becomes "zorvclip".
    return text::replacingNonAlphanumerics(text::lowercased(lastPiece(name)), "");
}

} // namespace

const std::array<ZorvAppIdentity, ZorvAppIdentity::caseCount>& ZorvAppIdentity::allCases() {
    // Listed in the same order as the ids. The table is static, so the returned reference stays
    // valid for the whole run.
    static constexpr std::array<ZorvAppIdentity, caseCount> all = {
        zorvDesk,  snipwell,     tagscrub,    neatboard,   titlesmith,     stashrail,        zorvLaunch,  zorvClip,
        zorvPad,   zorvNotePlus, zorvFind,    zorvFlow,    zorvStage,      zorvTab,          zorvPop,     zorvNotch,
        zorvFocus, zorvTask,     zorvWake,    zorvTweak,   zorvTools,      zorvUpdate,       zorvZip,     zorvMind,
        zorvMail,  zorvSheet,    zorvFinder,  zorvOmni,    zorvView,       zorvShot,         zorvCam,     zorvStudio,
        zorvCut,   zorvPlay,     zorvConvert, zorvPDF,     zorvRead,       zorvMixer,        zorvMusic,   zorvVoice,
        zorvWave,  zorvCanvas,   zorvDesign,  zorvPhoto,   zorvGameStudio, zorvTV,           zorvClean,   zorvRAM,
        zorvPulse, zorvKill,     zorvVolt,    zorvDisplay, zorvInput,      zorvAgentBrowser, zorvRemote,  zorvLink,
        zorvBeam,  zorvNet,      zorvDNS,     zorvProxy,   zorvTor,        zorvDownloader,   zorvTorrent, zorvMan,
        zorvTerm,  zorvDB,       zorvServe,   zorvPass,    zorvContainer,  zorvDisk,         zorvGit,     zorvWall,
        zorvVM,    zorvPhone,    zorvRescue,  zorvSMART,   zorvVPN,        zorvBackup,       zorvShield,
    };
    return all;
}

std::string_view ZorvAppIdentity::rawValue() const {
    return ids[row()];
}

// Compares exactly, without normalising: "zorvclip" matches at index 7 and becomes the Case of
// that number, while "ZorvClip" gives nothing.
std::optional<ZorvAppIdentity> ZorvAppIdentity::fromRawValue(std::string_view text) {
    for (std::size_t i = 0; i < caseCount; ++i) {
        if (ids[i] == text) {
            return ZorvAppIdentity(static_cast<Case>(i));
        }
    }
    return std::nullopt;
}

std::optional<ZorvAppIdentity> ZorvAppIdentity::resolve(std::string_view name) {
    std::string key = normalised(name);
    // Aliases come first, so an alias would win over an id of the same spelling. They are compared
    // with the normalised key and must be written in that form. "ZorvNote" becomes "zorvnote",
    // which is no id but leads to zorvNotePlus here.
    for (const auto& [alias, identity] : aliases) {
        if (alias == key) {
            return identity;
        }
    }
    return fromRawValue(key);
}

std::optional<ZorvAppIdentity> ZorvAppIdentity::current(const ZorvAppInfo& info, std::string_view processName) {
    // The order is the precedence: the bundle identifier, then the display name, then the name.
    // One that is absent or resolves to nothing passes the turn to the next.
    for (const auto& candidate : {info.bundleIdentifier, info.displayName, info.name}) {
        if (candidate) {
            if (auto identity = resolve(*candidate)) {
                return identity;
            }
        }
    }
    // The process name counts only when nothing in the app info matched; the result can still be
    // empty.
    return resolve(processName);
}

std::optional<ZorvAppIdentity> ZorvAppIdentity::current() {
    return current(ZorvAppInfo::main(), platform::ownProcess::name());
}

nlohmann::json appIdentityToJson(const ZorvAppIdentity& identity) {
    // Writes the exact id, the one form appIdentityFromJson accepts.
    return std::string(identity.rawValue());
}

ZorvAppIdentity appIdentityFromJson(const nlohmann::json& json) {
    // get_ptr gives null when the value is not a string, so a number or an object ends in the same
    // error as an unknown id, without a type exception of the library's own.
    const auto* text = json.get_ptr<const std::string*>();
    // Aliases and other spellings are refused here: "zorvnote" throws although resolve would
    // accept it.
    auto decoded = text != nullptr ? ZorvAppIdentity::fromRawValue(*text) : std::nullopt;
    if (!decoded) {
        throw json::JsonReadError("not an app identity: " + json.dump());
    }
    return *decoded;
}

} // namespace zorv
